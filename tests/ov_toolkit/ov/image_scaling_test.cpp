// Moving and resizing pictures: the pinned sampling positions of every store, ImageMagick's -sample and
// -scale where they compute the same thing, and an independent numpy reference where nothing outside does
// (the enlarging paths, FreeImage's offset nearest pixel).
#include "ov/image_threaded_process.h"

#include "ov_toolkit/ov/pixel_test_support.h"
#include "ov_toolkit/ov/stripe_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

using namespace vexora_test;

namespace {

using simple1 = ov::image_unified<ov::image_simple<1>>;
using simple3 = ov::image_unified<ov::image_simple<3>>;
using simple4 = ov::image_unified<ov::image_simple<4>>;
using freeimage = ov::image_unified<ov::image_freeimage>;
using crossbreed = ov::image_unified<ov::image_crossbreed>;

// A patterned picture of the store, with tags and flags set, so that results can show they have none.
template <typename Image>
Image patterned(int width, int height, int seed = 0)
{
    Image image(width, height, true);
    paint_pattern(image, seed);
    image.metadata.insert("Artist", "Ann");
    image.is_jpeg = true;
    return image;
}

// The pixel bytes of (x, y), as many as the store has a pixel.
template <typename Image>
std::vector<uint8_t> at(const Image& image, int x, int y)
{
    const ov::pixel_rows rows = image.readable_rows();
    return {rows.at(x, y), rows.at(x, y) + rows.bytes_per_pixel};
}

template <typename Colour>
std::vector<uint8_t> bytes_of(const Colour& value)
{
    std::vector<uint8_t> bytes(sizeof(value));
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

template <typename Image>
void expect_untagged(const Image& image, const std::string& what)
{
    EXPECT_TRUE(image.metadata.isEmpty()) << what;
    EXPECT_FALSE(image.is_jpeg || image.is_tiff || image.is_raw) << what;
}

// Random opaque pixels of `channels` bytes, rows top first.
std::vector<uint8_t> random_bytes(int width, int height, int channels, int seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size_t(width) * height * channels);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = channels == 4 && i % 4 == 3 ? 255 : uint8_t(rng());
    return bytes;
}

// The numpy reference's result for the same source (see resampling_reference.py).
std::vector<uint8_t> reference(const std::string& mode, int channels, int ws, int hs, int wr, int hr,
                               const std::vector<uint8_t>& source)
{
    std::string output;
    EXPECT_EQ(run_program({python(), source_dir() + "/tests/ov_toolkit/ov/resampling_reference.py", mode,
                           std::to_string(channels), std::to_string(ws), std::to_string(hs), std::to_string(wr),
                           std::to_string(hr)},
                          &output, std::string(source.begin(), source.end())),
              0);
    return {output.begin(), output.end()};
}

// ImageMagick's result for the bytes (4 channels: B, G, R, A of opaque pixels; 1 channel: grey).
std::vector<uint8_t> imagemagick(const std::vector<uint8_t>& source, int channels, int width, int height,
                                 const std::vector<std::string>& operation)
{
    const std::string dir = make_temp_dir("im");
    const std::string in = dir + (channels == 4 ? "/in.bgra" : "/in.gray");
    write_file(in, std::string(source.begin(), source.end()));
    std::vector<std::string> args{"-size", std::to_string(width) + "x" + std::to_string(height), "-depth", "8",
                                  (channels == 4 ? "bgra:" : "gray:") + in};
    args.insert(args.end(), operation.begin(), operation.end());
    args.push_back(channels == 4 ? "bgra:-" : "gray:-");
    std::string output;
    EXPECT_EQ(image_convert(args, &output), 0);
    return {output.begin(), output.end()};
}

template <typename Image>
Image from_bytes(int width, int height, const std::vector<uint8_t>& bytes)
{
    Image image(width, height, true);
    set_pixel_bytes(image, bytes);
    return image;
}

inline freeimage freeimage_of(int width, int height, int bytes_per_pixel, const std::vector<uint8_t>& bytes)
{
    freeimage image = freeimage_of_depth(width, height, bytes_per_pixel);
    set_pixel_bytes(image, bytes);
    return image;
}

} // namespace

// The offsets act in opposite senses: a positive dx moves the picture left, a positive dy down. Every store,
// every direction, offsets beyond the picture and at the ends of int.
template <typename Impl>
void check_translated(const typename ov::fill_pixel<Impl>::type& fill)
{
    using Image = ov::image_unified<Impl>;
    const Image source = patterned<Image>(5, 4);
    const Image copy = source.translated(0, 0, fill);
    EXPECT_EQ(pixel_bytes(copy), pixel_bytes(source));
    EXPECT_EQ(copy.metadata, source.metadata);
    EXPECT_TRUE(copy.is_jpeg);
    const std::vector<uint8_t> v = bytes_of(fill);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {-2, -1}, {3, 2}, {5, 0}, {0, -4}, {-4, 3}, {INT_MIN, 0},
                                 {0, INT_MAX}, {INT_MAX, INT_MIN}}) {
        const std::string what = std::to_string(dx) + "," + std::to_string(dy);
        const Image moved = source.translated(dx, dy, fill);
        expect_untagged(moved, what);
        ASSERT_EQ(moved.pixel_width(), 5);
        ASSERT_EQ(moved.pixel_height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const int64_t sx = int64_t(x) + dx, sy = int64_t(y) - dy;
                const bool inside = sx >= 0 && sx < 5 && sy >= 0 && sy < 4;
                EXPECT_EQ(at(moved, x, y), inside ? at(source, int(sx), int(sy)) : v) << what << " at " << x << "," << y;
            }
    }
}

TEST(image_scaling, translated_moves_every_store)
{
    check_translated<ov::image_simple<1>>(ov::pixel<1>{{9}});
    check_translated<ov::image_simple<3>>(ov::pixel<3>{{1, 2, 3}});
    check_translated<ov::image_simple<4>>(ov::pixel<4>{{1, 2, 3, 4}});
    check_translated<ov::image_freeimage>(ov::pixel_argb(0x80112233u));
    check_translated<ov::image_crossbreed>(ov::pixel_argb(0x80112233u));

    // Other FreeImage depths are refused before anything runs.
    const freeimage grey = freeimage_of_depth(5, 4, 1);
    try {
        (void)grey.translated(1, 0, ov::pixel_argb());
        ADD_FAILURE() << "an 8-bit source was moved";
    } catch (const std::string& text) {
        EXPECT_TRUE(text.starts_with("assert \"bpp_==4\" failed at ")) << text;
    }
}

TEST(image_scaling, scaled_fast_samples_top_left_aligned)
{
    std::vector<uint8_t> grid(16);
    for (int i = 0; i < 16; ++i)
        grid[size_t(i)] = uint8_t(i);
    const simple1 source = from_bytes<simple1>(4, 4, grid);
    EXPECT_EQ(pixel_bytes(source.scaled_fast(2, 2)), (std::vector<uint8_t>{0, 2, 8, 10}));
    const simple1 bigger = source.scaled_fast(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(bigger, x, y)[0], grid[size_t(y / 2 * 4 + x / 2)]);
    // Sides of 0 or less become 1; an empty source is returned as it is.
    const simple1 one = source.scaled_fast(0, -3);
    EXPECT_EQ(pixel_bytes(one), std::vector<uint8_t>{0});
    expect_untagged(one, "one");
    const simple4 tagged = patterned<simple4>(0, 0);
    EXPECT_EQ(tagged.scaled_fast(5, 5).metadata, tagged.metadata);

    // ImageMagick's -sample with its sample offset at the pixel's corner takes the same pixels, bar the rare
    // position that single precision and ImageMagick's double put on different sides of a pixel edge.
    for (const auto& [w, h] : {std::pair{16, 9}, {80, 50}, {37, 23}}) {
        const std::vector<uint8_t> bytes = random_bytes(37, 23, 4, w);
        const std::vector<uint8_t> ours = pixel_bytes(from_bytes<crossbreed>(37, 23, bytes).scaled_fast(w, h));
        const std::vector<uint8_t> theirs = imagemagick(bytes, 4, 37, 23,
                                                        {"-define", "sample:offset=0.01", "-sample",
                                                         std::to_string(w) + "x" + std::to_string(h) + "!"});
        ASSERT_EQ(ours.size(), theirs.size());
        int differing = 0;
        for (size_t i = 0; i < ours.size(); i += 4)
            differing += std::memcmp(&ours[i], &theirs[i], 4) != 0;
        EXPECT_LE(differing, int(ours.size() / 4 / 100)) << w << "x" << h;
        EXPECT_EQ(pixel_bytes(from_bytes<simple4>(37, 23, bytes).scaled_fast(w, h)), ours);
    }
}

// FreeImage's own instance: sides of 0 or less become 10, sources of 2 pixels or fewer across or down are
// copied, one-byte positions round, four-byte ones sit 1.5 pixels on; rows keep FreeImage's padding.
TEST(image_scaling, freeimage_scaled_fast_has_its_own_positions)
{
    freeimage narrow = freeimage_of_depth(2, 100, 4);
    narrow.metadata.insert("Artist", "Ann");
    const freeimage copy = narrow.scaled_fast(50, 50);
    EXPECT_EQ(copy.width(), 2);
    EXPECT_EQ(copy.metadata, narrow.metadata);

    std::vector<uint8_t> grid(16);
    for (int i = 0; i < 16; ++i)
        grid[size_t(i)] = uint8_t(10 * (i / 4) + i % 4);
    const freeimage one_byte = freeimage_of(4, 4, 1, grid);
    EXPECT_EQ(pixel_bytes(one_byte.scaled_fast(2, 2)), (std::vector<uint8_t>{0, 2, 20, 22}));
    const freeimage eight = one_byte.scaled_fast(8, 8);
    EXPECT_EQ(eight.bytes_per_pixel(), 1);
    const std::vector<int> columns{0, 1, 1, 2, 2, 3, 3, 3};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(eight, x, 0)[0], columns[size_t(x)]) << x;
    EXPECT_EQ(one_byte.scaled_fast(0, -1).width(), 10);

    std::vector<uint8_t> words(64);
    for (int i = 0; i < 64; ++i)
        words[size_t(i)] = uint8_t(i / 4);
    // Every byte of pixel p (row-major) holds p; rows are read 1.5 pixels on as well: row 0 shows row 1.
    const freeimage four = freeimage_of(4, 4, 4, words).scaled_fast(4, 4);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(at(four, x, 0)[0], 4 + std::vector<int>({1, 2, 3, 3})[size_t(x)]) << x;
    expect_untagged(four, "four");

    // Against the numpy reference, rows of widths that FreeImage pads, both depths, shrinking and growing.
    for (const int channels : {1, 4})
        for (const auto& [w, h] : {std::pair{13, 9}, {5, 3}, {61, 40}}) {
            const std::vector<uint8_t> bytes = random_bytes(23, 17, channels, w + channels);
            const freeimage scaled = freeimage_of(23, 17, channels, bytes).scaled_fast(w, h);
            EXPECT_EQ(pixel_bytes(scaled), reference("nearest_1536", channels, 23, 17, w, h, bytes))
                << channels << " " << w << "x" << h;
        }

    capture_stream err(std::cerr);
    EXPECT_THROW((void)freeimage_of_depth(5, 5, 3).scaled_fast(3, 3), ov::exception);
    EXPECT_EQ(err.text(), "ERROR: only 1 and 4 BPP supported\n");
}

// The argument order differs by store: (width, height, offsets…) for FreeImage images, (offsets…, width,
// height) for the others.
TEST(image_scaling, scaled_and_translated_fast_order_and_positions)
{
    const simple4 source = patterned<simple4>(7, 5);
    const simple4 moved = source.scaled_and_translated_fast(3, 1, 6, 4, 1.0f, true);
    ASSERT_EQ(moved.pixel_width(), 6);
    ASSERT_EQ(moved.pixel_height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(at(moved, x, y), x + 3 < 7 ? at(source, x + 3, y + 1) : std::vector<uint8_t>(4, 0))
                << x << "," << y;
    expect_untagged(moved, "moved");
    // Scale 0.5, row offset −1: row 0 (position −1) stays zero, row 1 (−0.5, truncated to 0) samples row 0.
    const simple1 grey = patterned<simple1>(6, 4);
    const simple1 half = grey.scaled_and_translated_fast(0, -1, 4, 3, 0.5f, false);
    EXPECT_EQ(at(half, 0, 0)[0], 0);
    EXPECT_EQ(at(half, 3, 1), at(grey, 1, 0));
    EXPECT_EQ(at(half, 2, 2), at(grey, 1, 0));
    EXPECT_EQ(source.scaled_and_translated_fast(0, 0, -1, 0, 1, false).pixel_width(), 2);
    // Scales and offsets far outside the picture leave it zero.
    for (float scale : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(pixel_bytes(grey.scaled_and_translated_fast(INT_MAX, INT_MIN, 3, 3, scale, false)),
                  std::vector<uint8_t>(9, 0));
    const crossbreed wide = patterned<crossbreed>(4, 4);
    EXPECT_EQ(at(wide.scaled_and_translated_fast(1, 2, 3, 2, 1, false), 0, 0), at(wide, 1, 2));

    // FreeImage: sizes first; the flag centres by the pinned offsets (−20, −5 for 100 × 50 into 60 × 40).
    freeimage picture = freeimage_of_depth(100, 50, 4);
    paint_pattern(picture);
    capture_stream out(std::cout);
    const freeimage centred = picture.scaled_and_translated_fast(60, 40, 0, 0, 1.0f, true);
    EXPECT_NE(out.text().find("ov::image_unified<Impl> ov::image_unified<Impl>::scaled_and_translated_fast(int, int, "
                              "int, int, float, bool) const [with Impl = ov::image_freeimage] 60x40"),
              std::string::npos)
        << out.text();
    ASSERT_EQ(centred.width(), 60);
    EXPECT_EQ(at(centred, 0, 0), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(at(centred, 20, 5), at(picture, 0, 0));
    EXPECT_EQ(at(centred, 59, 39), at(picture, 39, 34));
    const freeimage plain = picture.scaled_and_translated_fast(120, 60, 0, 0, 1.0f, false);
    EXPECT_EQ(at(plain, 99, 49), at(picture, 99, 49));
    EXPECT_EQ(at(plain, 100, 49), std::vector<uint8_t>(4, 0));
    // Sources of 2 pixels or fewer give opaque black of the asked size (10 for sizes of 0 or less).
    const freeimage black = freeimage_of_depth(2, 100, 4).scaled_and_translated_fast(0, -5, 0, 0, 1, false);
    EXPECT_EQ(black.width(), 10);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(at(black, i % 10, i / 10), (std::vector<uint8_t>{0, 0, 0, 255}));
    const freeimage grey_fi = freeimage_of(6, 4, 1, pixel_bytes(grey));
    EXPECT_EQ(at(grey_fi.scaled_and_translated_fast(3, 3, 2, 1, 1.0f, false), 0, 0), at(grey, 2, 1));
    capture_stream err(std::cerr);
    EXPECT_THROW((void)freeimage_of_depth(5, 5, 3).scaled_and_translated_fast(3, 3, 0, 0, 1, false), ov::exception);
    EXPECT_EQ(err.text(), "ERROR: only 1 and 4 BPP supported\n");
}

TEST(image_scaling, scaled_bilinear_averages_when_shrinking)
{
    // Halving 10, 20, 30, 41: (15, 35.5 → 36).
    EXPECT_EQ(pixel_bytes(from_bytes<simple1>(4, 1, {10, 20, 30, 41}).scaled_bilinear(2, 1)),
              (std::vector<uint8_t>{15, 36}));
    // Its own size gives the same pixels.
    for (const int channels : {1, 4}) {
        const std::vector<uint8_t> bytes = random_bytes(19, 11, channels, 3);
        if (channels == 1)
            EXPECT_EQ(pixel_bytes(from_bytes<simple1>(19, 11, bytes).scaled_bilinear(19, 11)), bytes);
        else
            EXPECT_EQ(pixel_bytes(from_bytes<crossbreed>(19, 11, bytes).scaled_bilinear(19, 11)), bytes);
    }
    // ImageMagick's -scale averages boxes too: within one level; the numpy reference exactly.
    for (const auto& [w, h] : {std::pair{40, 23}, {7, 5}, {96, 1}}) {
        const std::vector<uint8_t> bytes = random_bytes(97, 61, 4, w);
        const simple4 ours = from_bytes<simple4>(97, 61, bytes).scaled_bilinear(w, h);
        const std::vector<uint8_t> theirs =
            imagemagick(bytes, 4, 97, 61, {"-scale", std::to_string(w) + "x" + std::to_string(h) + "!"});
        const std::vector<uint8_t> mine = pixel_bytes(ours);
        ASSERT_EQ(mine.size(), theirs.size());
        int worst = 0;
        for (size_t i = 0; i < mine.size(); ++i)
            worst = std::max(worst, std::abs(int(mine[i]) - int(theirs[i])));
        EXPECT_LE(worst, 1) << w << "x" << h;
        EXPECT_EQ(mine, reference("average", 4, 97, 61, w, h, bytes)) << w << "x" << h;
        expect_untagged(ours, "averaged");
    }
    const std::vector<uint8_t> grey = random_bytes(33, 29, 1, 9);
    EXPECT_EQ(pixel_bytes(freeimage_of(33, 29, 1, grey).scaled_bilinear(12, 29)),
              reference("average", 1, 33, 29, 12, 29, grey));
    // Sides of 0 or less on the averaging path become 10, as the result's own sides do.
    const simple1 ten = from_bytes<simple1>(40, 30, random_bytes(40, 30, 1, 4)).scaled_bilinear(0, -2);
    EXPECT_EQ(ten.pixel_width(), 10);
    EXPECT_EQ(pixel_bytes(ten), reference("average", 1, 40, 30, 10, 10, random_bytes(40, 30, 1, 4)));
}

TEST(image_scaling, scaled_bilinear_interpolates_when_enlarging)
{
    capture_stream out(std::cout);
    // One growing side is enough for the enlarging path; it times itself as "upscaling".
    const std::vector<uint8_t> square = random_bytes(100, 100, 1, 5);
    const simple1 mixed = from_bytes<simple1>(100, 100, square).scaled_bilinear(200, 50);
    EXPECT_NE(out.text().find("upscaling"), std::string::npos);
    EXPECT_EQ(pixel_bytes(mixed), reference("enlarge", 1, 100, 100, 200, 50, square));
    // Positions start 480/1024 before the first pixel and are raised to it.
    const simple1 small = from_bytes<simple1>(2, 2, {10, 200, 30, 90});
    EXPECT_EQ(at(small.scaled_bilinear(4, 4), 0, 0)[0], 10);
    for (const int channels : {1, 4}) {
        const std::vector<uint8_t> bytes = random_bytes(9, 7, channels, 11);
        const std::vector<uint8_t> expected = reference("enlarge", channels, 9, 7, 31, 20, bytes);
        if (channels == 1) {
            EXPECT_EQ(pixel_bytes(freeimage_of(9, 7, 1, bytes).scaled_bilinear(31, 20)), expected);
        } else {
            EXPECT_EQ(pixel_bytes(freeimage_of(9, 7, 4, bytes).scaled_bilinear(31, 20)), expected);
            EXPECT_EQ(pixel_bytes(from_bytes<crossbreed>(9, 7, bytes).scaled_bilinear(31, 20)), expected);
        }
    }
    // Factors of 480 and more would push the offset past the last pixel: positions stay on the picture
    // (AddressSanitizer watches), and the far columns show the last column.
    const simple1 far = small.scaled_bilinear(1200, 2);
    EXPECT_EQ(pixel_bytes(far), reference("enlarge", 1, 2, 2, 1200, 2, pixel_bytes(small)));
    EXPECT_EQ(at(far, 1199, 0)[0], 200);

    // Only 1 and 4 bytes a pixel; the check names the operation's full text.
    try {
        (void)freeimage_of_depth(4, 4, 3).scaled_bilinear(8, 8);
        ADD_FAILURE() << "a 24-bit source was scaled";
    } catch (const std::string& text) {
        EXPECT_TRUE(text.starts_with("assert \"bpp==1||bpp==4\" failed at ")) << text;
        EXPECT_TRUE(text.ends_with(" in ov::image_unified<Impl> ov::image_unified<Impl>::scaled_bilinear(int, int) "
                                   "const [with Impl = ov::image_freeimage]\n"))
            << text;
    }
}

// Every resizing kernel gives the same bytes whatever the number of stripes.
class scaling_stripes : public ::testing::TestWithParam<int> {};

TEST_P(scaling_stripes, results_do_not_depend_on_the_stripe_count)
{
    capture_stream out(std::cout);
    for (const std::pair<int, int>& shape : stripe_shapes()) {
        // Plain variables, not a structured binding: clang 14 lets no lambda capture a binding.
        const int w = shape.first, h = shape.second;
        const simple4 four = patterned<simple4>(w, h, 3);
        const freeimage fi = [&] {
            freeimage image = freeimage_of_depth(w, h, 1);
            paint_pattern(image, 5);
            return image;
        }();
        const std::vector<std::function<std::vector<uint8_t>()>> operations{
            [&] { return pixel_bytes(four.translated(2, -1, ov::pixel<4>{{1, 2, 3, 4}})); },
            [&] { return pixel_bytes(four.scaled_fast(w * 2 + 1, h / 2 + 1)); },
            [&] { return pixel_bytes(four.scaled_bilinear(w / 2 + 1, h / 3 + 1)); },
            [&] { return pixel_bytes(four.scaled_bilinear(w + 3, h * 2)); },
            [&] { return pixel_bytes(four.scaled_and_translated_fast(1, 1, w, h, 0.7f, false)); },
            [&] { return pixel_bytes(fi.scaled_fast(w + 5, h + 2)); },
            [&] { return pixel_bytes(fi.scaled_bilinear(w * 3, h * 2)); },
            [&] { return pixel_bytes(fi.scaled_and_translated_fast(w + 1, h, -1, 0, 1.3f, false)); },
        };
        for (size_t i = 0; i < operations.size(); ++i) {
            std::vector<uint8_t> one;
            {
                stripe_count_scope scope(1);
                one = operations[i]();
            }
            stripe_count_scope scope(GetParam());
            EXPECT_EQ(operations[i](), one) << "operation " << i << " on " << w << "x" << h;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(counts, scaling_stripes, ::testing::ValuesIn(stripe_counts()), stripe_count_name);
