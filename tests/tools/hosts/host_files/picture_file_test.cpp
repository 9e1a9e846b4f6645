// The hosts' pictures against ImageMagick: what it writes is read sample for sample, what is written it reads
// back the same; files that are not pictures of 8 or 16 bits, or not regular, are refused with a reason.
#include "picture_file.h"

#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vexora_test::read_file;
namespace fs = std::filesystem;
using host_files::picture;

// A picture whose samples run through the whole range in steps that differ per channel.
picture pattern(int width, int height, int depth, bool alpha)
{
    picture p;
    p.width = width, p.height = height, p.depth = depth, p.alpha = alpha;
    p.samples.resize(size_t(width) * size_t(height) * size_t(p.channels()));
    // With 8 bits the samples go 0, 7, 14, 22: the i / 3 term adds one more after every third
    // sample. It also keeps the picture from repeating after 256 samples, as sample 256 becomes
    // (1792 + 85) % 256 = 85, not 0. With 16 bits the steps are 4099, so both bytes of a sample
    // change, and sample 16 wraps to 65589 - 65536 = 53.
    const uint32_t top = depth == 16 ? 65535 : 255;
    for (size_t i = 0; i < p.samples.size(); ++i)
        p.samples[i] = uint16_t((i * (depth == 16 ? 4099 : 7) + i / 3) % (top + 1));
    return p;
}

// ImageMagick's name for headerless interleaved samples, in the order picture::samples holds them.
// Followed by ":-" it means standard input or standard output, depending on its place in the
// command.
std::string magick_map(const picture& p)
{
    return p.alpha ? "rgba" : "rgb";
}

// The samples as ImageMagick reads them from `file`.
std::vector<uint16_t> magick_samples(const std::string& file, const picture& like)
{
    std::string raw;
    // The depth and channels asked for are those of `like`, so the result can be compared with its
    // samples one by one. The byte order is fixed to low byte first, which the decoding below
    // relies on. EXPECT is used because an ASSERT cannot return from a function that has a result.
    EXPECT_EQ(vexora_test::run_program({"convert", file, "-depth", std::to_string(like.depth), "-endian", "LSB",
                                        magick_map(like) + ":-"},
                                       &raw),
              0);
    std::vector<uint16_t> samples(like.depth == 16 ? raw.size() / 2 : raw.size());
    // Two bytes make one 16-bit sample: 0x34 then 0x12 gives 0x1234. The casts to uint8_t matter
    // because char may be signed; without them a low byte of 0xF0 would extend to 0xFFF0 and spoil
    // the high byte.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = like.depth == 16 ? uint16_t(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8) : uint8_t(raw[i]);
    return samples;
}

// `p` written by ImageMagick as `file`.
void magick_write(const picture& p, const std::string& file)
{
    std::string raw;
    // Low byte first, to match the "-endian LSB" given below; an 8-bit sample is its low byte
    // alone.
    for (const uint16_t v : p.samples) {
        raw += char(v & 0xFF);
        if (p.depth == 16)
            raw += char(v >> 8);
    }
    // Raw samples carry no header, so size, depth and channel order must all come before the input
    // they describe. A failed ASSERT returns from this helper only, and the calling test goes on.
    ASSERT_EQ(vexora_test::run_program({"convert", "-size", std::to_string(p.width) + "x" + std::to_string(p.height),
                                        "-depth", std::to_string(p.depth), "-endian", "LSB", magick_map(p) + ":-",
                                        file},
                                       nullptr, raw),
              0);
}

int largest_difference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    // Different lengths are a failure of their own. The loop then stops at the shorter list, so it
    // stays inside both and still reports the worst difference in what they share.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// One kind of file that both the reading and the writing test go through.
struct format_case {
    const char* suffix;
    int depth;
    // Whether the picture has a fourth channel; it also decides between "rgba" and "rgb" in the
    // exchange with ImageMagick.
    bool alpha;
    int tolerance; ///< JPEG is lossy, and decoders may round its colours differently
};
// JPEG appears only with 8 bits and no alpha, because the writer refuses the other combinations.
// The lossless formats have tolerance 0: every sample must match exactly.
const format_case formats[] = {
    {".png", 8, false, 0}, {".png", 8, true, 0},   {".png", 16, false, 0}, {".png", 16, true, 0},
    {".tif", 8, true, 0},  {".tiff", 16, false, 0}, {".jpg", 8, false, 2},
};

TEST(picture_file, reads_what_imagemagick_writes)
{
    const std::string dir = vexora_test::make_temp_dir("read");
    for (const format_case& f : formats) {
        SCOPED_TRACE(std::string(f.suffix) + " " + std::to_string(f.depth) + (f.alpha ? " alpha" : ""));
        // A smooth picture for the lossy format, every kind of step for the others.
        picture written = pattern(37, 11, f.depth, f.alpha);
        // i / 3 is the pixel, so its three channels are equal, and % 37 is its column. Each row is
        // a grey ramp from 0 to 36 * 6 = 216, without the sharp steps that JPEG blurs.
        if (f.tolerance > 0)
            for (size_t i = 0; i < written.samples.size(); ++i)
                written.samples[i] = uint16_t(i / 3 % 37 * 6);
        const std::string file = dir + "/in" + f.suffix;
        magick_write(written, file);
        picture read;
        std::string error;
        ASSERT_TRUE(host_files::read_picture(file, read, error)) << error;
        EXPECT_EQ(read.width, 37);
        EXPECT_EQ(read.height, 11);
        EXPECT_EQ(read.depth, f.depth);
        EXPECT_EQ(read.alpha, f.alpha);
        // The reference is ImageMagick's own reading of the file, not `written`. What JPEG lost
        // when the file was made is therefore in both sides, and the tolerance covers only the
        // difference between two decoders.
        EXPECT_LE(largest_difference(read.samples, magick_samples(file, read)), f.tolerance);
    }
}

TEST(picture_file, writes_what_imagemagick_reads_back)
{
    const std::string dir = vexora_test::make_temp_dir("write");
    for (const format_case& f : formats) {
        SCOPED_TRACE(std::string(f.suffix) + " " + std::to_string(f.depth) + (f.alpha ? " alpha" : ""));
        picture p = pattern(29, 13, f.depth, f.alpha);
        // The same kind of grey ramp over 29 columns, ending at 28 * 8 = 224.
        if (f.tolerance > 0)
            for (size_t i = 0; i < p.samples.size(); ++i)
                p.samples[i] = uint16_t(i / 3 % 29 * 8);
        const std::string file = dir + "/out" + f.suffix;
        std::string error;
        ASSERT_TRUE(host_files::write_picture(file, p, error)) << error;
        std::string depth;
        // The stored layout is checked before the samples, because ImageMagick converts to the
        // depth it is asked for and could hide a file written with the wrong one. A 16-bit picture
        // with alpha must give "29 13 16 srgba".
        ASSERT_EQ(vexora_test::run_program({"identify", "-format", "%w %h %z %[channels]", file}, &depth), 0);
        EXPECT_EQ(depth, "29 13 " + std::to_string(f.depth) + (f.alpha ? " srgba" : " srgb"));
        // Here the reference is the picture handed to the writer, so for JPEG the tolerance has to
        // cover the loss of encoding as well as the rounding of decoding.
        EXPECT_LE(largest_difference(magick_samples(file, p), p.samples), f.tolerance);
        // And back through our reader.
        picture read;
        ASSERT_TRUE(host_files::read_picture(file, read, error)) << error;
        EXPECT_LE(largest_difference(read.samples, p.samples), f.tolerance);
    }
}

TEST(picture_file, grey_and_palette_pictures_come_as_rgb)
{
    const std::string dir = vexora_test::make_temp_dir("layouts");
    // Each case makes ImageMagick store the same source in another PNG layout: grey with 16 bits,
    // grey with 8 bits, and a palette.
    const struct {
        std::vector<std::string> options; ///< ImageMagick's, between the input and the output
        std::string prefix;               ///< of the output's name, for ImageMagick
        int depth;
    } cases[] = {
        {{"-colorspace", "Gray", "-depth", "16"}, "", 16},
        {{"-colorspace", "Gray", "-depth", "8"}, "", 8},
        {{}, "PNG8:", 8},
    };
    // Two halves of different colours.
    const std::string source = dir + "/source.png";
    // The rectangle covers columns 0 to 3 of 8 over the full height. Two colours make sure that a
    // grey level or palette index mixed up between pixels shows.
    ASSERT_EQ(vexora_test::run_program({"convert", "-size", "8x8", "xc:rgb(10,200,90)", "-fill", "rgb(250,20,5)",
                                        "-draw", "rectangle 0,0 3,7", source}),
              0);
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir + "/" + std::to_string(n++) + ".png";
        std::vector<std::string> argv = {"convert", source};
        // The options must stand between input and output to act on the picture just read. The
        // prefix goes to ImageMagick only; `file` stays the plain path for the reader.
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(c.prefix + file);
        ASSERT_EQ(vexora_test::run_program(argv), 0) << file;
        picture read;
        std::string error;
        ASSERT_TRUE(host_files::read_picture(file, read, error)) << error;
        EXPECT_EQ(read.depth, c.depth) << file;
        EXPECT_FALSE(read.alpha) << file;
        // ImageMagick is asked for "rgb" because `read` has no alpha, so it spreads grey over
        // three channels. The length check in largest_difference() then proves that the reader
        // gave three samples per pixel too.
        EXPECT_EQ(largest_difference(read.samples, magick_samples(file, read)), 0) << file;
    }
}

// A PNG of 1 × 1 pixels whose header claims `width` × `height`, with a correct checksum, so that only the size is
// wrong.
std::string png_claiming(const std::string& small_png, uint32_t width, uint32_t height)
{
    std::string bytes = read_file(small_png);
    // PNG stores its numbers high byte first: 100000 is 0x000186A0 and becomes 00 01 86 A0.
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(v >> (24 - 8 * i));
    };
    // After the 8-byte signature come the chunk's length and its type, so the width sits at byte
    // 16 and the height at 20. Both must be in place before the checksum is computed, since it
    // covers them.
    put32(16, width);
    put32(20, height);
    // This is the CRC-32 that PNG uses: start from all ones, take the bits lowest first, and store
    // the complement. The checksum follows the 13 data bytes, at byte 29.
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 12; i < 29; ++i) { // "IHDR" and its 13 bytes
        crc ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    put32(29, ~crc);
    return bytes;
}

TEST(picture_file, refuses_what_is_not_a_picture_it_takes)
{
    const std::string dir = vexora_test::make_temp_dir("refused");
    // All these names end in .png, so the refusals have to come from what the files are or hold. A
    // reader that simply opened the FIFO would block, and one that read /dev/zero to its end would
    // never return.
    ASSERT_EQ(mkfifo((dir + "/fifo.png").c_str(), 0600), 0);
    fs::create_directory(dir + "/folder.png");
    fs::create_symlink("/dev/zero", dir + "/zero.png");
    std::ofstream(dir + "/text.png") << "not a picture";
    ASSERT_EQ(vexora_test::run_program({"convert", "-size", "1x1", "xc:red", dir + "/small.png"}), 0);
    std::ofstream(dir + "/huge.png", std::ios::binary) << png_claiming(dir + "/small.png", 100000, 100000);
    // ImageMagick writes the floating-point TIFF whole but ends with 1 for a tag its TIFF library does not know.
    std::string kind;
    vexora_test::run_program({"convert", "-size", "4x4", "xc:red", "-define", "quantum:format=floating-point", "-depth",
                              "32", dir + "/float.tif"},
                             nullptr, {}, &kind);
    // The exit code above is not checked, so this proves that the file exists and holds 32 bits
    // per channel. Otherwise the last case could be refused for another reason.
    ASSERT_EQ(vexora_test::run_program({"identify", "-format", "%z", dir + "/float.tif"}, &kind), 0);
    ASSERT_EQ(kind, "32");
    // The claimed size is 100000 * 100000 = 10^10 pixels, a hundred times the limit, in a file
    // that holds one pixel. The header alone has to be enough to refuse it.
    const struct {
        const char* file;
        std::string error;
    } cases[] = {
        {"missing.png", "cannot be opened: No such file or directory"},
        {"fifo.png", "not a regular file"},
        {"folder.png", "not a regular file"},
        {"zero.png", "not a regular file"},
        {"text.png", "not a PNG, TIFF or JPEG picture"},
        {"huge.png", "100000 x 100000 pixels, more than the hosts take (100000000)"},
        {"float.tif", "only pictures of 8 or 16 bits per channel are taken"},
    };
    for (const auto& c : cases) {
        picture read;
        std::string error;
        EXPECT_FALSE(host_files::read_picture(dir + "/" + c.file, read, error)) << c.file;
        // The full message is compared: the path as it was given, a colon and the reason.
        EXPECT_EQ(error, dir + "/" + c.file + ": " + c.error);
    }
}

TEST(picture_file, refuses_to_write_what_the_format_cannot_hold)
{
    const std::string dir = vexora_test::make_temp_dir("unwritable");
    // The format is chosen by the suffix, so an unknown one and none at all get the same answer.
    // The two JPEG rows each break one limit, depth or alpha, and the last row fails only when the
    // file is opened.
    const struct {
        std::string file;
        picture p;
        std::string error;
    } cases[] = {
        {"out.bmp", pattern(2, 2, 8, false), "name a .png, .tif or .jpg file"},
        {"out", pattern(2, 2, 8, false), "name a .png, .tif or .jpg file"},
        {"deep.jpg", pattern(2, 2, 16, false),
         "a JPEG holds neither 16 bits per channel nor transparency; name a .png or .tif file"},
        {"alpha.jpg", pattern(2, 2, 8, true),
         "a JPEG holds neither 16 bits per channel nor transparency; name a .png or .tif file"},
        {"no folder/out.png", pattern(2, 2, 8, false), "cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(host_files::write_picture(dir + "/" + c.file, c.p, error)) << c.file;
        EXPECT_EQ(error, dir + "/" + c.file + ": " + c.error);
        // A refused picture must leave nothing behind, not even an empty file.
        EXPECT_FALSE(fs::exists(dir + "/" + c.file));
    }
}

} // namespace
