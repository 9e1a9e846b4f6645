/*
 * Tests the PNG decoder against independent references and against input it must turn down.
 * ImageMagick supplies files of several colour types along with the pixels it reads from them, and
 * fpng's own encoder supplies round-trip input. Bad files are cut or altered from a good one, or
 * assembled chunk by chunk with valid CRCs. The memory test decodes in a child process with a
 * capped address space, whose exit code carries the decoder's status back.
 */
#include <fpng/fpng.h>

#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

using namespace vexora_test;

namespace {

std::vector<uint8_t> bytes_of(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

int decode(const std::vector<uint8_t>& png, uint32_t desired, std::vector<uint8_t>& out, uint32_t& w, uint32_t& h,
           uint32_t& channels)
{
    return fpng::fpng_decode_memory(png.data(), uint32_t(png.size()), out, w, h, channels, desired);
}

// ImageMagick writes each kind of PNG from one generated picture; we must read the pixels it reads back.
TEST(fpng_decode, reads_the_pngs_imagemagick_writes)
{
    const std::string dir = make_temp_dir();
    const std::string source = dir + "/source.png";
    // Colour with a soft alpha ramp, 23 x 14.
    ASSERT_EQ(image_convert({"-size", "23x14", "gradient:#ff000080-#00ffffff", "-rotate", "90", "-resize", "23x14!",
                             "-depth", "16", "PNG64:" + source}),
              0);
    struct kind {
        const char* name;
        std::vector<std::string> options;
        // What the decoder reports as the file's own channels, whatever count was asked for. A
        // palette file counts as 3, since its entries are RGB, although it stores one index per
        // pixel.
        uint32_t channels_in_file;
        bool sixteen;
    };
    const kind kinds[] = {
        {"grey", {"-alpha", "off", "-colorspace", "Gray", "-depth", "8"}, 1, false},
        {"grey-alpha", {"-colorspace", "Gray", "-depth", "8", "-define", "png:color-type=4"}, 2, false},
        {"palette", {"-alpha", "off", "-colors", "16", "-define", "png:color-type=3"}, 3, false},
        {"rgb16", {"-alpha", "off", "-depth", "16", "-define", "png:color-type=2"}, 3, true},
        {"rgba", {"-depth", "8", "-define", "png:color-type=6"}, 4, false},
        {"rgba16-interlaced", {"-depth", "16", "-interlace", "PNG", "-define", "png:color-type=6"}, 4, true},
    };
    for (const kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = dir + "/" + k.name + ".png";
        // ImageMagick applies operators to images already read, so the source goes first, then the
        // options, and the output path last.
        std::vector<std::string> args{source};
        args.insert(args.end(), k.options.begin(), k.options.end());
        args.push_back(path);
        ASSERT_EQ(image_convert(args), 0);
        const std::vector<uint8_t> png = bytes_of(read_file(path));
        for (const uint32_t desired : {3u, 4u}) {
            std::vector<uint8_t> out;
            uint32_t w = 0, h = 0, channels = 0;
            ASSERT_EQ(decode(png, desired, out, w, h, channels), fpng::decode_success);
            EXPECT_EQ(w, 23u);
            EXPECT_EQ(h, 14u);
            EXPECT_EQ(channels, k.channels_in_file);
            // ImageMagick's own samples at full depth; 16-bit ones are scaled to 8 bits with rounding.
            std::string samples;
            const std::string depth = k.sixteen ? "16" : "8";
            ASSERT_EQ(image_convert({path, "-depth", depth, desired == 4 ? "rgba:-" : "rgb:-"}, &samples), 0);
            std::vector<uint8_t> expected;
            // A 16-bit sample takes two bytes, low byte first, so the loop steps by two.
            for (size_t i = 0; i < samples.size(); i += k.sixteen ? 2 : 1) {
                const unsigned v = k.sixteen ? unsigned(uint8_t(samples[i])) | unsigned(uint8_t(samples[i + 1])) << 8
                                             : uint8_t(samples[i]);
                // Dividing by 257 maps 65535 to 255, and adding 128 rounds to nearest: 128 gives
                // 256 / 257 = 0, 129 gives 257 / 257 = 1.
                expected.push_back(k.sixteen ? uint8_t((v + 128) / 257) : uint8_t(v));
            }
            EXPECT_TRUE(out == expected) << "channels " << desired;
        }
    }
}

// Asks for the channel count that was encoded, so no conversion takes place and the bytes must
// come back unchanged.
TEST(fpng_decode, round_trip_with_the_encoder)
{
    const std::string dir = make_temp_dir();
    const uint32_t w = 19, h = 7;
    for (const uint32_t channels : {3u, 4u}) {
        std::vector<uint8_t> pixels(size_t(w) * h * channels);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 13 + i / 5);
        const std::string path = dir + "/c" + std::to_string(channels) + ".png";
        ASSERT_TRUE(fpng::fpng_encode_image_to_file(path.c_str(), pixels.data(), w, h, channels));
        std::vector<uint8_t> out;
        uint32_t dw = 0, dh = 0, in_file = 0;
        ASSERT_EQ(decode(bytes_of(read_file(path)), channels, out, dw, dh, in_file), fpng::decode_success);
        EXPECT_EQ(out, pixels);
        EXPECT_EQ(in_file, channels);
    }
}

// The chunk with its length and CRC.
std::string chunk(const std::string& type, const std::string& data)
{
    const auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The CRC covers type and data but not the length, so these two are joined first.
    const std::string body = type + data;
    return be32(uint32_t(data.size())) + body +
           be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

TEST(fpng_decode, refuses_what_it_cannot_or_must_not_decode)
{
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/ok.png";
    const std::vector<uint8_t> pixels(4 * 6 * 5, 9);
    ASSERT_TRUE(fpng::fpng_encode_image_to_file(path.c_str(), pixels.data(), 6, 5, 4));
    const std::vector<uint8_t> good = bytes_of(read_file(path));

    // Half the file still contains the 8-byte signature, so this must fail as a broken PNG and not
    // as something that is no PNG.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    std::vector<uint8_t> damaged = good;
    damaged[good.size() / 2] ^= 0x55;
    std::vector<uint8_t> not_png = good;
    not_png[1] = 'Q';
    // A header promising 100000 x 100000 pixels: refused before anything is allocated.
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    // Each dimension is 00 01 86 A0 = 100000; -122 and -96 are 86 and A0 as signed chars. Then
    // come bit depth 8, colour type 6 (RGBA), and zero for compression, filter and interlace.
    const std::string header{0, 1, -122, -96, 0, 1, -122, -96, 8, 6, 0, 0, 0};
    const std::vector<uint8_t> huge = bytes_of(signature + chunk("IHDR", header) + chunk("IEND", ""));

    struct case_ {
        const char* name;
        std::vector<uint8_t> png;
        uint32_t desired;
        int status;
    };
    // The channel count is judged before the data: empty input with four channels asked is not a
    // PNG, but with one channel asked it is an invalid argument.
    const case_ cases[] = {
        {"one channel asked", good, 1, fpng::decode_invalid_arguments},
        {"two channels asked", good, 2, fpng::decode_invalid_arguments},
        {"truncated", truncated, 4, fpng::decode_failed},
        {"damaged", damaged, 4, fpng::decode_failed},
        {"no signature", not_png, 4, fpng::decode_not_png},
        {"empty", {}, 4, fpng::decode_not_png},
        {"one channel of nothing", {}, 1, fpng::decode_invalid_arguments},
        {"too large", huge, 4, fpng::decode_too_large},
    };
    for (const case_& c : cases) {
        // The outputs start with leftovers, so the checks below show that a refusal clears them
        // and does not just leave them alone.
        std::vector<uint8_t> out{1, 2, 3};
        uint32_t w = 7, h = 7, channels = 7;
        EXPECT_EQ(decode(c.png, c.desired, out, w, h, channels), c.status) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_EQ(w, 0u);
    }
}

// A PNG of `w` × `h` RGBA pixels whose data stream holds `rows` (filter byte and pixel bytes of some rows, or all),
// deflated as far as zlib goes.
std::vector<uint8_t> rgba_png(uint32_t w, uint32_t h, const std::string& rows)
{
    const auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // compressBound gives the worst-case size, so compress2 has room enough; it then overwrites
    // `size` with the length really used, to which the buffer is cut.
    uLongf size = compressBound(uLong(rows.size()));
    std::string deflated(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                        reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 9),
              Z_OK);
    deflated.resize(size);
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    return bytes_of(signature + chunk("IHDR", be32(w) + be32(h) + std::string{8, 6, 0, 0, 0}) +
                    chunk("IDAT", deflated) + chunk("IEND", ""));
}

// A 68-byte file claiming 16384 × 16384 pixels (1 GiB decoded) is refused before its pixels are allocated: the
// decoder runs where memory may grow by 128 MiB at most (an allocation beyond ends the child or fails). A picture
// deflated as far as zlib goes still decodes there.
TEST(fpng_decode, allocates_no_more_than_the_data_present_can_fill)
{
    // One row would need 1 + 16384 * 4 = 65537 bytes; 16 zero bytes do not fill even that.
    const std::vector<uint8_t> claims_a_gigabyte = rgba_png(16384, 16384, std::string(16, '\0'));
    // Signature 8, IHDR 25, IDAT 12 plus 11 deflated bytes, IEND 12.
    EXPECT_EQ(claims_a_gigabyte.size(), 68u);
    const uint32_t side = 2048;
    std::string zero_rows;
    for (uint32_t y = 0; y < side; ++y)
        zero_rows += std::string(1 + side * 4, '\0');
    // 2048 rows of 8193 bytes shrink more than a thousandfold, close to deflate's limit of about
    // 1032 to 1. A decoder that judged plausibility by a tighter ratio would refuse this picture.
    const std::vector<uint8_t> all_zero = rgba_png(side, side, zero_rows);
    EXPECT_GT(zero_rows.size() / all_zero.size(), 1000u);

    // Has to run in a child: it lowers the hard limit too, which an unprivileged process cannot
    // raise again, and it ends with _exit.
    const auto with_little_memory = [](const std::vector<uint8_t>& png) {
        std::ifstream status("/proc/self/status");
        uint64_t used_kib = 0;
        // The line looks like `VmSize: 123456 kB`; stoull skips the blanks after the 7-character
        // label and stops at the unit.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                used_kib = std::stoull(line.substr(7));
        const rlimit limit{rlim_t(used_kib * 1024 + (128u << 20)), rlim_t(used_kib * 1024 + (128u << 20))};
        setrlimit(RLIMIT_AS, &limit);
        std::vector<uint8_t> out;
        uint32_t w = 0, h = 0, channels = 0;
        _exit(decode(png, 4, out, w, h, channels));
    };
    EXPECT_EXIT(with_little_memory(claims_a_gigabyte), ::testing::ExitedWithCode(fpng::decode_failed), "");
    EXPECT_EXIT(with_little_memory(all_zero), ::testing::ExitedWithCode(fpng::decode_success), "");
}

} // namespace
