/*
 * Checks which pixels the draw context really touches, by drawing into a small in-memory cairo
 * surface and reading its bytes back. Coordinates passed to the context are units, which the zoom
 * turns into device pixels, while the canvas helpers read device pixels. The tests cover line and
 * rectangle snapping, antialiasing, scaled bitmaps, text, and the saving of state. The text tests
 * also depend on the installed fonts: Arial has to resolve to Liberation Sans.
 */
#include "platform/vstgui/kit_harness.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

namespace {

using namespace kit_test;

// A cleared image surface with a context on it.
struct canvas {
    // Must stay declared before context: members are initialised in this order, and the context is
    // built from the surface.
    cairo_surface_t* surface;
    CDrawContext* context;
    canvas(int w, int h, double zoom)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), context(new CDrawContext(surface, zoom))
    {
    }
    ~canvas()
    {
        // The context is reference counted, so it is given up with forget() rather than delete,
        // and before the surface it draws on.
        context->forget();
        cairo_surface_destroy(surface);
    }
    uint8_t alpha(int x, int y)
    {
        // Cairo may hold back drawing; the flush makes the bytes current before they are read
        // directly.
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface)[y * cairo_image_surface_get_stride(surface) + x * 4 + 3];
    }
    CColor color(int x, int y)
    {
        cairo_surface_flush(surface);
        // ARGB32 is a native-endian 32-bit word, which lies in memory as B, G, R, A on a
        // little-endian machine; that is why the channels are picked in the order 2, 1, 0, 3. They
        // are premultiplied, so they equal the drawn colour where alpha is 255.
        const uint8_t* p = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
        return {p[2], p[1], p[0], p[3]};
    }
    /// The columns (or rows) of pixel row (column) `at` that are covered.
    std::vector<int> covered_columns(int row)
    {
        std::vector<int> columns;
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            if (alpha(x, row) != 0)
                columns.push_back(x);
        return columns;
    }
    // The same scan down one column, listing the rows with any coverage.
    std::vector<int> covered_rows(int column)
    {
        std::vector<int> rows;
        for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
            if (alpha(column, y) != 0)
                rows.push_back(y);
        return rows;
    }
};

TEST(draw_context, aliased_lines_lie_on_whole_pixels_at_every_zoom)
{
    struct case_ {
        double zoom;
        CCoord width;
        std::vector<int> columns; // of a vertical line at x = 5 from y = 0 to y = 2
        std::vector<int> rows;
    };
    // A line of width 1 fills the unit to the right of its coordinate, width 2 lies evenly around
    // it (4 and 5), width 3 reaches one pixel to either side. At zoom 1.25 the width of 1.25
    // pixels snaps to one pixel. The end point is exclusive, so y from 0 to 2 covers rows 0 and 1.
    const case_ cases[] = {
        {1, 1, {5}, {0, 1}},
        {2, 1, {10, 11}, {0, 1, 2, 3}},
        {1.25, 1, {6}, {0, 1}}, // unit pixel 5 is device 6.25 … 7.5
        {1, 2, {4, 5}, {0, 1}},
        {1, 3, {4, 5, 6}, {0, 1}},
    };
    for (const case_& c : cases) {
        canvas on(32, 8, c.zoom);
        on.context->setDrawMode(kAliasing);
        on.context->setLineWidth(c.width);
        on.context->setFrameColor(kBlackCColor);
        on.context->drawLine(CPoint(5, 0), CPoint(5, 2));
        EXPECT_EQ(on.covered_columns(0), c.columns) << "zoom " << c.zoom << " width " << c.width;
        EXPECT_EQ(on.covered_rows(c.columns.front()), c.rows) << "zoom " << c.zoom;
        for (int x : on.covered_columns(0))
            EXPECT_EQ(on.alpha(x, 0), 255) << "no anti-aliasing";
    }
}

TEST(draw_context, aliased_rectangles_fill_and_frame_the_same_pixels)
{
    canvas on(16, 16, 1);
    on.context->setDrawMode(kAliasing);
    on.context->setFrameColor(kRedCColor);
    // The frame is drawn inside the rectangle: its right edge is column 7, not 8, the same last
    // column a fill would reach.
    on.context->drawRect(CRect(2, 2, 8, 8), kDrawStroked);
    EXPECT_EQ(on.covered_columns(2), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(on.covered_columns(4), (std::vector<int>{2, 7}));
    EXPECT_EQ(on.covered_rows(4), (std::vector<int>{2, 7}));
    canvas zoomed(16, 16, 1.25);
    zoomed.context->setDrawMode(kAliasing);
    zoomed.context->setFillColor(kRedCColor);
    zoomed.context->drawRect(CRect(2, 2, 6, 6), kDrawFilled); // 2.5 … 7.5 rounds to 3 … 8
    EXPECT_EQ(zoomed.covered_columns(5), (std::vector<int>{3, 4, 5, 6, 7}));
}

TEST(draw_context, non_integral_mode_keeps_fractions_and_smooths)
{
    canvas on(16, 16, 1);
    on.context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    on.context->setFillColor(kBlackCColor);
    // The left edge at 2.5 covers half of column 2, and half of 255 rounds to 128.
    on.context->drawRect(CRect(2.5, 2, 6, 6), kDrawFilled);
    EXPECT_EQ(on.alpha(2, 3), 128);
    EXPECT_EQ(on.alpha(3, 3), 255);
    // The circle has its centre at (11, 11) and radius 3. Pixel (8, 8) is cut by the rim, as its
    // inner corner (9, 9) is 2.83 away and its outer one 4.24; pixel (10, 10) lies wholly inside.
    on.context->drawEllipse(CRect(8, 8, 14, 14), kDrawFilled);
    EXPECT_GT(on.alpha(8, 8), 0) << "the rim is smoothed";
    EXPECT_LT(on.alpha(8, 8), 255);
    EXPECT_EQ(on.alpha(10, 10), 255);
}

TEST(draw_context, a_bitmap_draws_at_its_scale_factor_from_an_offset_in_units)
{
    // icon2x.png: 8 × 8 pixels, four 4 × 4 frames: red, green over blue, magenta.
    auto icon = makeOwned<CBitmap>(CResourceDescription("icon2x.png"));
    ASSERT_NE(icon->getPlatformBitmap(), nullptr);
    icon->getPlatformBitmap()->setScaleFactor(2);
    EXPECT_EQ(icon->getWidth(), 4);
    for (double zoom : {1.0, 2.0}) {
        canvas on(16, 16, zoom);
        // The green frame starts 2 units (4 pixels) in.
        icon->draw(on.context, CRect(0, 0, 2, 2), CPoint(2, 0));
        EXPECT_EQ(on.color(0, 0), CColor(0, 255, 0, 255)) << zoom;
        // The last pixel inside the 2 unit rectangle: 1 at zoom 1 and 3 at zoom 2.
        EXPECT_EQ(on.color(int(2 * zoom) - 1, int(2 * zoom) - 1), CColor(0, 255, 0, 255)) << zoom;
        EXPECT_EQ(on.alpha(int(2 * zoom), 0), 0) << "nothing outside the rectangle";
        icon->draw(on.context, CRect(4, 4, 6, 6), CPoint(2, 2));
        EXPECT_EQ(on.color(int(4 * zoom), int(4 * zoom)), CColor(255, 0, 255, 255)) << zoom;
    }
}

TEST(draw_context, text_lays_out_umlauts_with_the_arial_stand_in)
{
    canvas on(300, 40, 1);
    on.context->setFont(kNormalFont);
    on.context->setFontColor(kBlackCColor);
    const char* text = "Hauttöne Verstärken";
    const CCoord width = on.context->getStringWidth(text);
    // A loose range, since the exact width depends on the font version and hinting.
    EXPECT_GT(width, 80);
    EXPECT_LT(width, 160);
    on.context->drawString(text, CRect(0, 0, 300, 40), kLeftText, true);
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        inked += int(on.covered_columns(y).size());
    EXPECT_GT(inked, 100);

    // Pango finds every glyph (the umlauts included) in the face "Arial" resolves to.
    PangoLayout* layout = pango_cairo_create_layout(on.context->getCairo());
    PangoFontDescription* desc = pango_font_description_from_string("Arial 12");
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text, -1);
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
    // Loads the font that Pango really picks; describing it gives the resolved family, whereas
    // desc still says Arial.
    PangoFont* font = pango_context_load_font(pango_layout_get_context(layout), desc);
    ASSERT_NE(font, nullptr);
    PangoFontDescription* loaded = pango_font_describe(font);
    EXPECT_STREQ(pango_font_description_get_family(loaded), "Liberation Sans");
    pango_font_description_free(loaded);
    g_object_unref(font);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

TEST(draw_context, fontconfig_matches_arial_with_liberation_sans)
{
    std::string answer;
    ASSERT_EQ(vexora_test::run_program({"fc-match", "Arial"}, &answer), 0);
    EXPECT_NE(answer.find("Liberation Sans"), std::string::npos) << answer;
}

TEST(draw_context, state_saves_and_clips_nest)
{
    canvas on(20, 20, 1);
    on.context->setFillColor(kRedCColor);
    on.context->saveGlobalState();
    // The clip is set before the translation and stays at 0 to 5. The rectangle moves to 2 to 12,
    // so columns 2, 3 and 4 are left.
    on.context->setClipRect(CRect(0, 0, 5, 20));
    on.context->setFillColor(kBlackCColor);
    {
        // The translation lasts as long as this object, so the inner scope ends it before the
        // state is restored.
        CDrawContext::Transform moved(*on.context, CGraphicsTransform().translate(2, 0));
        on.context->drawRect(CRect(0, 0, 10, 1), kDrawFilled);
    }
    on.context->restoreGlobalState();
    EXPECT_EQ(on.covered_columns(0), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(on.context->getFillColor(), kRedCColor);
    // Drawn on a fresh row, where 10 covered columns prove that both the clip and the offset are
    // gone.
    on.context->drawRect(CRect(0, 1, 10, 2), kDrawFilled);
    EXPECT_EQ(on.covered_columns(1).size(), 10u) << "the clip went with the restore";
}

} // namespace
