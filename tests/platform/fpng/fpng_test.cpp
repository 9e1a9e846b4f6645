/*
 * Tests the PNG encoder from the outside: pngcheck judges whether the files are well formed, and
 * ImageMagick decodes them so that the pixels can be compared byte for byte with the input. Both
 * the file form and the memory form are covered; memory results are written to disk first so that
 * the same tools can read them. Refusals are checked by return value and by what they leave
 * behind, in the file or in the vector.
 */
#include <fpng/fpng.h>

#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vexora_test;

// Both speeds, both channel counts: pngcheck accepts the files and ImageMagick decodes the same pixels.
TEST(fpng, encoded_files_decode_to_the_pixels)
{
    const std::string dir = make_temp_dir();
    const uint32_t w = 37, h = 11;
    for (const uint32_t channels : {3u, 4u}) {
        std::vector<uint8_t> pixels(size_t(w) * h * channels);
        // The cast keeps the low eight bits: i = 9 gives 279 + 1 = 280, stored as 24.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 31 + i / 7);
        for (const uint32_t flags : {0u, fpng::FPNG_ENCODE_SLOWER}) {
            const std::string path = dir + "/c" + std::to_string(channels) + "f" + std::to_string(flags) + ".png";
            ASSERT_TRUE(fpng::fpng_encode_image_to_file(path.c_str(), pixels.data(), w, h, channels, flags));
            std::string output;
            EXPECT_EQ(run_program({"/usr/bin/pngcheck", "-q", path}, &output), 0) << output;
            EXPECT_EQ(identify(path, "%w %h %z %[channels]"),
                      std::string("37 11 8 ") + (channels == 4 ? "srgba" : "srgb"));
            std::string rgba;
            ASSERT_EQ(image_convert({path, "-depth", "8", channels == 4 ? "rgba:-" : "rgb:-"}, &rgba), 0);
            EXPECT_EQ(rgba, std::string(pixels.begin(), pixels.end())) << path;
        }
    }
}

TEST(fpng, refuses_what_it_cannot_write)
{
    const std::string dir = make_temp_dir();
    // A 2 x 2 RGBA picture needs 16 bytes, so the buffer is large enough and cannot be the cause
    // of a refusal.
    const std::vector<uint8_t> pixels(64, 7);
    const std::string path = dir + "/x.png";
    EXPECT_FALSE(fpng::fpng_encode_image_to_file(path.c_str(), pixels.data(), 2, 2, 2));
    EXPECT_FALSE(fpng::fpng_encode_image_to_file(path.c_str(), pixels.data(), 0, 2, 4));
    EXPECT_FALSE(fpng::fpng_encode_image_to_file(path.c_str(), nullptr, 2, 2, 4));
    EXPECT_FALSE(fpng::fpng_encode_image_to_file((dir + "/no/such/folder.png").c_str(), pixels.data(), 2, 2, 4));
    // A directory exists but cannot be opened for writing as a file.
    EXPECT_FALSE(fpng::fpng_encode_image_to_file(dir.c_str(), pixels.data(), 2, 2, 4));
    // The three refused calls that name this path wrote no bytes to it.
    EXPECT_EQ(read_file(path), "");
}

// In memory: the same file image as the file form, every speed; refusals leave the vector empty.
TEST(fpng, encodes_into_memory)
{
    fpng::fpng_init();
    const std::string dir = make_temp_dir();
    const uint32_t w = 19, h = 7;
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 13 + i / 5);
    for (const uint32_t flags : {0u, fpng::FPNG_ENCODE_SLOWER, fpng::FPNG_FORCE_UNCOMPRESSED}) {
        // Leftover bytes kept in front of the PNG signature would make pngcheck fail.
        std::vector<uint8_t> png{1, 2, 3};
        ASSERT_TRUE(fpng::fpng_encode_image_to_memory(pixels.data(), w, h, 4, png, flags));
        const std::string path = dir + "/m" + std::to_string(flags) + ".png";
        write_file(path, std::string(png.begin(), png.end()));
        std::string output;
        EXPECT_EQ(run_program({"/usr/bin/pngcheck", "-v", path}, &output), 0) << output;
        // Stored data holds all 19 * 7 * 4 = 532 pixel bytes, plus the framing.
        if (flags == fpng::FPNG_FORCE_UNCOMPRESSED) {
            EXPECT_GE(png.size(), pixels.size()) << "stored, not compressed";
        }
        std::string rgba;
        ASSERT_EQ(image_convert({path, "-depth", "8", "rgba:-"}, &rgba), 0);
        EXPECT_EQ(rgba, std::string(pixels.begin(), pixels.end())) << flags;
    }
    std::vector<uint8_t> out{9};
    EXPECT_FALSE(fpng::fpng_encode_image_to_memory(pixels.data(), w, h, 1, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(fpng::fpng_encode_image_to_memory(nullptr, w, h, 4, out));
    EXPECT_FALSE(fpng::fpng_encode_image_to_memory(pixels.data(), 0, h, 4, out));
    // The vector was already empty after the first refusal, so this shows that the later two put
    // nothing in.
    EXPECT_TRUE(out.empty());
}
