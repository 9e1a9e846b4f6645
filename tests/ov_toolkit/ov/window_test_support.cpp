/*
 * Passes a grey picture through ImageMagick by way of two PGM files in a temporary folder and
 * returns the resulting samples.
 */
#include "window_test_support.h"

#include <sstream>

namespace vexora_test {

// The operators must keep the picture's size, since the result takes its dimensions from the
// input.
byte_image imagemagick_grey(const byte_image& grey, const std::vector<std::string>& operators)
{
    const std::string dir = make_temp_dir("magick");
    const std::string in = dir + "/in.pgm";
    const std::string out = dir + "/out.pgm";
    std::ostringstream header;
    header << "P5\n" << grey.width << " " << grey.height << "\n255\n";
    write_file(in, header.str() + std::string(grey.data.begin(), grey.data.end()));
    std::vector<std::string> args{in};
    args.insert(args.end(), operators.begin(), operators.end());
    // Eight bits keep one byte per sample, which the tail copy below counts on.
    args.insert(args.end(), {"-depth", "8", out});
    std::string output;
    EXPECT_EQ(image_convert(args, &output), 0) << output;
    const std::string bytes = read_file(out);
    byte_image result(grey.width, grey.height, 1);
    const size_t size = result.data.size();
    // Too few bytes would put the copy's start before the string; the zero-filled picture is
    // returned instead.
    if (bytes.size() < size) {
        ADD_FAILURE() << "no picture from ImageMagick";
        return result;
    }
    // The samples are the last width x height bytes, after the header.
    std::copy(bytes.end() - std::ptrdiff_t(size), bytes.end(), result.data.begin());
    return result;
}

} // namespace vexora_test
