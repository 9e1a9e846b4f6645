/*
 * Checks the three linked sliders for hue, chroma and luminance that together edit one colour.
 * Each slider carries the whole colour plus a held value for its own component, and reads its
 * siblings' held values when it moves. The tests set a slider's value and then call
 * valueChanged(), which rebuilds the colour from the new component and the two held ones. Where
 * chroma and luminance do not fit in the cone together, the moved slider wins and the other
 * component gives way. Other tests cover copying between rows, the view refresh and the coloured
 * strips.
 */
#include "vexora/controls/hcl_sliders.h"

#include "framework/view.h"
#include "slider_fixture.h"

#include <bit>
#include <cmath>

namespace {

using namespace controls_test;
using kit_test::harness;
using kit_test::recorder;
using ov1::CChromaSlider;
using ov1::CHueSlider;
using ov1::CLumaSlider;
using ov1::HCLHelper;
constexpr double pi = 3.141592653589793;

// One colour row as the editor builds it: siblings linked, the colour pushed in, the held values filled.
struct row {
    // The frame owns the sliders once they are added; these pointers and the sibling links do not
    // keep them alive.
    CHueSlider* hue;
    CChromaSlider* chroma;
    CLumaSlider* luma;

    row(CFrame& frame, IControlListener* listener, CCoord top)
        : hue(new CHueSlider(slider_rect(top), listener, 1, 0, 100, nullptr)),
          chroma(new CChromaSlider(slider_rect(top + 30), listener, 2, 0, 100, nullptr)),
          luma(new CLumaSlider(slider_rect(top + 60), listener, 3, 0, 100, nullptr))
    {
        // Each slider needs both of the others, since it has to find their held values when it
        // builds a colour.
        hue->siblingA = chroma, hue->siblingB = luma;
        chroma->siblingA = hue, chroma->siblingB = luma;
        luma->siblingA = hue, luma->siblingB = chroma;
        frame.addView(hue);
        frame.addView(chroma);
        frame.addView(luma);
    }
    void set_color(double r, double g, double b)
    {
        for (ov1::CHCLSliderBase* s : {static_cast<ov1::CHCLSliderBase*>(hue), static_cast<ov1::CHCLSliderBase*>(chroma),
                                       static_cast<ov1::CHCLSliderBase*>(luma)}) {
            // The colour is written to all three sliders, because each works from its own copy.
            s->red = r, s->green = g, s->blue = b;
            HCLHelper::rgb_to_hcl(r, g, b, s->hue, s->chroma, s->luminance);
        }
        // The held values are in the component's units, radians or percent, while the slider
        // values below are shares of the range. Mixing the two up would give a wrong colour
        // without any error.
        hue->savedValue = hue->hue;
        chroma->savedValue = chroma->chroma;
        luma->savedValue = luma->luminance;
        hue->setValue(float(hue->hue / (2 * pi)));
        chroma->setValue(float(chroma->chroma / 100));
        luma->setValue(float(luma->luminance / 100));
    }
};

TEST(hcl_sliders, a_chroma_that_does_not_fit_moves_the_luminance_towards_the_middle)
{
    harness h(200, 100);
    row r(*h.frame, nullptr, 0);
    struct case_ {
        double luminance, chroma, expected_luminance;
    };
    // A chroma c fits when the luminance is no more than 50 - c / 2 away from 50. For 40 that
    // allows 30 to 70 + 10 = 80, so 90 drops to 80; for 60 the lower end is 30, so 10 rises to 30.
    // A chroma of 30 fits at 50 and moves nothing.
    for (const case_ c : {case_{80, 100, 50}, case_{90, 40, 80}, case_{10, 60, 30}, case_{50, 30, 50}}) {
        r.set_color(255, 0, 0);
        r.luma->savedValue = c.luminance;
        r.chroma->setValue(float(c.chroma / 100));
        r.chroma->valueChanged();
        EXPECT_NEAR(r.chroma->luminance, c.expected_luminance, 0.3) << c.luminance << " " << c.chroma;
        EXPECT_NEAR(r.chroma->chroma, c.chroma, 0.3);
    }
}

TEST(hcl_sliders, the_luma_slider_cuts_the_held_chroma_and_gives_it_back)
{
    harness h(200, 100);
    row r(*h.frame, nullptr, 0);
    r.set_color(255, 0, 0);
    r.chroma->savedValue = 60;
    r.luma->setValue(0.95f);
    r.luma->valueChanged();
    // At luminance 95 the cone leaves 2 × (100 - 95) = 10. The channels become 256, capped at 255,
    // and 230.4, which reads back as a chroma of about 9.65, hence the wide tolerance.
    EXPECT_NEAR(r.luma->chroma, 10, 0.5) << "cut to 10 %, then 256 per 100 % capped at 255";
    EXPECT_DOUBLE_EQ(r.chroma->savedValue, 60) << "the chroma slider's held value is its own";
    r.luma->setValue(0.5f);
    r.luma->valueChanged();
    // The full 60 returns because the cut was applied to the colour being built and not to the
    // held value.
    EXPECT_NEAR(r.luma->chroma, 60, 0.3);
    EXPECT_NEAR(r.luma->hue, 2 * pi, 1e-3) << "red keeps its hue";
}

// Retagging forgets the held values; the next drag builds its colour from the colour itself, never from −1.
TEST(hcl_sliders, without_held_values_a_slider_keeps_the_colours_other_components)
{
    harness h(200, 100);
    row r(*h.frame, nullptr, 0);
    r.set_color(200, 100, 50);
    double hue, chroma, luminance;
    HCLHelper::rgb_to_hcl(200, 100, 50, hue, chroma, luminance);
    for (ov1::CHCLSliderBase* s : {static_cast<ov1::CHCLSliderBase*>(r.hue), static_cast<ov1::CHCLSliderBase*>(r.chroma),
                                   static_cast<ov1::CHCLSliderBase*>(r.luma)})
        s->setTag(99);
    EXPECT_EQ(r.hue->savedValue, -1.0);
    EXPECT_EQ(r.hue->hue, 0.0);

    // One percent more is a small move that keeps the chroma of 58.8 inside the cone, so any
    // change in the other components would come from the missing held values.
    r.luma->setValue(float((luminance + 1) / 100));
    r.luma->valueChanged();
    EXPECT_NEAR(r.luma->hue, hue, 0.01) << "not a wrapped −1 rad";
    EXPECT_NEAR(r.luma->chroma, chroma, 0.5) << "not grey";

    r.chroma->setValue(float((chroma + 1) / 100));
    r.chroma->valueChanged();
    EXPECT_NEAR(r.chroma->hue, hue, 0.01);
    EXPECT_NEAR(r.chroma->luminance, luminance, 0.5) << "not black";

    // Typed values out of range count as the range's ends.
    r.hue->savedValue = 100;
    r.luma->savedValue = 250;
    // With chroma 0 the result depends on luminance alone. The held 250 counts as 100, which gives
    // white.
    r.chroma->setValue(0.f);
    r.chroma->valueChanged();
    EXPECT_DOUBLE_EQ(r.chroma->red, 255) << "luminance 100: white";
    // A held NaN must not reach the channels, since the colour is passed on from there.
    r.chroma->savedValue = std::nan("");
    r.luma->setValue(0.5f);
    r.luma->valueChanged();
    EXPECT_TRUE(std::isfinite(r.luma->red));
}

// Stands in for the editor's view and counts refresh requests. It is passed as the listener of the
// sliders, which is how the hue slider reaches it.
struct refresh_counter : ov1::cview_v1 {
    refresh_counter() : cview_v1(std::weak_ptr<ov1::icomponent_v1>()) {}
    void refresh_parameters(bool from_host) override
    {
        ++refreshes;
        EXPECT_FALSE(from_host);
    }
    int refreshes = 0;
};

TEST(hcl_sliders, the_hue_slider_keeps_grey_grey_and_has_the_view_refresh)
{
    harness h(200, 100);
    refresh_counter view;
    row r(*h.frame, &view, 0);
    // The maximum is two float steps below 1, so the slider's top end stays short of a full turn.
    EXPECT_EQ(r.hue->getMax(), std::bit_cast<float>(0x3F7FFFFEu));
    r.set_color(128, 128, 128);
    r.hue->setValue(0.3f);
    r.hue->valueChanged();
    EXPECT_DOUBLE_EQ(r.hue->red, r.hue->green);
    EXPECT_DOUBLE_EQ(r.hue->green, r.hue->blue);
    // With a grey, the new hue leaves red, green and blue unchanged, so the view is asked to
    // refresh. The coloured case below moves the channels and adds no request.
    EXPECT_EQ(view.refreshes, 1);

    r.set_color(255, 0, 0);
    r.hue->setValue(1.f / 3);
    r.hue->valueChanged();
    EXPECT_NEAR(r.hue->green, 255, 0.01) << "a third of a turn is green";
    EXPECT_EQ(view.refreshes, 1);
}

TEST(hcl_sliders, a_right_click_copies_the_other_rows_component_and_presses_hold_it)
{
    harness h(200, 200);
    recorder listener;
    row source(*h.frame, &listener, 0);
    row target(*h.frame, &listener, 100);
    // The link is set in both directions, so either row can copy from the other.
    source.hue->partner = target.hue, target.hue->partner = source.hue;
    source.set_color(0, 255, 0);
    target.set_color(255, 0, 0);
    listener.take();
    // The second row starts at y 100, so its hue slider's track spans 105 to 121 and this press
    // lands in it.
    h.click(90, 113, kRButton);
    EXPECT_FLOAT_EQ(target.hue->getValue(), source.hue->getValue());
    EXPECT_NEAR(target.hue->green, 255, 0.01);
    // std::to_string prints six decimals, so eight characters hold the whole text "0.333333".
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "value " + std::to_string(source.hue->getValue()).substr(0, 8), "end"}));
    // The held value must follow the copied one; otherwise the next drag of a sibling would bring
    // the old hue back.
    EXPECT_NEAR(target.hue->savedValue, target.hue->hue, 1e-12) << "the press holds the new hue";
}

TEST(hcl_sliders, strips_show_the_components_along_the_top_of_the_track)
{
    harness h(200, 100);
    row r(*h.frame, nullptr, 0);
    r.set_color(255, 0, 0);
    // Track (8, 5, 102, 21): the strip is rows 5 and 6.
    EXPECT_EQ(h.pixel(8, 5), CColor(255, 0, 0, 255)) << "hue 0";
    EXPECT_EQ(h.pixel(8, 6), CColor(255, 0, 0, 255));
    EXPECT_EQ(h.pixel(8, 7), CColor(0, 0, 0, 255)) << "the track below";
    // Column 31 of 94: a third of a turn minus a little, near green.
    const CColor third = h.pixel(8 + 31, 5);
    EXPECT_GT(third.green, 240);
    EXPECT_EQ(h.pixel(8, 35), CColor(128, 128, 128, 255)) << "chroma 0 at luminance 50";
    // Column 47 of 94 is chroma 50. At luminance 50 the channels are 75 and 25 percent, which is
    // 192 and 64.
    EXPECT_EQ(h.pixel(8 + 47, 35), CColor(192, 64, 64, 255)) << "chroma 50 at the hue slider's hue";
    EXPECT_EQ(h.pixel(8, 65), CColor(0, 0, 0, 255)) << "luminance 0";
}

} // namespace
