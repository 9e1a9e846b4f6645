// The controls with the editor's generated pictures, as the editor builds them: what the window shows is the
// frame of the picture the control's state asks for, pixel for pixel.
#include "vexora/controls/bi_cone.h"
#include "vexora/controls/bitmaps.h"
#include "vexora/controls/buttons.h"

#include "platform/vstgui/kit_harness.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using namespace VSTGUI;
using kit_test::harness;
using kit_test::recorder;

// A picture's pixels (premultiplied) as the kit loaded them from the embedded resources.
struct picture {
    SharedPointer<CBitmap> bitmap;
    SharedPointer<CBitmapPixelAccess> pixels;
    explicit picture(const char* name)
        : bitmap(owned(new CBitmap(CResourceDescription(name)))), pixels(CBitmapPixelAccess::create(bitmap.get()))
    {
        EXPECT_TRUE(pixels) << name << " is not among the resources";
    }
    CColor at(int x, int y) const
    {
        CColor c;
        if (pixels && pixels->setPosition(uint32(x), uint32(y)))
            pixels->getColor(c);
        return c;
    }
};

// `top` (premultiplied) over an opaque `below`.
CColor over(CColor top, CColor below)
{
    auto channel = [&](uint8_t t, uint8_t b) { return uint8_t(t + (b * (255 - top.alpha) + 127) / 255); };
    return CColor(channel(top.red, below.red), channel(top.green, below.green), channel(top.blue, below.blue), 255);
}

bool near(CColor a, CColor b)
{
    return std::abs(a.red - b.red) <= 1 && std::abs(a.green - b.green) <= 1 && std::abs(a.blue - b.blue) <= 1 &&
           a.alpha == b.alpha;
}

// Compares a w × h area of the window at (x, y) with the picture's area at (px, py) laid over what `below` gives
// for each window pixel; returns the first few mismatches as text, empty when all match.
std::string compare(harness& h, int x, int y, int w, int height, const picture& p, int px, int py,
                    const std::function<CColor(int, int)>& below)
{
    std::ostringstream out;
    int misses = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < w; ++i) {
            const CColor want = over(p.at(px + i, py + j), below(x + i, y + j));
            const CColor got = h.pixel(x + i, y + j);
            if (!near(got, want) && ++misses <= 3)
                out << "(" << x + i << ", " << y + j << ") is " << got << ", the picture gives " << want << "; ";
        }
    return out.str();
}

const CColor frame_grey(47, 47, 47, 255);
CColor on_grey(int, int)
{
    return frame_grey;
}

TEST(editor_artwork, a_button_shows_the_released_or_pressed_background_and_the_icon_frame_of_its_state)
{
    recorder listener;
    harness h(60, 40);
    // A toggle as the editor's mask button: "button.png" behind "maske.png" (24 × 24, frames of 12 × 12), whose
    // frame lands centred on the 23 × 22 button at (6, 5, 18, 17).
    auto* button = new ov1::COVButton(CRect(0, 0, 23, 22), &listener, 1, CTextButton::kOnOffStyle, "button.png");
    button->setIcon(ov1::COVBitmap::create("maske.png", 1).get());
    h.frame->addView(button);
    const picture background("button.png"), icon("maske.png");
    ASSERT_NE(background.at(1, 1), background.at(1, 23)) << "the two frames must differ for this test to see them";

    struct step {
        const char* what;
        std::function<void()> act;
        int pressed, column, row;
    };
    const step steps[] = {
        {"at rest", [] {}, 0, 0, 0},
        {"hovered", [&] { h.move(10, 10, 0); }, 0, 1, 0},
        {"pressed", [&] { h.down(10, 10); }, 1, 1, 0},
        {"switched on", [&] { h.up(10, 10); }, 0, 1, 1},
        {"left", [&] { h.move(40, 30, 0); }, 0, 0, 1},
    };
    for (const step& s : steps) {
        s.act();
        const int from = 22 * s.pressed;
        // The background is opaque: above the icon the window shows it as it is; the icon lies over it.
        EXPECT_EQ(compare(h, 0, 0, 23, 5, background, 0, from, on_grey), "") << s.what;
        EXPECT_EQ(compare(h, 6, 5, 12, 12, icon, 12 * s.column, 12 * s.row,
                          [&](int x, int y) { return background.at(x, y + from); }),
                  "")
            << s.what;
    }
}

TEST(editor_artwork, a_section_background_keeps_the_panel_corners_and_tiles_its_edges)
{
    harness h(482, 550);
    auto background = ov1::CCachedNinePartTiledBitmap::create(
        owned(new CNinePartTiledBitmap(CResourceDescription("panel.png"), {3, 3, 3, 3})));
    background->prepare(h.frame.get(), 482, 550);
    auto* section = new CViewContainer(CRect(0, 0, 482, 550));
    section->setBackground(background.get());
    h.frame->addView(section);
    const picture panel("panel.png");
    // Each 3 × 3 corner as it is; the edges and the middle repeat the picture's middle row and column.
    struct area {
        int x, y, px, py;
    };
    for (const area a : {area{0, 0, 0, 0}, area{479, 0, 6, 0}, area{0, 547, 0, 6}, area{479, 547, 6, 6},
                         area{240, 0, 3, 0}, area{0, 270, 0, 3}, area{479, 273, 6, 3}, area{243, 547, 3, 6},
                         area{240, 270, 3, 3}})
        EXPECT_EQ(compare(h, a.x, a.y, 3, 3, panel, a.px, a.py, on_grey), "") << a.x << ", " << a.y;
}

TEST(editor_artwork, the_check_box_and_the_falloff_switch_show_the_frame_of_their_value)
{
    recorder listener;
    harness h(120, 60);
    h.frame->setBackgroundColor(frame_grey);
    auto* box = new CCheckBox(CRect(0, 0, 50, 16), &listener, 1, "x8",
                              owned(new CBitmap(CResourceDescription("checkbox.png"))).get());
    auto* falloff = new CHorizontalSwitch(CRect(0, 30, 63, 49), &listener, 2, 3, 19,
                                          owned(new CBitmap(CResourceDescription("falloff.png"))).get());
    h.frame->addView(box);
    h.frame->addView(falloff);
    const picture boxes("checkbox.png"), switches("falloff.png");

    // Off, then on after a click: frames 0 and 2 of six.
    EXPECT_EQ(compare(h, 0, 0, 16, 16, boxes, 0, 0, on_grey), "");
    h.click(8, 8);
    ASSERT_EQ(box->getValue(), 1.f);
    EXPECT_EQ(compare(h, 0, 0, 16, 16, boxes, 0, 32, on_grey), "");

    // Fall-off positions 0, 0.5 and 1 show frames 0, 1 and 2.
    for (int frame = 0; frame < 3; ++frame) {
        falloff->setValue(frame / 2.f);
        falloff->invalid();
        EXPECT_EQ(compare(h, 0, 30, 63, 19, switches, 0, 19 * frame, on_grey), "") << frame;
    }
}

TEST(editor_artwork, the_cone_picture_shows_each_colour_where_the_cone_control_places_it)
{
    harness h(440, 338);
    auto* cone = new ov1::CBiCone(CRect(0, 0, 440, 338), nullptr);
    cone->setBackground(owned(new CBitmap(CResourceDescription("cone.png"))).get());
    h.frame->addView(cone);
    // Colours on the cone's surface (chroma at its limit) facing the viewer, hues 90° to 270°: light ones on the
    // upper cone, dark ones on the lower; the back of the upper cone is hidden behind its front.
    const CColor colours[] = {{128, 255, 128, 255}, {128, 255, 255, 255}, {128, 128, 255, 255},
                              {0, 128, 0, 255},     {0, 128, 128, 255},   {0, 0, 128, 255}};
    for (const CColor& c : colours) {
        const CPoint at = cone->project(c.red, c.green, c.blue).at;
        const CColor shown = h.pixel(int(at.x), int(at.y));
        EXPECT_NEAR(shown.red, c.red, 16) << c << " at " << at.x << ", " << at.y << " shows " << shown;
        EXPECT_NEAR(shown.green, c.green, 16) << c;
        EXPECT_NEAR(shown.blue, c.blue, 16) << c;
    }
}

} // namespace
