/*
 * Checks the cone control in two ways: by calling its geometry and setters directly, and by
 * putting it in a window and reading pixels. The geometry part converts RGB to hue, chroma and
 * luminance and compares the projected points with those of the standalone projection. The setter
 * part watches the dirty flag and the recorded edit events. The drawn part uses a fixture that
 * fills in a point's source and target colours, then clicks and probes near the places where the
 * projection puts them.
 */
#include "vexora/controls/bi_cone.h"

#include "vexora/controls/hcl_helper.h"

#include "ov/cone_projection.h"
#include "platform/vstgui/kit_harness.h"

#include <cmath>
#include <limits>

namespace {

using namespace VSTGUI;
using kit_test::harness;
using kit_test::recorder;
using ov1::CBiCone;

// The standalone program draws its cone picture from its own projection; the editor's markers must land on it.
TEST(bi_cone, the_projection_agrees_with_the_cone_pictures)
{
    CBiCone cone(CRect(0, 0, 440, 338), nullptr);
    const double colours[][3] = {{255, 0, 0},  {0, 255, 0},   {0, 0, 255},    {128, 128, 128}, {0, 0, 0},
                                 {255, 255, 255}, {200, 100, 50}, {10, 240, 130}, {90, 20, 200}};
    for (const auto& c : colours) {
        // The standalone projection takes whole thousandths of a degree and of a percent, so the
        // helper's radians are divided by the size of a thousandth of a degree. Rounding to those
        // integers is why the positions are compared to 0.01 and not exactly.
        double h, ch, l;
        ov1::HCLHelper::rgb_to_hcl(c[0], c[1], c[2], h, ch, l);
        const ov::cone_position theirs =
            ov::cone_projection(int(std::lround(h / 1.7453292519943296e-05)), int(std::lround(ch * 1000)),
                                int(std::lround(l * 1000)));
        const CBiCone::projection ours = cone.project(c[0], c[1], c[2]);
        EXPECT_NEAR(ours.at.x, theirs.x, 0.01) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_NEAR(ours.at.y, theirs.y, 0.01);
        EXPECT_NEAR(ours.foot.y, theirs.y0, 0.01);
    }
    // Grey lies on the axis; pure red (hue 2π) where hue 0 would.
    EXPECT_DOUBLE_EQ(cone.project(77, 77, 77).at.x, 220);
    EXPECT_NEAR(cone.project(255, 0, 0).at.x, 220, 1e-9);
    // Luminance 50 sits at y 172, and full chroma at this hue shifts the point 41 units up from
    // there.
    EXPECT_NEAR(cone.project(255, 0, 0).at.y, 172 - 41, 1e-9);
    // The chroma limit shrinks to nothing at black and white.
    EXPECT_EQ(cone.chroma_limit(0).getWidth(), 0);
    EXPECT_EQ(cone.chroma_limit(100).getWidth(), 0);
    // The limit is widest at the middle luminance. A NaN luminance has to give an empty rectangle,
    // since a NaN width would spoil the later drawing arithmetic.
    EXPECT_DOUBLE_EQ(cone.chroma_limit(50).getWidth(), 430);
    EXPECT_DOUBLE_EQ(cone.chroma_limit(std::nan("")).getWidth(), 0);
}

TEST(bi_cone, setters_store_only_changes_and_ignore_other_indices)
{
    recorder listener;
    CBiCone cone(CRect(0, 0, 440, 338), &listener);
    cone.setDirty(false);
    // The tests take indices 0 to 5 as the points. Both 6 and the negative ones must be dropped
    // before they reach the colour arrays, and a dropped call must not ask for a redraw.
    cone.setSourceColor(6, 1, 2, 3);
    cone.setTargetColor(-2, 1, 2, 3);
    cone.setPointVisible(6, true);
    cone.setPointEnabled(-1, true);
    cone.setPointMasked(6, true);
    EXPECT_FALSE(cone.isDirty());
    cone.setSourceColor(2, 0, 0, 0);
    EXPECT_FALSE(cone.isDirty()) << "the stored values";
    cone.setSourceColor(2, 0, 0, 0.5);
    EXPECT_TRUE(cone.isDirty());
    EXPECT_EQ(cone.sourceBlue[2], 0.5);
    cone.setDirty(false);
    cone.setTargetColor(2, std::nan(""), 0, 0);
    EXPECT_TRUE(cone.isDirty());
    cone.setDirty(false);
    // The same call again marks the control dirty again, because a stored NaN compares unequal to
    // itself. The cost is one needless redraw, not a lost change.
    cone.setTargetColor(2, std::nan(""), 0, 0);
    EXPECT_TRUE(cone.isDirty()) << "NaN never equals";

    cone.setSelectedPoint(3);
    cone.setSelectedPoint(3);
    // An index out of range clears the selection here instead of being ignored as in the colour
    // setters. That gives two edits in the record: 3 is selected, the repeated 3 is silent, and 7
    // turns into -1. The reported value stays 0, so a listener has to read selectedPoint itself.
    cone.setSelectedPoint(7);
    EXPECT_EQ(cone.selectedPoint, -1);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "value 0", "end", "begin", "value 0", "end"}));

    cone.setSelectedRadius(0.25);
    // The copy comes with a reference that belongs to the caller, hence the forget() at the end.
    // Its NaN shows that the colour arrays are copied as they are.
    auto* copy = static_cast<CBiCone*>(cone.newCopy());
    EXPECT_EQ(copy->selectedRadius, 0.25);
    EXPECT_TRUE(std::isnan(copy->targetRed[2]));
    copy->forget();
}

// The recorder is declared before the harness and so is destroyed after it, which keeps the
// listener alive while the frame closes. Once added, the cone belongs to the frame and must not be
// deleted here.
struct cone_fixture {
    recorder listener;
    harness h{440, 338};
    CBiCone* cone = new CBiCone(CRect(0, 0, 440, 338), &listener);
    cone_fixture()
    {
        h.frame->setBackgroundColor(CColor(30, 30, 30, 255));
        h.frame->addView(cone);
    }
    // The target colour decides where the marker lies and the source colour fills it. A point must
    // be made visible before anything of it is drawn.
    void point(int i, CColor source, CColor target)
    {
        cone->setSourceColor(i, source.red, source.green, source.blue);
        cone->setTargetColor(i, target.red, target.green, target.blue);
        cone->setPointVisible(i, true);
        cone->setPointEnabled(i, true);
    }
};

TEST(bi_cone, the_first_marker_under_a_press_is_picked_and_only_changes_report)
{
    cone_fixture f;
    // Points 1 and 4 share a target: their markers overlap at (220, 172 − 41) for red... use grey 50 %: (220, 172).
    f.point(1, CColor(255, 0, 0, 255), CColor(128, 128, 128, 255));
    f.point(4, CColor(0, 255, 0, 255), CColor(128, 128, 128, 255));
    f.cone->setSelectedPoint(4);
    // Selecting in code reports an edit too, so the record is emptied before the clicks are
    // counted.
    f.listener.take();
    // Drawing and hit testing use different orders: point 4 is painted over point 1 because it is
    // selected, yet the click below finds point 1 because the search goes by index.
    const CColor marker = f.h.pixel(220, 171);
    EXPECT_EQ(marker, CColor(0, 255, 0, 255)) << "the selected one lies on top";
    f.h.click(221, 172);
    EXPECT_EQ(f.cone->selectedPoint, 1) << "the lower index wins the click";
    EXPECT_EQ(f.listener.take(), (std::vector<std::string>{"begin", "value 0", "end"}));
    f.h.click(221, 172);
    EXPECT_TRUE(f.listener.take().empty()) << "a click on the selected marker";
    f.h.click(30, 30);
    EXPECT_EQ(f.cone->selectedPoint, -1);
    // Dropping the selection is one edit of three entries: begin, value and end.
    EXPECT_EQ(f.listener.take().size(), 3u);
    f.h.click(30, 30);
    EXPECT_TRUE(f.listener.take().empty()) << "empty ground with nothing selected";
    f.h.click(221, 172, kRButton);
    EXPECT_EQ(f.cone->selectedPoint, -1) << "only the left button picks";
}

TEST(bi_cone, markers_and_the_selected_points_construction_are_drawn_where_the_colours_lie)
{
    cone_fixture f;
    // Source white (its square above the axis), target grey 50 % on the axis in the middle.
    f.point(2, CColor(255, 255, 255, 255), CColor(128, 128, 128, 255));
    // Grey 128 has luminance 256 × 100 / 510 = 50.196. White lies at y 7 and luminance 50 at y
    // 172, so one percent is 3.3 units and the marker's centre is 172 - 0.196 × 3.3 = 171.35.
    f.cone->setPointEnabled(2, false);
    // The marker's centre P = (220, 171.35); its fill shows the source colour off the cross's diagonals.
    EXPECT_EQ(f.h.pixel(224, 171), CColor(255, 255, 255, 255));
    EXPECT_EQ(f.h.pixel(220, 174), CColor(255, 255, 255, 255));
    const CColor cross = f.h.pixel(220, 171);
    EXPECT_GT(cross.red, 200) << "a red cross over a disabled point";
    EXPECT_LT(cross.green, 120);
    EXPECT_EQ(f.h.pixel(214, 7), CColor(30, 30, 30, 255)) << "no construction without selection";

    // Selected: the source's squares S ± 6 and S ± 5 around S = (220, 7), the line S → D down the axis.
    f.cone->setSelectedPoint(2);
    f.cone->setPointEnabled(2, true);
    // x 214 is the left edge of the outer square (220 - 6), and x 225 below is the right edge of
    // the inner one (220 + 5).
    EXPECT_GT(f.h.pixel(214, 7).red, 100);
    EXPECT_GT(f.h.pixel(225, 7).red, 100);
    EXPECT_GT(f.h.pixel(220, 90).red, 100) << "the line from source to target";
    EXPECT_EQ(f.h.pixel(224, 171), CColor(255, 255, 255, 255));
    // Hidden: neither marker nor construction, but the selection stays.
    f.cone->setPointVisible(2, false);
    EXPECT_EQ(f.h.pixel(224, 171), CColor(30, 30, 30, 255));
    EXPECT_EQ(f.h.pixel(214, 7), CColor(30, 30, 30, 255));
    EXPECT_EQ(f.h.pixel(220, 90), CColor(30, 30, 30, 255));
    EXPECT_EQ(f.cone->selectedPoint, 2);
}

} // namespace
