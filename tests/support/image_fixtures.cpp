/*
 * Reads and fabricates picture data for tests. PPM bytes, whether loaded from a file or captured
 * from ImageMagick's standard output, go through the same parser, which keeps each sample at the
 * depth the header gives. Data that fails the header check comes back as a picture of zero size
 * with no samples.
 */
#include "support/image_fixtures.h"

#include "support/test_support.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <sstream>

namespace vexora_test {

rgb_picture parse_ppm(const std::string& bytes)
{
    rgb_picture picture;
    std::istringstream in(bytes);
    std::string magic;
    in >> magic >> picture.width >> picture.height >> picture.max_value;
    if (magic != "P6" || !in || picture.width <= 0 || picture.height <= 0)
        return {};
    // Exactly one whitespace byte ends the header. Skipping more would swallow leading samples
    // that happen to look like white space, such as the value 32.
    in.get();
    const size_t count = size_t(picture.width) * picture.height * 3;
    const size_t offset = size_t(in.tellg());
    const int bytes_per_sample = picture.max_value > 255 ? 2 : 1;
    if (bytes.size() < offset + count * bytes_per_sample)
        return {};
    picture.samples.resize(count);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    // Two-byte samples are stored high byte first: 0x12 0x34 becomes 0x1234, or 4660.
    for (size_t i = 0; i < count; ++i)
        picture.samples[i] = bytes_per_sample == 2 ? uint16_t(data[2 * i] << 8 | data[2 * i + 1]) : data[i];
    return picture;
}

rgb_picture read_ppm(const std::string& path)
{
    return parse_ppm(read_file(path));
}

std::string make_test_ppm(const std::string& dir, int width, int height, int depth)
{
    const std::string path = dir + "/picture" + std::to_string(depth) + ".ppm";
    run_program({python(), source_dir() + "/tests/support/make_test_image.py", path, std::to_string(width),
                 std::to_string(height), std::to_string(depth)});
    return path;
}

int image_convert(const std::vector<std::string>& args, std::string* output)
{
    std::vector<std::string> argv = {"/usr/bin/convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, output);
}

rgb_picture decode_with_imagemagick(const std::string& path)
{
    std::string output;
    // The "ppm:-" target writes to standard output, so no temporary file is needed.
    if (image_convert({path, "-depth", "16", "ppm:-"}, &output) != 0)
        return {};
    return parse_ppm(output);
}

std::string identify(const std::string& path, const std::string& format)
{
    std::string output;
    run_program({"/usr/bin/identify", "-format", format, path}, &output);
    return output;
}

std::string jpeg_claiming(int width, int height)
{
    QImage small(8, 8, QImage::Format_Grayscale8);
    small.fill(128);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", 50);
    // The baseline frame header: FF C0, length, precision, then height and width (big-endian).
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    // Marker, length and precision take five bytes, so the height starts at offset 5. Each side
    // has 16 bits, which limits it to 65535; 40000 is stored as 9C 40.
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes.toStdString();
}

} // namespace vexora_test
