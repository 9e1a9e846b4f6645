/*
 * Checks the preview that turns a host image into a bitmap inside a scroll view. An image goes in
 * through setImage() and becomes visible after updateBitmap(), optionally converted by the host on
 * the way. The first image fixes the zoom, and later ones are fitted into the rectangle it left.
 * The tests cover the geometry, the pixel formats, the row order, rejected images and the
 * conditions under which the host is asked to convert. A fake host that inverts red makes a
 * conversion visible in the pixels and counts it.
 */
#include "vexora/controls/image_preview.h"

#include "platform/vstgui/kit_harness.h"
#include "plugin-framework/framework/framework_fakes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace VSTGUI;
using kit_test::harness;
using preview = ov1::COVImagePreview<ov1::cview_v1>;

// A host that converts by inverting the red channel of 8-bit pictures, and counts its conversions.
class converting_host : public ov1_test::recording_host {
public:
    using recording_host::recording_host;
    bool has_preview() override { return preview_on; }
    bool convert_image(ov1::image& picture) override
    {
        ++conversions;
        if (picture.format == ov1::image_format_argb8)
            for (int64_t y = 0; y < picture.height; ++y)
                for (int64_t x = 0; x < picture.width; ++x)
                    picture.row(y)[x * 4 + 1] = uint8_t(255 - picture.row(y)[x * 4 + 1]);
        // Other formats also report success but keep their pixels.
        return true;
    }
    bool preview_on = true;
    int conversions = 0;
};

struct preview_fixture {
    // Members are destroyed in reverse, so the harness with its frame and views goes first, and
    // the component and host they use go last.
    std::shared_ptr<ov1_test::test_component> component = std::make_shared<ov1_test::test_component>();
    std::shared_ptr<converting_host> host = std::make_shared<converting_host>(component);
    harness h{1000, 800};
    ov1::COVScrollView* scroll = new ov1::COVScrollView(CRect(0, 0, 1000, 800), CRect(0, 0, 1000, 800), 67);
    // The scroll view and the preview are handed over to their parents in the constructor, so they
    // are not deleted here.
    preview* view = new preview(CRect(0, 0, 1000, 800), component);
    preview_fixture()
    {
        component->attach_host(host);
        h.frame->setBackgroundColor(CColor(10, 10, 10, 255));
        scroll->addView(view);
        h.frame->addView(scroll);
    }
    /// Shows `picture` as the editor does: set it, then the loop step.
    void show(const ov1::image& picture)
    {
        view->setImage(picture);
        // setImage() by itself does not change the picture on screen; it keeps the pixels until
        // this step builds the bitmap.
        view->updateBitmap();
    }
};

// A picture of one format: every pixel the same four channels.
template <typename T>
ov1::image uniform(int64_t w, int64_t h, uint32_t format, T a, T r, T g, T b)
{
    ov1::image picture(w, h, format);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const T channels[4] = {a, r, g, b};
            // The channels are copied as bytes, since a row is a plain byte pointer. The step of 4
            // × sizeof(T) serves 8-bit, 16-bit and float pictures alike.
            std::memcpy(picture.row(y) + x * 4 * sizeof(T), channels, sizeof channels);
        }
    return picture;
}

TEST(image_preview, fit_scale_is_the_smaller_ratio)
{
    // The width ratio 0.52 is smaller than the height ratio 0.74, so the width decides; taking the
    // larger would push the picture out of the area.
    EXPECT_DOUBLE_EQ(ov1::fitScale(1920, 1080, 1000, 800), 1000.0 / 1920);
    EXPECT_DOUBLE_EQ(ov1::fitScale(1080, 1920, 1000, 800), 800.0 / 1920);
    EXPECT_DOUBLE_EQ(ov1::fitScale(100, 100, 50, 200), 0.5);
}

TEST(image_preview, the_first_image_sets_the_zoom_and_is_centred)
{
    preview_fixture f;
    EXPECT_EQ(f.view->getContentRect(), CRect(0, 0, 0, 0));
    f.show(uniform<uint8_t>(1920, 1080, ov1::image_format_argb8, 255, 0, 200, 0));
    // The first picture fills 91 percent of the fitting size: the zoom is 0.474, so 1920 × 1080
    // becomes 910 × 511.875. Half of the remaining 90 units gives the left edge of 45.
    EXPECT_NEAR(f.scroll->zoom, 0.91 * 1000 / 1920, 1e-12);
    const CRect c = f.view->getViewSize();
    EXPECT_NEAR(c.getWidth(), 910, 1e-9);
    EXPECT_NEAR(c.getHeight(), 511.875, 1e-9);
    EXPECT_NEAR(c.left, 45, 1e-9);
    EXPECT_NEAR(c.top, (800 - 511.875) / 2, 1e-9);
    EXPECT_EQ(f.h.pixel(500, 400), CColor(255, 200, 0, 255)) << "converted by the host: red 0 → 255";
    EXPECT_EQ(f.h.pixel(40, 400), CColor(10, 10, 10, 255));
    // A later image of another size keeps the zoom and is fitted into the same rectangle.
    f.show(uniform<uint8_t>(100, 100, ov1::image_format_argb8, 255, 0, 0, 200));
    EXPECT_NEAR(f.scroll->zoom, 0.91 * 1000 / 1920, 1e-12);
    EXPECT_EQ(f.h.pixel(500, 400), CColor(255, 0, 200, 255));
    // The square is limited by the height of 511.875 and starts near x 244, so x 200 shows the
    // frame's colour.
    EXPECT_EQ(f.h.pixel(200, 400), CColor(10, 10, 10, 255)) << "a square in the middle";
}

TEST(image_preview, every_format_turns_into_bytes_held_at_their_range)
{
    struct case_ {
        const char* what;
        ov1::image picture;
        CColor shown;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<case_> cases;
    // Fractions are cut and not rounded: 16384 of 32768 and the float 0.5 both mean 127.5 and give
    // 127, and 0.25 gives 63. Values beyond the range take its nearest end, such as 40000 of 32768
    // or an infinity, and NaN becomes 0.
    cases.push_back({"8 bits pass", uniform<uint8_t>(4, 4, 0, 255, 1, 128, 254), CColor(1, 128, 254, 255)});
    cases.push_back({"16 bits", uniform<uint16_t>(4, 4, 1, 65535, 65535, 256, 0), CColor(255, 1, 0, 255)});
    cases.push_back({"16 bits to 32768", uniform<uint16_t>(4, 4, 2, 32768, 32768, 16384, 40000),
                     CColor(255, 127, 255, 255)});
    cases.push_back({"float", uniform<float>(4, 4, 3, 1.f, 1.f, 0.5f, 0.f), CColor(255, 127, 0, 255)});
    cases.push_back({"float beyond", uniform<float>(4, 4, 3, 1.f, 1.5f, -0.1f, nan), CColor(255, 0, 0, 255)});
    cases.push_back({"float infinite", uniform<float>(4, 4, 3, inf, inf, -inf, 0.25f), CColor(255, 0, 63, 255)});
    for (case_& c : cases) {
        // A new fixture for each case, so every picture is the first one and gets its own zoom.
        preview_fixture f;
        // With the host's conversion off, the pixels show the format change alone and red is not
        // inverted.
        f.host->preview_on = false;
        f.show(c.picture);
        EXPECT_EQ(f.h.pixel(500, 400), c.shown) << c.what;
    }
}

TEST(image_preview, pixels_are_premultiplied_and_rows_shown_upright)
{
    preview_fixture f;
    f.host->preview_on = false;
    // Two rows stored bottom-up: the top row of the picture (stored last) is red, the bottom one half-covered blue.
    ov1::image picture(2, 2, ov1::image_format_argb8);
    // The flag must be set before the rows are filled, because row() uses it to find the place in
    // memory: row(0) is the top row, stored last.
    picture.bottom_up = 1;
    const uint8_t red[4] = {255, 255, 0, 0}, blue[4] = {128, 0, 0, 255};
    for (int x = 0; x < 2; ++x) {
        std::memcpy(picture.row(0) + x * 4, red, 4);
        std::memcpy(picture.row(1) + x * 4, blue, 4);
    }
    f.show(picture);
    CBitmap* bitmap = f.view->getBackground();
    ASSERT_NE(bitmap, nullptr);
    // The false asks for colours with the alpha divided out. Blue 255 at alpha 128 is stored as
    // about 128 and comes back as about 255, with one step lost to rounding.
    auto straight = CBitmapPixelAccess::create(bitmap, false);
    ASSERT_TRUE(straight);
    CColor top, bottom;
    straight->setPosition(0, 0);
    straight->getColor(top);
    straight->setPosition(0, 1);
    straight->getColor(bottom);
    EXPECT_EQ(top, CColor(255, 0, 0, 255));
    EXPECT_EQ(bottom.alpha, 128);
    EXPECT_NEAR(bottom.blue, 255, 1) << "stored premultiplied, read back straight";
}

TEST(image_preview, bad_images_are_dropped_and_the_last_picture_stays)
{
    preview_fixture f;
    f.host->preview_on = false;
    f.show(uniform<uint8_t>(20, 10, 0, 255, 9, 9, 9));
    ASSERT_EQ(f.view->getContentRect(), CRect(0, 0, 20, 10));

    ov1::image odd(4, 4, 0);
    odd.format = 7;
    ov1::image short_rows(4, 4, 0);
    // Four pixels of four bytes need 16 bytes a row, so 15 would make reading run into the next
    // row.
    short_rows.row_bytes = 15;
    ov1::image no_pixels;
    no_pixels.width = no_pixels.height = 4;
    ov1::image wrapped(4, 4, 0);
    ov1::image negative;
    // This one and the two below borrow the buffer of another picture, so their pointer is valid
    // and the rejection has to come from the dimensions.
    negative.data = wrapped.data;
    negative.width = -4, negative.height = 4, negative.row_bytes = 16;
    ov1::image huge;
    huge.data = wrapped.data;
    // The row length fits the width exactly (4 × 2^40 = 2^42), so a row check passes. Height times
    // row length is 2^82, which overflows 64 bits, so the total size must be checked without
    // trusting that product.
    huge.width = int64_t(1) << 40, huge.height = int64_t(1) << 40, huge.row_bytes = int64_t(1) << 42;
    ov1::image zero;
    zero.data = wrapped.data;
    for (const ov1::image* bad : {&odd, &short_rows, &no_pixels, &negative, &huge, &zero}) {
        f.view->setImage(*bad);
        // A rejected picture must not leave the flag set, or the next updateBitmap() would build
        // from data that was never accepted.
        EXPECT_FALSE(f.view->bitmapDirty);
        EXPECT_EQ(f.view->getContentRect(), CRect(0, 0, 20, 10));
    }
    odd.format = 0; // ours again, so it frees what it allocated
    EXPECT_EQ(f.h.pixel(500, 400), CColor(9, 9, 9, 255));
}

TEST(image_preview, the_host_converts_only_what_is_shown_with_the_display_transform)
{
    preview_fixture f;
    f.view->setVisible(false);
    f.show(uniform<uint8_t>(4, 4, 0, 255, 0, 0, 0));
    EXPECT_EQ(f.host->conversions, 0) << "hidden: dropped";
    f.view->setVisible(true);
    f.view->updateBitmap();
    // The hidden view discarded the picture instead of putting it off, so showing the view again
    // has nothing to convert.
    EXPECT_EQ(f.host->conversions, 0) << "not until another image arrives";
    f.show(uniform<uint8_t>(4, 4, 0, 255, 0, 0, 0));
    EXPECT_EQ(f.host->conversions, 1);

    // Painting clears the dirty flag, so the next check sees the effect of the setter alone. The
    // transform is on from the start, which makes setting it to true no change.
    f.h.pixel(0, 0);
    f.view->setDisplayTransform(true);
    EXPECT_FALSE(f.view->isDirty()) << "the same value does nothing";
    f.view->setDisplayTransform(false);
    EXPECT_TRUE(f.view->isDirty());
    f.show(uniform<uint8_t>(4, 4, 0, 255, 0, 0, 0));
    // With the display transform off, the picture is shown without asking the host, so the count
    // stays.
    EXPECT_EQ(f.host->conversions, 1);
    f.view->setDisplayTransform(true);
    f.host->preview_on = false;
    f.show(uniform<uint8_t>(4, 4, 0, 255, 0, 0, 0));
    EXPECT_EQ(f.host->conversions, 1) << "a host without preview conversion";

    // A copy holds pixels of its own (both free theirs).
    auto* copy = static_cast<preview*>(f.view->newCopy());
    // Each view frees its own pixels, so a shared pointer here would be freed twice.
    EXPECT_NE(copy->image.data, f.view->image.data);
    EXPECT_EQ(copy->getContentRect(), CRect(0, 0, 4, 4));
    copy->forget();
}

} // namespace
