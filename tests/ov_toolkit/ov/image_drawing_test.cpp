// Drawing into pictures: the pinned pixels of the scan-line fill and the one-pixel line for every store, the
// soft line's coverage against an independent numpy reference, its joins, blends and hard edges.
#include "ov/image_unified.h"

#include "ov_toolkit/ov/pixel_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <set>

using namespace vexora_test;

namespace {

using grey_image = ov::image_unified<ov::image_simple<1>>;

template <typename Impl>
ov::image_unified<Impl> blank(int width, int height)
{
    ov::image_unified<Impl> image(width, height, true);
    set_pixel_bytes(image, std::vector<uint8_t>(size_t(width) * height * size_t(image.readable_rows().bytes_per_pixel), 0));
    return image;
}

// The positions whose first byte is not 0.
template <typename Impl>
std::set<std::pair<int, int>> drawn(const ov::image_unified<Impl>& image)
{
    std::set<std::pair<int, int>> positions;
    const ov::pixel_rows rows = image.readable_rows();
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            for (int c = 0; c < rows.bytes_per_pixel; ++c)
                if (rows.at(x, y)[c] != 0) {
                    positions.insert({x, y});
                    break;
                }
    return positions;
}

// The numpy reference's one-byte picture after a soft line (see drawing_reference.py).
std::vector<uint8_t> reference_line(const grey_image& before, int x0, int y0, int x1, int y1, int grey, float width,
                                    float hardness)
{
    const std::vector<uint8_t> pixels = pixel_bytes(before);
    std::string output;
    EXPECT_EQ(run_program({python(), source_dir() + "/tests/ov_toolkit/ov/drawing_reference.py",
                           std::to_string(before.width), std::to_string(before.height), std::to_string(x0),
                           std::to_string(y0), std::to_string(x1), std::to_string(y1), std::to_string(grey),
                           std::to_string(width), std::to_string(hardness)},
                          &output, std::string(pixels.begin(), pixels.end())),
              0);
    return {output.begin(), output.end()};
}

std::set<std::pair<int, int>> square_interior()
{
    std::set<std::pair<int, int>> cells;
    for (int y = 2; y <= 5; ++y)
        for (int x = 1; x <= 4; ++x)
            cells.insert({x, y});
    return cells;
}

template <typename Impl>
void check_square_and_line(const typename ov::fill_pixel<Impl>::type& colour)
{
    ov::image_unified<Impl> image = blank<Impl>(8, 8);
    // Row 1 meets no edge (level), column 5 is excluded: rows 2 to 5, columns 1 to 4.
    EXPECT_EQ(image.fill_polygon({{1, 1}, {5, 1}, {5, 5}, {1, 5}}, colour), 16);
    EXPECT_EQ(drawn(image), square_interior());
    EXPECT_EQ(std::memcmp(image.readable_rows().at(3, 3), &colour, sizeof colour), 0);

    ov::image_unified<Impl> line = blank<Impl>(5, 5);
    line.draw_line(0, 0, 3, 1, colour);
    EXPECT_EQ(drawn(line), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    ov::image_unified<Impl> clipped = blank<Impl>(5, 5);
    clipped.draw_line(-10, 2, 2, 2, colour);
    EXPECT_EQ(drawn(clipped), (std::set<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    clipped.draw_line(-5, -5, -1, -1, colour);
    EXPECT_EQ(drawn(clipped).size(), 3u);
}

} // namespace

TEST(image_drawing, fill_polygon_and_draw_line_pinned_pixels_in_every_store)
{
    check_square_and_line<ov::image_simple<1>>(ov::pixel<1>{{200}});
    check_square_and_line<ov::image_simple<3>>(ov::pixel<3>{{1, 2, 3}});
    check_square_and_line<ov::image_simple<4>>(ov::pixel<4>{{1, 2, 3, 4}});
    check_square_and_line<ov::image_freeimage>(ov::pixel_argb(0x80102030u));
    check_square_and_line<ov::image_crossbreed>(ov::pixel_argb(0x80102030u));
}

TEST(image_drawing, fill_polygon_clamps_spans_and_can_set_alpha_alone)
{
    // Crossings left of the picture start at column 0; spans right of it are not written.
    grey_image grey = blank<ov::image_simple<1>>(6, 4);
    EXPECT_EQ(grey.fill_polygon({{-3, 0}, {3, 0}, {3, 3}, {-3, 3}}, ov::pixel<1>{{9}}), 9);
    EXPECT_EQ(grey.fill_polygon({{8, 0}, {12, 0}, {12, 3}, {8, 3}}, ov::pixel<1>{{9}}), 0);
    EXPECT_EQ(grey.fill_polygon({{0, 0}, {0, 3}, {20, 3}}, ov::pixel<1>{{9}}), 18);
    // Fewer than two distinct rows write nothing.
    EXPECT_EQ(grey.fill_polygon({{0, 2}, {5, 2}}, ov::pixel<1>{{9}}), 0);
    EXPECT_EQ(grey.fill_polygon({}, ov::pixel<1>{{9}}), 0);

    ov::image_unified<ov::image_crossbreed> picture(6, 6, true);
    picture.QImage::fill(0x11223344u);
    // Rows 1 to 5: row 0 meets no edge.
    EXPECT_EQ(picture.fill_polygon({{0, 0}, {6, 0}, {6, 6}, {0, 6}}, ov::pixel_argb(0x80FFFFFFu), true), 30);
    EXPECT_EQ(picture.pixel(2, 3), 0x80223344u);
    EXPECT_EQ(picture.pixel(2, 0), 0x11223344u);
    ov::image_unified<ov::image_simple<4>> simple(3, 3, true);
    simple.fill_polygon({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, ov::pixel<4>{{7, 7, 7, 7}}, true);
    EXPECT_EQ(simple.get(1, 1), (ov::pixel<4>{{0, 0, 0, 7}}));
}

TEST(image_drawing, freeimage_pictures_of_other_depths_are_refused_before_drawing)
{
    for (const int bytes : {1, 3, 8}) {
        auto image = freeimage_of_depth(6, 6, bytes);
        const std::vector<uint8_t> before = pixel_bytes(image);
        auto refused = [&](const std::function<void()>& draw, const char* function) {
            try {
                draw();
                ADD_FAILURE() << bytes << " bytes: drawn";
            } catch (const std::string& text) {
                EXPECT_TRUE(text.starts_with("assert \"bpp_==4\" failed at ")) << text;
                EXPECT_NE(text.find(function), std::string::npos) << text;
            }
            EXPECT_EQ(pixel_bytes(image), before);
        };
        refused([&] { image.fill_polygon({{0, 0}, {4, 0}, {4, 4}}, ov::pixel_argb(0xFFFFFFFFu)); },
                vexora_test::pretty_function("ov::image_unified<Impl>::fill_polygon(",
                                             "ov::image_unified<ov::image_freeimage>::fill_polygon("));
        refused([&] { image.draw_line_aa(0, 0, 5, 5, ov::pixel_argb(0xFFFFFFFFu), 6, 0, 0, 0, -1, -1); },
                vexora_test::pretty_function("ov::image_unified<Impl>::draw_line_aa(",
                                             "ov::image_unified<ov::image_freeimage>::draw_line_aa("));
        // The one-pixel line writes through the accessor, whose check fires at the first pixel.
        refused([&] { image.draw_line(1, 1, 4, 2, ov::pixel_argb(0xFFFFFFFFu)); },
                vexora_test::pretty_function("ov::pixel_argb& ov::image_freeimage::get(int, int) const",
                                             "ov::pixel_argb &ov::image_freeimage::get(int, int) const"));
    }
}

// The soft band against the numpy reference: widths below 1 (core line alone), between 1 and 4 (band and core)
// and 4 or more (band alone), hardness from 0 to nearly 1, lines in every direction.
TEST(image_drawing, soft_line_matches_the_reference)
{
    struct row {
        int x0, y0, x1, y1;
        float width, hardness;
    } rows[] = {
        {2, 3, 27, 14, 0.5f, 0},   {2, 3, 27, 14, 2.5f, 0.2f}, {2, 3, 27, 14, 8, 0},   {30, 2, 4, 18, 6, 0.5f},
        {15, 1, 15, 18, 3.5f, 0}, {1, 10, 30, 10, 5, 0.9f},   {9, 9, 9, 9, 7, 0.3f},  {3, 17, 28, 2, 11.5f, 0.99f},
    };
    for (const row& r : rows) {
        grey_image image(32, 20, true);
        for (int i = 0; i < 32 * 20; ++i)
            image.data[i] = uint8_t(i * 7 % 50);
        const std::vector<uint8_t> expected = reference_line(image, r.x0, r.y0, r.x1, r.y1, 230, r.width, r.hardness);
        image.draw_line_aa(r.x0, r.y0, r.x1, r.y1, ov::pixel<1>{{230}}, r.width, r.hardness, 0, 0, -1, -1);
        EXPECT_EQ(pixel_bytes(image), expected) << r.x0 << "," << r.y0 << " " << r.width << " " << r.hardness;
    }

    // Width 8, hardness 0: full on the segment, nothing from distance 8 on.
    grey_image wide = blank<ov::image_simple<1>>(40, 30);
    wide.draw_line_aa(10, 15, 30, 15, ov::pixel<1>{{255}}, 8, 0, 0, 0, -1, -1);
    EXPECT_EQ(wide.get(20, 15).v[0], 255);
    EXPECT_EQ(wide.get(20, 23).v[0], 0);
    EXPECT_EQ(wide.get(20, 7).v[0], 0);
    EXPECT_GT(wide.get(20, 19).v[0], 0);
    EXPECT_LT(wide.get(20, 19).v[0], 255);
    // Width 0.5: the core line's pixels alone, in the plain colour.
    grey_image thin = blank<ov::image_simple<1>>(10, 10);
    thin.draw_line_aa(1, 1, 8, 4, ov::pixel<1>{{99}}, 0.5f, 0, 0, 0, -1, -1);
    grey_image plain = blank<ov::image_simple<1>>(10, 10);
    plain.draw_line(1, 1, 8, 4, ov::pixel<1>{{99}});
    EXPECT_EQ(pixel_bytes(thin), pixel_bytes(plain));
}

// A hardness of 1 or more is a hard edge at half the width (no division by zero); a NaN width draws nothing.
TEST(image_drawing, hard_edges_and_widths_that_are_not_numbers)
{
    for (const float hardness : {1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        grey_image image = blank<ov::image_simple<1>>(30, 30);
        image.draw_line_aa(5, 15, 25, 15, ov::pixel<1>{{200}}, 10, hardness, 0, 0, -1, -1);
        for (int y = 0; y < 30; ++y) {
            const int d = std::abs(y - 15);
            EXPECT_EQ(image.get(15, y).v[0], d <= 5 ? 200 : 0) << hardness << " row " << y;
        }
    }
    grey_image none = blank<ov::image_simple<1>>(10, 10);
    for (const float width : {std::numeric_limits<float>::quiet_NaN(), -3.0f})
        none.draw_line_aa(1, 1, 8, 8, ov::pixel<1>{{9}}, width, 0, 0, 0, -1, -1);
    EXPECT_EQ(drawn(none).size(), 8u) << "a negative width draws the core line, NaN nothing";
    grey_image huge = blank<ov::image_simple<1>>(10, 10);
    huge.draw_line_aa(1, 1, 8, 8, ov::pixel<1>{{9}}, std::numeric_limits<float>::infinity(), 0, 0, 0, -1, -1);
    EXPECT_EQ(drawn(huge).size(), 100u);
}

// With a join point, pixels the neighbouring segment already covers at least as well are left alone; one in
// that segment's hard core (its outside share 0) is skipped.
TEST(image_drawing, joined_segments_add_only_what_the_neighbour_leaves)
{
    grey_image image = blank<ov::image_simple<1>>(40, 40);
    image.draw_line_aa(10, 10, 30, 10, ov::pixel<1>{{255}}, 6, 0, 10, 30, -1, -1);
    EXPECT_EQ(image.get(10, 12).v[0], 0) << "inside the neighbour's core";
    // Distance 1 to this segment (share 170), 2 to the neighbour (share 341): (341 − 170) / 341 of full.
    EXPECT_EQ(image.get(12, 11).v[0], 513 * 255 / 1024);
    // Far from the neighbour the pixel gets its own coverage.
    EXPECT_EQ(image.get(25, 11).v[0], (1024 - 170) * 255 / 1024);
    EXPECT_EQ(image.get(25, 10).v[0], 255);
}

TEST(image_drawing, blends_by_representation)
{
    // Three bytes go toward the mean of the colour's bytes.
    ov::image_unified<ov::image_simple<3>> three(20, 20, true);
    set_pixel_bytes(three, std::vector<uint8_t>(1200, 100));
    three.draw_line_aa(2, 10, 17, 10, ov::pixel<3>{{30, 60, 240}}, 8, 0, 0, 0, -1, -1);
    EXPECT_EQ(three.get(10, 10), (ov::pixel<3>{{110, 110, 110}}));
    const auto edge = three.get(10, 14);
    EXPECT_EQ(edge.v[0], edge.v[2]);
    EXPECT_GT(edge.v[0], 100);

    // Four bytes composite over the pixel; a colour of alpha 0 lowers only the alpha.
    ov::image_unified<ov::image_crossbreed> picture(20, 20, true);
    picture.QImage::fill(0xFF204060u);
    picture.draw_line_aa(2, 10, 17, 10, ov::pixel_argb(0x00FFFFFFu), 6, 0, 0, 0, -1, -1);
    EXPECT_EQ(picture.pixel(10, 10), 0x00204060u);
    EXPECT_EQ(picture.pixel(10, 2), 0xFF204060u);
    const uint32_t soft = picture.pixel(10, 13);
    EXPECT_EQ(soft & 0xFFFFFFu, 0x204060u);
    EXPECT_GT(soft >> 24, 0u);
    EXPECT_LT(soft >> 24, 255u);

    ov::image_unified<ov::image_simple<4>> over(20, 20, true);
    set_pixel_bytes(over, std::vector<uint8_t>(1600, 0));
    over.draw_line_aa(2, 10, 17, 10, ov::pixel<4>{{0, 0, 255, 255}}, 6, 0, 0, 0, -1, -1);
    EXPECT_EQ(over.get(10, 10), (ov::pixel<4>{{0, 0, 255, 255}}));
    // Coverage 512 of an opaque colour over a transparent pixel: alpha 127 and the colour unmixed.
    const auto half = over.get(10, 13);
    EXPECT_EQ(half.v[2], 255);
    EXPECT_EQ(half.v[3], int(512.0f / 1024.0f * 255.0f));
}

TEST(image_drawing, polyline_draws_its_segments)
{
    grey_image image = blank<ov::image_simple<1>>(30, 30);
    image.draw_polyline({{5, 5}}, ov::pixel<1>{{80}}, 2, 0, true);
    EXPECT_TRUE(drawn(image).empty());
    image.draw_polyline({{5, 5}, {25, 5}, {15, 25}}, ov::pixel<1>{{80}}, 1, 0, true);
    EXPECT_EQ(image.get(15, 5).v[0], 80);
    EXPECT_EQ(image.get(20, 15).v[0], 80);
    EXPECT_EQ(image.get(10, 15).v[0], 80) << "closed: the last point back to the first";
    grey_image open = blank<ov::image_simple<1>>(30, 30);
    open.draw_polyline({{5, 5}, {25, 5}, {15, 25}}, ov::pixel<1>{{80}}, 1, 0, false);
    EXPECT_EQ(open.get(10, 15).v[0], 0);
}

// End points and join points anywhere in int range are clipped and measured without overflowing
// (UndefinedBehaviorSanitizer watches): the diagonal through the picture is drawn.
TEST(image_drawing, coordinates_at_the_ends_of_int)
{
    grey_image image = blank<ov::image_simple<1>>(16, 16);
    image.draw_line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, ov::pixel<1>{{7}});
    EXPECT_EQ(image.get(5, 5).v[0], 7);
    EXPECT_EQ(image.get(15, 15).v[0], 7);
    image.draw_line_aa(0, 0, 15, 15, ov::pixel<1>{{200}}, 3, 0, INT_MAX, INT_MIN, -1, -1);
    image.draw_line_aa(INT_MIN, 8, INT_MAX, 8, ov::pixel<1>{{100}}, 2, 0, 0, 0, -1, -1);
    EXPECT_EQ(image.get(3, 8).v[0], 100);
    EXPECT_EQ(image.fill_polygon({{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}},
                                 ov::pixel<1>{{1}}),
              16 * 16);
}
