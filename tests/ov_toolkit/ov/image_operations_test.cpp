/*
 * Runs blurs, shrinking and PNG loading on images kept in different pixel stores and compares the
 * bytes with independently computed ones. Plain byte pictures are converted into a store,
 * processed there and read back, so one reference serves several stores. Refusals arrive as
 * ov::exception, and the operations also print to std::cout or std::cerr. Those streams are
 * captured around the calls, and in several tests the captured text is part of the expected
 * result.
 */
#include "ov/image_unified.h"

#include "ov_toolkit/ov/window_test_support.h"

#include <fpng/fpng.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using namespace vexora_test;

namespace {

// These texts are compared in full with what the exception says, so a reworded message has to be
// changed here as well.
const char* const box_refusal = "ERROR: box blur currently only available for a bpp of 1 or 4.";
const char* const adjacent_refusal = "ERROR: blur_transparent_adjacent currently only available for a bpp of 4.";
const char* const shrink_refusal = "ERROR: shrink_from_transparent currently only available for a bpp of 1.";

// What a front end did: nothing, changed the pixels, or refused with a text (which also went to std::cerr).
std::string outcome(const std::function<void()>& call, const std::function<std::vector<uint8_t>()>& pixels)
{
    // The snapshot is taken before the call, so each outcome is relative to the state that earlier
    // calls left behind.
    const std::vector<uint8_t> before = pixels();
    capture_stream err(std::cerr);
    try {
        call();
    } catch (const ov::exception& e) {
        // The error stream must hold the message once, with a newline and nothing else. After a
        // refusal the pixels are not compared.
        EXPECT_EQ(err.text(), std::string(e.what()) + "\n");
        return e.what();
    }
    return pixels() == before ? "nothing" : "changed";
}

// A radius of zero or less returns quietly even for a pixel size the operation refuses, so the
// radius has to be tested first. Rows share images and run in order: free4 is blurred before its
// shrink is tried.
TEST(image_operations, front_ends_check_the_pixel_size_after_the_radius)
{
    struct case_ {
        const char* what;
        int bytes; // FreeImage depth; 0 for the other stores
        const char* store;
        std::function<void(int)> run;
        int radius;
        std::string expected;
    };
    // Shared pointers let the lambdas capture by value and still act on one image. The call and
    // the snapshot function of a row must see the same pixels.
    auto free1 = std::make_shared<ov::image_unified<ov::image_freeimage>>(freeimage_of_depth(9, 5, 1));
    auto free3 = std::make_shared<ov::image_unified<ov::image_freeimage>>(freeimage_of_depth(9, 5, 3));
    auto free4 = std::make_shared<ov::image_unified<ov::image_freeimage>>(freeimage_of_depth(9, 5, 4));
    auto free8 = std::make_shared<ov::image_unified<ov::image_freeimage>>(freeimage_of_depth(9, 5, 8));
    auto simple4 = std::make_shared<ov::image_unified<ov::image_simple<4>>>(9, 5, true);
    auto crossbreed = std::make_shared<ov::image_unified<ov::image_crossbreed>>(9, 5, true);
    for (auto* image : {free1.get(), free3.get(), free4.get(), free8.get()})
        paint_pattern(*image);
    paint_pattern(*simple4);
    paint_pattern(*crossbreed);
    // Builds a snapshot function that holds its own reference to the image, which stays alive as
    // long as the row does.
    const auto pixels_of = [](auto image) { return [image] { return pixel_bytes(*image); }; };
    struct row {
        const char* what;
        std::function<void()> call;
        std::function<std::vector<uint8_t>()> pixels;
        std::string expected;
    };
    // An outcome of "nothing" covers both a skipped call and an accepted one that leaves the
    // pixels alone, as expected of the 1-byte box blur with radius 2.
    const row rows[] = {
        {"3-byte FreeImage box blur, radius 0", [=] { free3->blur_box(0, true, true); }, pixels_of(free3), "nothing"},
        {"3-byte FreeImage box blur", [=] { free3->blur_box(2, true, true); }, pixels_of(free3), box_refusal},
        {"8-byte FreeImage box blur", [=] { free8->blur_box(2, true, false); }, pixels_of(free8), box_refusal},
        {"1-byte FreeImage box blur", [=] { free1->blur_box(2, true, true); }, pixels_of(free1), "nothing"},
        {"4-byte FreeImage box blur", [=] { free4->blur_box(1, true, true); }, pixels_of(free4), "changed"},
        {"8-byte FreeImage adjacent blur, radius -1", [=] { free8->blur_transparent_adjacent(-1); }, pixels_of(free8), "nothing"},
        {"8-byte FreeImage adjacent blur", [=] { free8->blur_transparent_adjacent(2); }, pixels_of(free8), adjacent_refusal},
        {"3-byte FreeImage adjacent blur", [=] { free3->blur_transparent_adjacent(2); }, pixels_of(free3), adjacent_refusal},
        {"simple shrink, radius 0", [=] { simple4->shrink_from_transparent(0); }, pixels_of(simple4), "nothing"},
        {"simple shrink", [=] { simple4->shrink_from_transparent(3); }, pixels_of(simple4), shrink_refusal},
        {"crossbreed shrink", [=] { crossbreed->shrink_from_transparent(1); }, pixels_of(crossbreed), shrink_refusal},
        {"4-byte FreeImage shrink", [=] { free4->shrink_from_transparent(1); }, pixels_of(free4), shrink_refusal},
        {"3-byte FreeImage shrink", [=] { free3->shrink_from_transparent(1); }, pixels_of(free3), shrink_refusal},
    };
    for (const row& r : rows)
        EXPECT_EQ(outcome(r.call, r.pixels), r.expected) << r.what;
}

TEST(image_operations, eight_bit_freeimage_images_take_the_one_byte_kernels)
{
    // Rows of 23 one-byte pixels are padded to 24 bytes in FreeImage, so a kernel that took the
    // width for the pitch would drift by one byte per row.
    const byte_image picture = covered_shapes(23, 11, 1, 4);
    auto adjacent = to_image<ov::image_freeimage>(picture);
    adjacent.blur_transparent_adjacent(2);
    EXPECT_TRUE(from_image(adjacent).data == blur_transparent_adjacent(picture, 2, false, 1).data);
    auto shrunk = to_image<ov::image_freeimage>(picture);
    shrunk.shrink_from_transparent(2);
    EXPECT_TRUE(from_image(shrunk).data == shrink(picture, 2).data);
}

// The stack blur straight from its definition: triangle weights r + 1 - |k|, edges repeated, truncated after
// each pass.
byte_image triangle_blur(const byte_image& picture, int64_t r)
{
    // One pass blurs along a single axis, each of the four channels on its own. It reads only from
    // in and writes to out, so blurred values never feed into the same pass.
    const auto pass = [r](const byte_image& in, bool rows) {
        byte_image out = in;
        const int64_t n = rows ? in.width : in.height;
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    // 64 bits are needed: with r = 3000 the weights add up to 3001 * 3001 =
                    // 9006001, and 255 times that exceeds a signed 32-bit integer.
                    int64_t sum = 0;
                    const int64_t i = rows ? x : y;
                    for (int64_t k = -r; k <= r; ++k) {
                        // Positions beyond the picture read the nearest edge pixel, so a radius
                        // far larger than the picture still works.
                        const int64_t at = std::clamp<int64_t>(i + k, 0, n - 1);
                        sum += (r + 1 - std::abs(k)) * (rows ? in.at(int(at), y, c) : in.at(x, int(at), c));
                    }
                    // The weights sum to (r + 1) squared; for r = 1 they are 1, 2, 1 with sum 4.
                    // The division rounds down.
                    out.at(x, y, c) = uint8_t(sum / ((r + 1) * (r + 1)));
                }
        return out;
    };
    // Rows first, then columns. Since each pass truncates, the other order could give different
    // bytes.
    return pass(pass(picture, true), false);
}

template <typename Impl>
byte_image stack_blurred(const byte_image& picture, int r)
{
    // Takes the picture through one store and back. The blur prints to std::cout, and the capture
    // both keeps that out of the test log and proves that the line was written.
    auto image = to_image<Impl>(picture);
    capture_stream out(std::cout);
    image.blur(r);
    EXPECT_NE(out.text().find("<- blur"), std::string::npos);
    return from_image(image);
}

TEST(image_operations, stack_blur_is_the_triangle_blur)
{
    // The row pass turns 255 into 63, 127, 63 (255 / 4 and 510 / 4, truncated). The column pass
    // then gives 15, 31, 15 from 63 and 31, 63, 31 from 127, which is the table below.
    byte_image impulse(5, 5, 4);
    for (int c = 0; c < 4; ++c)
        impulse.at(2, 2, c) = 255;
    const byte_image blurred = stack_blurred<ov::image_simple<4>>(impulse, 1);
    const int expected[5][5] = {
        {0, 0, 0, 0, 0}, {0, 15, 31, 15, 0}, {0, 31, 63, 31, 0}, {0, 15, 31, 15, 0}, {0, 0, 0, 0, 0}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(int(blurred.at(x, y, c)), expected[y][x]) << x << "," << y;

    // Small radii use the division table, larger ones divide directly; both through every four-byte store.
    for (const int r : {1, 2, 7, 70, 3000}) {
        // With 17 x 9 pixels, radii 70 and 3000 reach past both ends from every pixel, so the edge
        // rule is tested along with the division.
        const byte_image picture = patterned(17, 9, 4, r);
        const byte_image reference = triangle_blur(picture, r);
        EXPECT_TRUE(stack_blurred<ov::image_simple<4>>(picture, r).data == reference.data) << "r=" << r;
        EXPECT_TRUE(stack_blurred<ov::image_crossbreed>(picture, r).data == reference.data) << "r=" << r;
        EXPECT_TRUE(stack_blurred<ov::image_freeimage>(picture, r).data == reference.data) << "r=" << r;
    }
    // With a single pixel each sample is that pixel, so the weighted mean gives it back unchanged.
    byte_image single = patterned(1, 1, 4);
    EXPECT_TRUE(stack_blurred<ov::image_simple<4>>(single, 1).data == single.data);
    // A uniform picture is its own blur at any radius, so no reference is needed. At INT_MAX the
    // sum in triangle_blur, 173 times 2 to the power 62, would not fit in 64 bits.
    byte_image flat(6, 4, 4);
    std::fill(flat.data.begin(), flat.data.end(), uint8_t(173));
    for (const int r : {1, 9, 100000, INT_MAX})
        EXPECT_TRUE(stack_blurred<ov::image_crossbreed>(flat, r).data == flat.data) << "r=" << r;
}

TEST(image_operations, stack_blur_refuses_other_pixel_sizes)
{
    const std::string refusal = "ERROR: blur currently only available for a bpp of 4.";
    capture_stream err(std::cerr);
    capture_stream out(std::cout);
    ov::image_unified<ov::image_simple<1>> grey(4, 4, true);
    ov::image_unified<ov::image_simple<3>> rgb(4, 4, true);
    auto free3 = freeimage_of_depth(4, 4, 3);
    for (const auto& call : std::vector<std::function<void()>>{[&] { grey.blur(2); }, [&] { rgb.blur(2); },
                                                               [&] { free3.blur(1); }}) {
        // A call that returns normally runs on into ADD_FAILURE. Only ov::exception is caught, so
        // another exception type fails the test too.
        try {
            call();
            ADD_FAILURE() << "no refusal";
        } catch (const ov::exception& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
    }
    // Radius zero is accepted although this image has one byte per pixel.
    EXPECT_NO_THROW(grey.blur(0));
}

std::vector<uint8_t> png_of(const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h, uint32_t channels)
{
    // The encoder writes to a file, so the PNG takes a detour through a fresh temporary directory.
    // Pixels must be packed without row padding, w * h * channels bytes in all.
    const std::string path = make_temp_dir() + "/p.png";
    EXPECT_TRUE(fpng::fpng_encode_image_to_file(path.c_str(), pixels.data(), w, h, channels));
    const std::string bytes = read_file(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template <typename Impl>
bool load(ov::image_unified<Impl>& image, const std::vector<uint8_t>& png, std::string* printed)
{
    // Overwrites the printed text on each call, so it has to be checked before the next load.
    capture_stream out(std::cout);
    const bool loaded = image.load_png_from_memory(png.data(), png.size());
    *printed = out.text();
    return loaded;
}

TEST(image_operations, png_from_memory_into_each_store)
{
    // 3 x 2 pixels R, G, B, A.
    const std::vector<uint8_t> rgba{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
                                    130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240};
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    // Expected bytes for the four-byte stores, blue first: 10, 20, 30, 40 becomes 30, 20, 10, 40.
    // Where the source supplies no alpha, the last byte is 255.
    std::vector<uint8_t> bgra, bgr_opaque;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        bgra.insert(bgra.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
        bgr_opaque.insert(bgr_opaque.end(), {rgba[i + 2], rgba[i + 1], rgba[i], 255});
    }
    const std::vector<uint8_t> png4 = png_of(rgba, 3, 2, 4);
    const std::vector<uint8_t> png3 = png_of(rgb, 3, 2, 3);
    std::string printed;

    ov::image_unified<ov::image_simple<4>> simple4;
    ASSERT_TRUE(load(simple4, png4, &printed));
    EXPECT_EQ(printed, "w: 3 h: 2 channels: 4 \n");
    EXPECT_EQ(pixel_bytes(simple4), bgra);
    // Loads over the previous picture. The printed channel count is the file's 3, although the
    // image keeps four bytes per pixel.
    ASSERT_TRUE(load(simple4, png3, &printed));
    EXPECT_EQ(printed, "w: 3 h: 2 channels: 3 \n");
    EXPECT_EQ(pixel_bytes(simple4), bgr_opaque);

    // The three-byte store drops the alpha and keeps red first, unlike the four-byte stores.
    ov::image_unified<ov::image_simple<3>> simple3;
    ASSERT_TRUE(load(simple3, png4, &printed));
    EXPECT_EQ(pixel_bytes(simple3), rgb);

    ov::image_unified<ov::image_crossbreed> crossbreed;
    ASSERT_TRUE(load(crossbreed, png4, &printed));
    EXPECT_EQ(crossbreed.format(), QImage::Format_ARGB32);
    EXPECT_EQ(pixel_bytes(crossbreed), bgra);

    // FreeImage images ask for their own pixel size and always become 32-bit.
    auto free3 = freeimage_of_depth(1, 1, 3);
    // The depth before loading decides what is decoded: starting from three bytes, the file's
    // alpha is lost and comes out as 255, while the four-byte image below keeps it.
    ASSERT_TRUE(load(free3, png4, &printed));
    EXPECT_EQ(free3.bytes_per_pixel(), 4);
    EXPECT_EQ(pixel_bytes(free3), bgr_opaque);
    auto free4 = freeimage_of_depth(1, 1, 4);
    ASSERT_TRUE(load(free4, png4, &printed));
    EXPECT_EQ(pixel_bytes(free4), bgra);
}

TEST(image_operations, png_from_memory_failures_leave_the_image)
{
    const std::vector<uint8_t> png = png_of(std::vector<uint8_t>(4 * 4 * 4, 77), 4, 4, 4);
    // The closing IEND chunk takes 12 bytes, so cutting 20 also damages the chunk before it.
    const std::vector<uint8_t> damaged(png.begin(), png.end() - 20);
    std::string printed;

    // A one-byte store rejects even an intact PNG, prints nothing and keeps its size.
    ov::image_unified<ov::image_simple<1>> grey(2, 2, true);
    EXPECT_FALSE(load(grey, png, &printed));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(grey.width, 2);

    ov::image_unified<ov::image_simple<4>> image(2, 2, true);
    // One snapshot serves both failures below, the zero length and the damaged data.
    const std::vector<uint8_t> before = pixel_bytes(image);
    EXPECT_FALSE(image.load_png_from_memory(png.data(), 0));
    EXPECT_FALSE(load(image, damaged, &printed));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(pixel_bytes(image), before);

    // Without a bitmap there is no pixel size to decode to, so the load fails; a one-byte bitmap
    // fails as well and keeps its depth.
    ov::image_unified<ov::image_freeimage> empty;
    EXPECT_FALSE(load(empty, png, &printed));
    auto free1 = freeimage_of_depth(2, 2, 1);
    EXPECT_FALSE(load(free1, png, &printed));
    EXPECT_EQ(free1.bytes_per_pixel(), 1);
}

} // namespace
