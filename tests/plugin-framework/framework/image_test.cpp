/*
 * Checks the memory rules of images: buffers they allocate and own, buffers they merely wrap,
 * moves that hand ownership over, and row addresses in both directions. A framework message then
 * refers to its images weakly, in the sender's object and in the component's copy alike, so the
 * sender has to keep them alive for as long as they are read. Colour arithmetic is checked last,
 * channel by channel.
 */
#include "framework/image.h"

#include "framework/color4f.h"
#include "framework/message.h"
#include "plugin-framework/framework/framework_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

TEST(image, allocating_makes_packed_zeroed_rows_it_owns)
{
    struct sized {
        uint32_t format;
        int64_t row_bytes; // for 3 pixels
    };
    // Three pixels of 4, 8, 8 and 16 bytes make rows of 12, 24, 24 and 48 bytes, with no padding
    // at the end.
    for (const sized s : {sized{0, 12}, sized{1, 24}, sized{2, 24}, sized{3, 48}}) {
        ov1::image picture(3, 2, s.format);
        EXPECT_EQ(picture.width, 3);
        EXPECT_EQ(picture.height, 2);
        EXPECT_EQ(picture.row_bytes, s.row_bytes);
        EXPECT_EQ(picture.format, s.format);
        EXPECT_EQ(picture.bottom_up, 0u);
        EXPECT_TRUE(picture.owns_data);
        ASSERT_NE(picture.data, nullptr);
        EXPECT_TRUE(std::all_of(picture.data, picture.data + 2 * s.row_bytes, [](uint8_t b) { return b == 0; }));
    }
    // A width of zero is accepted, unlike a negative one, and gives rows of zero bytes.
    ov1::image empty(0, 5, ov1::image_format_argb8);
    EXPECT_EQ(empty.row_bytes, 0);
}

TEST(image, impossible_sizes_are_refused_before_anything_is_allocated)
{
    const int64_t big = std::numeric_limits<int64_t>::max();
    EXPECT_THROW(ov1::image(-1, 2, 0), std::bad_alloc);
    EXPECT_THROW(ov1::image(2, -1, 0), std::bad_alloc);
    EXPECT_THROW(ov1::image(big / 4, 2, 0), std::bad_alloc);           // the row overflows
    // A row of 2^30 pixels at 16 bytes takes 2^34 bytes, and 2^30 such rows take 2^64, one more
    // than 64 bits can hold.
    EXPECT_THROW(ov1::image(1 << 30, 1 << 30, 3), std::bad_alloc);     // the product overflows
    // Here 2^40 pixels at 4 bytes times 2^20 rows make 2^62 bytes, so the arithmetic succeeds and
    // the size itself has to be refused.
    EXPECT_THROW(ov1::image(int64_t{1} << 40, 1 << 20, 0), std::bad_alloc); // fits 64 bits, not in memory
    // An unknown format has no pixel size to calculate with, and is told apart from an impossible
    // size by its exception type.
    EXPECT_THROW(ov1::image(1, 1, 4), std::invalid_argument);
}

TEST(image, a_wrapped_image_never_frees_and_a_moved_one_frees_once)
{
    std::vector<uint8_t> host_pixels(64, 7);
    {
        // A default image does not own its data, so filling in the fields by hand wraps foreign
        // memory. Two rows of 32 bytes cover the 64-byte vector exactly.
        ov1::image wrapped;
        wrapped.data = host_pixels.data();
        wrapped.width = 2;
        wrapped.height = 2;
        wrapped.row_bytes = 32;
        wrapped.format = ov1::image_format_argb_float;
    } // the sanitizer would report freeing memory the image does not own
    EXPECT_EQ(host_pixels[0], 7);

    ov1::image first(4, 4, ov1::image_format_argb8);
    uint8_t* pixels = first.data;
    // The move must clear owns_data in the source as well as pass the pointer on, or both
    // destructors would free the same pixels.
    ov1::image second(std::move(first));
    EXPECT_EQ(second.data, pixels);
    EXPECT_TRUE(second.owns_data);
    EXPECT_FALSE(first.owns_data);
    // This image owns a buffer before the assignment, so the move has an old buffer to give up as
    // well as a new one to take.
    ov1::image third(1, 1, ov1::image_format_argb8);
    third = std::move(second);
    EXPECT_EQ(third.data, pixels);
    EXPECT_FALSE(second.owns_data);
}

TEST(image, bottom_up_rows_put_the_top_row_last)
{
    // One pixel of 4 bytes makes 4-byte rows, so row 2 starts at 2 * 4 = 8. Bottom up, row y lies
    // at (3 - 1 - y) * 4, which puts row 0 at 8 and row 2 at 0.
    ov1::image picture(1, 3, ov1::image_format_argb8);
    EXPECT_EQ(picture.row(0), picture.data);
    EXPECT_EQ(picture.row(2), picture.data + 8);
    picture.bottom_up = 1;
    EXPECT_EQ(picture.row(0), picture.data + 8);
    EXPECT_EQ(picture.row(2), picture.data);
}

TEST(framework_message, holds_its_images_weakly)
{
    const framework_message none(message_type::render_end, ov1::invalid_id);
    EXPECT_EQ(none.input.lock(), nullptr);
    EXPECT_EQ(none.output.lock(), nullptr);

    auto in = std::make_shared<ov1::image>(1, 1, ov1::image_format_argb8);
    auto out = std::make_shared<ov1::image>(1, 1, ov1::image_format_argb8);
    const framework_message rendered(message_type::frame_rendered, ov1::invalid_id, in, out);
    EXPECT_EQ(in.use_count(), 1) << "no strong reference kept";
    EXPECT_EQ(rendered.input.lock(), in);
    EXPECT_EQ(rendered.output.lock(), out);

    // The host passes the component a copy referring to the very same images.
    ov1_test::attached a;
    a.host->on_message(rendered);
    ASSERT_EQ(a.component->received.size(), 1u);
    EXPECT_EQ(a.component->received[0].input.lock(), in);
    EXPECT_EQ(a.component->received[0].output.lock(), out);

    // Released by the sender before the receiver looks: nothing.
    in.reset();
    // The component still stores its copy of the message, but the copy's pointers are weak too, so
    // these resets destroy both images.
    out.reset();
    EXPECT_EQ(rendered.input.lock(), nullptr);
    EXPECT_EQ(a.component->received[0].output.lock(), nullptr);
}

TEST(color4f, arithmetic_includes_alpha)
{
    // Channels are listed as A, R, G, B. Results are not clamped: green adds up to 1.5 and blue
    // goes down to -1.
    const ov1::color4f x{0.5f, 0.25f, 1.0f, 0.0f};
    const ov1::color4f y{0.25f, 0.25f, 0.5f, 1.0f};
    const ov1::color4f sum = x + y;
    const ov1::color4f difference = x - y;
    const ov1::color4f scaled = x * 2.0f;
    EXPECT_EQ(std::vector<float>({sum.a, sum.r, sum.g, sum.b}), std::vector<float>({0.75f, 0.5f, 1.5f, 1.0f}));
    EXPECT_EQ(std::vector<float>({difference.a, difference.r, difference.g, difference.b}),
              std::vector<float>({0.25f, 0.0f, 0.5f, -1.0f}));
    EXPECT_EQ(std::vector<float>({scaled.a, scaled.r, scaled.g, scaled.b}), std::vector<float>({1.0f, 0.5f, 2.0f, 0.0f}));
}

} // namespace
