/*
 * Turns and mirrors pictures by orientation codes 2 to 8 in several pixel stores and checks where
 * each pixel lands. A tiny picture of six letters is compared with a table of expected results,
 * while larger patterned ones are checked by turning twice or against a run with a single stripe.
 * The stripe count is set by a scope object and holds for that object's lifetime, so each turn has
 * to happen inside the right scope.
 */
#include "ov/image_threaded_process.h"

#include "ov_toolkit/ov/pixel_test_support.h"
#include "ov_toolkit/ov/stripe_test_support.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

using vexora_test::paint_pattern;
using vexora_test::pixel_bytes;
using vexora_test::stripe_count_scope;

namespace {

// The 3 × 2 picture (a b c / d e f): pixel i (0 … 5) has every byte 16·i + channel + 1, so each letter
// survives whole-pixel copies only.
template <typename Impl>
void paint_letters(ov::image_unified<Impl>& image)
{
    // Even with eight bytes per pixel the largest value is 16 * 5 + 8 = 88, so nothing overflows.
    // Channel + 1 stays below 16, so neighbouring letters never share a value.
    const ov::pixel_rows rows = image.writable_rows();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < rows.bytes_per_pixel; ++c)
                rows.at(x, y)[c] = uint8_t(16 * (y * 3 + x) + c + 1);
}

// The picture as rows of letters; '?' for a pixel whose bytes are not one whole source pixel.
template <typename Impl>
std::vector<std::string> letters(const ov::image_unified<Impl>& image)
{
    const ov::pixel_rows rows = image.readable_rows();
    std::vector<std::string> text;
    for (int y = 0; y < rows.height; ++y) {
        std::string line;
        for (int x = 0; x < rows.width; ++x) {
            const uint8_t* p = rows.at(x, y);
            // Undoes the painting from the first byte alone: c is pixel 2, its first byte is 33,
            // and 32 / 16 = 2. A zero byte also yields letter 0 but then fails the whole-pixel
            // test, as 1 is expected there.
            const int letter = (p[0] - 1) / 16;
            bool whole = true;
            for (int c = 0; c < rows.bytes_per_pixel; ++c)
                whole = whole && p[c] == 16 * letter + c + 1;
            line += whole ? char('a' + letter) : '?';
        }
        text.push_back(line);
    }
    return text;
}

// Indexed directly by code, hence the two empty entries for 0 and 1. From code 5 on the sides
// swap, giving three rows of two letters.
const std::vector<std::string> turned[] = {
    {},
    {},
    {"cba", "fed"},       // 2 mirror left-right
    {"fed", "cba"},       // 3 half turn
    {"def", "abc"},       // 4 mirror top-bottom
    {"ad", "be", "cf"},   // 5 transpose
    {"cf", "be", "ad"},   // 6 quarter turn counter-clockwise
    {"fc", "eb", "da"},   // 7 transverse
    {"da", "eb", "fc"},   // 8 quarter turn clockwise
};

// An empty fixture that only carries the store type. Here image_freeimage stands for its default
// 32-bit depth; the other depths have a test of their own below.
template <typename Impl>
class orientation : public testing::Test {};

using stores = testing::Types<ov::image_simple<1>, ov::image_simple<3>, ov::image_simple<4>, ov::image_freeimage,
                              ov::image_crossbreed>;
TYPED_TEST_SUITE(orientation, stores);

} // namespace

TYPED_TEST(orientation, seven_codes_on_the_letter_picture)
{
    for (int code = 2; code <= 8; ++code) {
        // A fresh picture for each code, since the turn works on the image itself.
        ov::image_unified<TypeParam> image(3, 2, true);
        paint_letters(image);
        image.correct_orientation(code);
        EXPECT_EQ(letters(image), turned[code]) << "code " << code;
    }
}

TYPED_TEST(orientation, inverse_codes_restore_the_picture_and_keep_tags_and_flags)
{
    // Codes 6 and 8 undo each other, and the remaining ones undo themselves.
    const std::pair<int, int> inverses[] = {{6, 8}, {8, 6}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}};
    for (const auto& [first, second] : inverses) {
        ov::image_unified<TypeParam> image(5, 3, true);
        paint_pattern(image);
        // The tag and the flags must come through both turns as they were. The orientation tag is
        // not reset, so applying the same code again would turn the picture again.
        image.metadata["Orientation"] = "Rotate 90 CW";
        image.is_jpeg = true;
        image.is_raw = true;
        const std::vector<uint8_t> before = pixel_bytes(image);
        image.correct_orientation(first);
        // The 5 x 3 picture becomes 3 wide for codes 5 to 8 and stays 5 wide for the others.
        EXPECT_EQ(image.pixel_width(), first >= 5 ? 3 : 5);
        image.correct_orientation(second);
        EXPECT_EQ(pixel_bytes(image), before) << first << " then " << second;
        EXPECT_EQ(image.metadata.value("Orientation"), "Rotate 90 CW");
        EXPECT_TRUE(image.is_jpeg && image.is_raw && !image.is_tiff);
    }
    // Other codes leave everything as it was.
    for (int code : {-1, 0, 1, 9}) {
        ov::image_unified<TypeParam> image(5, 3, true);
        paint_pattern(image);
        const std::vector<uint8_t> before = pixel_bytes(image);
        image.correct_orientation(code);
        EXPECT_EQ(pixel_bytes(image), before) << code;
    }
    // An image without pixels accepts a turn and stays empty.
    ov::image_unified<TypeParam> empty;
    empty.correct_orientation(6);
    EXPECT_EQ(empty.pixel_width(), 0);
}

TEST(orientation_freeimage, every_pixel_size_turns_whole_and_keeps_its_profile)
{
    // 64-bit pictures (16-bit files, camera RAW) and 8-bit ones turn on the pool like 32-bit ones, instead of
    // failing the 32-bit pixel accessor on a worker.
    for (int bytes : {1, 3, 4, 8}) {
        SCOPED_TRACE(testing::Message() << bytes << " bytes per pixel");
        for (int code = 2; code <= 8; ++code) {
            // The row padding changes with the turn: three one-byte pixels pad to 4 bytes, three
            // 3-byte pixels take 9 and pad to 12, but after a quarter turn two of them take 6 and
            // pad to 8. Both pitches have to be respected.
            auto image = vexora_test::freeimage_of_depth(3, 2, bytes);
            paint_letters(image);
            image.correct_orientation(code);
            EXPECT_EQ(image.bytes_per_pixel(), bytes);
            // Eight-byte pictures must remain FIT_RGBA16, so the target bitmap needs the source's
            // type as well as its depth.
            EXPECT_EQ(FreeImage_GetImageType(image.bitmap), bytes == 8 ? FIT_RGBA16 : FIT_BITMAP);
            EXPECT_EQ(letters(image), turned[code]) << "code " << code;
        }
    }

    ov::image_unified<ov::image_freeimage> image(4, 2, true);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    image.set_icc_profile(srgb);
    cmsCloseProfile(srgb);
    // The record belongs to the image and may not outlive the turn. Its bytes are therefore copied
    // beforehand, and the record is fetched anew afterwards.
    const FIICCPROFILE* record = image.embedded_icc_profile();
    const std::vector<uint8_t> profile(static_cast<uint8_t*>(record->data),
                                       static_cast<uint8_t*>(record->data) + record->size);
    image.correct_orientation(8);
    ASSERT_NE(image.embedded_icc_profile()->data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(image.embedded_icc_profile()->data),
                                   static_cast<uint8_t*>(image.embedded_icc_profile()->data) +
                                       image.embedded_icc_profile()->size),
              profile);
    EXPECT_NE(image.icc_profile, nullptr);
    EXPECT_NE(image.get_icc_profile_transform(), nullptr);
}

TEST(orientation_crossbreed, other_qimage_formats_keep_format_and_colours)
{
    // Each row holds the indexes 0, 1, 2, all inside the three-entry colour table.
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({0xFF000000u, 0xFFFF0000u, 0xFF00FF00u});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            indexed.setPixel(x, y, uint(y * 3 + x) % 3);
    ov::image_unified<ov::image_crossbreed> image(indexed);
    image.correct_orientation(6);
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.colorTable(), indexed.colorTable());
    EXPECT_EQ(image.size(), QSize(2, 3));
    // Code 6 brings the top right pixel (2, 0) to the top left, and the bottom left pixel (0, 1)
    // to the bottom right, at (1, 2). The expected indexes are 2 and 0.
    EXPECT_EQ(image.pixelIndex(0, 0), indexed.pixelIndex(2, 0));
    EXPECT_EQ(image.pixelIndex(1, 2), indexed.pixelIndex(0, 1));
}

// Pictures larger than the turn's tiles, with partial tiles on both axes: two quarter turns the same way must
// equal the half turn, which moves rows as a whole and so shares nothing with the tiles.
TEST(orientation_freeimage, quarter_turns_over_many_tiles_add_up_to_the_half_turn)
{
    // One band, so that whole tiles fit in it.
    stripe_count_scope one(1);
    for (const auto& [width, height] : {std::pair{150, 70}, std::pair{64, 65}, std::pair{1, 200}}) {
        for (int bytes : {4, 8}) {
            auto half = vexora_test::freeimage_of_depth(width, height, bytes);
            paint_pattern(half, 3);
            // Taken before the half turn changes the image, as this is what codes 5 and 7 must
            // give when applied twice.
            const std::vector<uint8_t> before = pixel_bytes(half);
            half.correct_orientation(3);
            // The second number is the code equal to two turns: 3 for the quarter turns, and 1,
            // meaning unchanged, for the two diagonal mirrorings.
            for (const auto& [code, twice_is] : {std::pair{6, 3}, std::pair{8, 3}, std::pair{5, 1}, std::pair{7, 1}}) {
                auto image = vexora_test::freeimage_of_depth(width, height, bytes);
                paint_pattern(image, 3);
                image.correct_orientation(code);
                // Makes sure the first turn really swapped the sides; otherwise a turn that did
                // nothing would pass for codes 5 and 7.
                ASSERT_EQ(image.pixel_width(), height);
                image.correct_orientation(code);
                EXPECT_EQ(pixel_bytes(image), twice_is == 3 ? pixel_bytes(half) : before)
                    << width << " x " << height << ", code " << code << " twice, " << bytes << " bytes";
            }
        }
    }
}

// The parameter is the stripe count.
class orientation_stripes : public testing::TestWithParam<int> {};

TEST_P(orientation_stripes, results_do_not_depend_on_the_stripe_count)
{
    for (const auto& [width, height] : vexora_test::stripe_shapes()) {
        for (int bytes : {4, 8}) {
            for (int code = 2; code <= 8; ++code) {
                auto reference = vexora_test::freeimage_of_depth(width, height, bytes);
                paint_pattern(reference);
                // The copy is made before either image is turned, so both start from the same
                // pixels.
                auto image = reference;
                {
                    // The braces end this scope before the next one begins, so the reference is
                    // turned in one stripe and the image in the count under test.
                    stripe_count_scope scope(1);
                    reference.correct_orientation(code);
                }
                {
                    stripe_count_scope scope(GetParam());
                    image.correct_orientation(code);
                }
                // Stops at the first difference, since the remaining shapes and codes would repeat
                // the same failure many times.
                ASSERT_EQ(pixel_bytes(image), pixel_bytes(reference))
                    << width << " x " << height << ", code " << code << ", " << bytes << " bytes";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(counts, orientation_stripes, testing::ValuesIn(vexora_test::stripe_counts()),
                         vexora_test::stripe_count_name);
