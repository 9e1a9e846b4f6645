/*
 * Checks a single colour point of the cone editor, the marker that shows its source, and the
 * automatic radius between points. The first tests build items without an editor; the later ones
 * put one point into a cone_editor, send mouse events through its scene and compare the resulting
 * colours, read back as hue, chroma and luminance in thousandths. Placing a point and making its
 * marker wait for the event loop, so settle() has to run before a test uses either. One scene unit
 * is one pixel, which lets positions serve as pixel coordinates.
 */
#include "ov/hcl_lut_cone_item.h"

#include "ov/hcl_to_rgb.h"

#include "hcl_lut_cone_test_support.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

TEST(hcl_lut_cone_item, a_new_point_takes_its_8_bit_colour_to_itself)
{
    ov::hcl_lut_cone_item p(nullptr, 255, 128, 0);
    // Each 8-bit channel is widened by 257: 128 becomes 32896 and 255 becomes exactly 65535. The
    // pixel lists blue first, so the red 255 turns up third.
    const ov::pixel_argb16 expected{0, 32896, 65535, 0};
    EXPECT_EQ(p.source, expected);
    EXPECT_EQ(p.target, expected);
    EXPECT_EQ(p.original_source, expected);
    EXPECT_EQ(p.radius, 21845);
    EXPECT_EQ(p.falloff, ov::falloff_type::linear);
    EXPECT_FALSE(p.show_influence || p.disabled || p.dragging || p.auto_radius);
    EXPECT_EQ(p.marker, nullptr);
    EXPECT_FALSE(p.on_selected);
    // 39 is 1 + 2 + 4 + 32 in Qt's item flags: movable, selectable, focusable and ignoring the
    // view's transformations.
    EXPECT_EQ(int(p.flags()), 39);
    EXPECT_EQ(p.rect(), QRectF(-5, -5, 10, 10));
    EXPECT_EQ(p.parentItem(), nullptr);
}

TEST(hcl_lut_cone_item, the_marker_sits_at_the_source_and_goes_with_its_point)
{
    QGraphicsScene scene;
    auto* point = new ov::hcl_lut_cone_item(nullptr, 255, 0, 0);
    scene.addItem(point);
    // Storing the marker in the point ties the two together: deleting the point below must also
    // take the marker out of the scene, although it was added there separately.
    point->marker = new ov::hcl_lut_cone_item_original_point(point);
    scene.addItem(point->marker);
    // Pure red has 50 % luminance, which on the axis would be row 337 − 165 = 172. Full chroma at
    // hue 0 lifts it 41 rows to 131 and leaves x on the axis at 220.
    EXPECT_EQ(point->marker->pos(), QPointF(220, 131));
    EXPECT_EQ(point->marker->boundingRect(), QRectF(-10, -10, 20, 20));
    EXPECT_EQ(int(point->marker->flags()), 39);
    EXPECT_EQ(scene.items().size(), 2);
    delete point;
    EXPECT_TRUE(scene.items().isEmpty());

    // The marker's height is the plane position truncated, less the colour's own height above the plane: at
    // luminance 30000 that is exactly 66, which y0 − y would give as 65.99998 and so one row too high.
    struct place {
        // Black and white give the axis: x 220, from row 337 up to row 7, so 1 % of luminance is
        // 3.3 rows. The three colours at 30 % would be in row 238 on the axis; their hue and
        // chroma move them 18 rows down and to either side.
        int r, g, b;
        QPointF expected;
    } places[] = {{0, 0, 0, {220, 337}}, {255, 255, 255, {220, 7}}, {0, 44, 153, {132, 256}},
                  {0, 153, 44, {307, 256}}, {0, 153, 50, {303, 256}}};
    for (const place& p : places) {
        ov::hcl_lut_cone_item item(nullptr, p.r, p.g, p.b);
        const ov::hcl_lut_cone_item_original_point marker(&item);
        EXPECT_EQ(marker.pos(), p.expected) << p.r << " " << p.g << " " << p.b;
    }
}

TEST(hcl_lut_cone_item, automatic_radius_reaches_the_nearest_other_source)
{
    auto make = [](int r, int g, int b) { return std::make_shared<ov::hcl_lut_cone_item>(nullptr, r, g, b); };
    std::vector<std::shared_ptr<ov::hcl_lut_cone_item>> points{make(0, 0, 0)};
    // Without another point there is no distance to measure, so the result is the third argument,
    // which is INT_MIN when the caller leaves it out.
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), INT_MIN) << "a lone point";
    EXPECT_EQ(ov::automatic_radius(points, *points[0], 262144), 262144);

    points.push_back(make(3, 4, 0));      // 771, 1028, 0 in 16 bits: distance 1285
    points.push_back(make(255, 255, 255));
    points.back()->disabled = true;       // disabled points count as well
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), 1285);
    EXPECT_EQ(ov::automatic_radius(points, *points[1]), 1285);
    // The distance is about 112473.84 and is truncated. Its squares add up to some 12.65 billion,
    // more than 32 bits hold, so the sum needs a wider type.
    EXPECT_EQ(ov::automatic_radius(points, *points[2]), 112473); // white to (771, 1028, 0)

    // Squared distances of 1 or less give 1.
    points[1]->source = points[0]->source;
    // Coinciding sources are 0 apart, yet the radius does not fall below 1.
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), 1);
    points[1]->source.r = 1;
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), 1);
    points[1]->source.r = 2;
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), 2);
}

namespace {

using vexora_test::cone_editor;
using vexora_test::hcl_of;

// Hue is in thousandths of a degree, chroma and luminance in thousandths of a percent. The
// conversion fills only r, g and b, so the braces are needed to make the fourth channel 0;
// otherwise whole pixels could not be compared.
ov::pixel_argb16 from_hcl(int h, int c, int l)
{
    ov::pixel_argb16 colour{};
    ov::hcl_to_rgb16(h, c, l, colour.r, colour.g, colour.b);
    return colour;
}

// An editor holding one point, source and target as given, placed by a paint.
ov::hcl_lut_cone_item& lone_point(cone_editor& e, ov::pixel_argb16 source, ov::pixel_argb16 target)
{
    // The editor starts with three points; they have to go so that points[0] is the new one. A
    // reference returned by an earlier call must not be used after this, as the list was what kept
    // that point alive.
    e.editor.cone_model->clear_points();
    // The constructor takes 8-bit channels, so the point is made black and then given its 16-bit
    // colours directly.
    auto p = std::make_shared<ov::hcl_lut_cone_item>(e.editor.cone_model, 0, 0, 0);
    p->source = p->original_source = source;
    p->target = target;
    // Added silently, so the change count holds nothing but what the test's own drag reports.
    e.editor.add(p, true);
    e.settle();
    return *p;
}

QImage render(ov::hcl_lut_cone& editor)
{
    QImage image(440, 338, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before anything is painted over it.
    image.fill(Qt::black);
    QPainter painter(&image);
    editor.scene->render(&painter, QRectF(0, 0, 440, 338), QRectF(0, 0, 440, 338));
    return image;
}

} // namespace

TEST(hcl_lut_cone_item, drag_steps_by_modifier)
{
    // Red at 20 % chroma (delta 13107 gives exactly 20000) and a colour off whole degrees and percent.
    const ov::pixel_argb16 red20{26214, 26214, 39321, 0};
    const ov::pixel_argb16 odd = from_hcl(33333, 45600, 50000);
    const auto odd_hcl = hcl_of(odd);
    struct row {
        const char* name;
        ov::pixel_argb16 colour;
        Qt::KeyboardModifiers modifiers;
        double dy;
        int hue, chroma; // expected, −1: the colour's own
        int luminance_step;
    };
    // Hue 0 lies upwards from the axis, so a drag down with Ctrl takes red20 towards it: 10.9375
    // pixels use up its 20 % chroma, and twice that comes out at 20 % on the far side, at 180
    // degrees. Snapping cuts rather than rounds: 45600 becomes 45000, not 46000.
    const row rows[] = {
        {"up brightens by 222.5 a pixel", red20, Qt::NoModifier, -10, 0, 20000, 2225},
        {"shift is ten times finer", red20, Qt::ShiftModifier, -10, 0, 20000, 222},
        {"a plain drag snaps to whole degrees and percent", odd, Qt::NoModifier, 4, 33000, 45000, -890},
        {"ctrl onto the axis", red20, Qt::ControlModifier, 10.9375, 0, 0, 0},
        {"ctrl across the axis turns the hue half round", red20, Qt::ControlModifier, 21.875, 180000, 20000, 0},
        {"alt changes nothing", odd, Qt::AltModifier, -30, -1, -1, 0},
    };
    cone_editor e;
    for (const row& r : rows) {
        e.changes = 0;
        ov::hcl_lut_cone_item& p = lone_point(e, r.colour, r.colour);
        const auto before = hcl_of(p.target);
        int selected = 0;
        p.on_selected = [&] { ++selected; };
        e.modifiers = r.modifiers;
        vexora_test::drag(e.editor, p.pos(), {QPointF(0, r.dy)});
        const auto after = hcl_of(p.target);
        EXPECT_NEAR(after[0], r.hue < 0 ? before[0] : r.hue, 20) << r.name;
        EXPECT_NEAR(after[1], r.chroma < 0 ? before[1] : r.chroma, 20) << r.name;
        EXPECT_NEAR(after[2], before[2] + r.luminance_step, 20) << r.name;
        EXPECT_EQ(p.source, r.colour) << r.name;
        EXPECT_EQ(e.changes, 2) << r.name << ": the step and the release";
        EXPECT_EQ(selected, 2) << r.name;
        EXPECT_FALSE(p.dragging);
        EXPECT_TRUE(p.isSelected());
        // The pixel stays identical bit for bit, while the editor's hue still shows this point's,
        // in degrees instead of thousandths.
        if (r.modifiers == Qt::AltModifier) {
            EXPECT_EQ(p.target, r.colour);
            EXPECT_EQ(e.editor.target_hue, float(odd_hcl[0] / 1000));
        }
    }
}

TEST(hcl_lut_cone_item, the_marker_drags_the_source_and_gives_a_press_on_the_disc_to_the_point)
{
    cone_editor e;
    const ov::pixel_argb16 odd = from_hcl(33333, 45600, 30000);
    // The light target puts the disc far above the darker source's marker, so a press at the
    // marker cannot land on the disc.
    ov::hcl_lut_cone_item& p = lone_point(e, odd, {204 * 257, 204 * 257, 204 * 257, 0});
    p.setSelected(true);
    e.settle();
    ASSERT_NE(p.marker, nullptr);
    const QPointF marker_at = p.marker->pos();

    // A luminance drag on the marker keeps the source's own hue and chroma and keeps the point selected.
    vexora_test::drag(e.editor, marker_at, {QPointF(0, -2), QPointF(0, -2)});
    // The two steps are relative and add up to 4 pixels, hence 4 × 222.5 = 890. A plain drag of
    // the point would cut the hue to 33000, which the tolerance of 40 does not let pass.
    const auto moved = hcl_of(p.source);
    EXPECT_NEAR(moved[0], 33333, 40);
    EXPECT_NEAR(moved[1], 45600, 20);
    EXPECT_NEAR(moved[2], 30000 + 890, 20);
    EXPECT_EQ(p.target, (ov::pixel_argb16{204 * 257, 204 * 257, 204 * 257, 0}));
    EXPECT_EQ(p.original_source, odd);
    EXPECT_TRUE(p.isSelected());
    EXPECT_EQ(e.changes, 2) << "each step, not the release";
    EXPECT_EQ(e.editor.source_luminance_edit->text(), QString::number(moved[2] / 1000));

    // Where the disc lies over the marker, the point takes the press.
    lone_point(e, odd, odd);
    // The call above replaced the point, so it is fetched again and p is no longer used. Equal
    // source and target put disc and marker in the same place.
    ov::hcl_lut_cone_item& q = *e.editor.cone_model->points[0];
    q.setSelected(true);
    e.settle();
    ASSERT_NE(q.marker, nullptr);
    vexora_test::send_scene_mouse(e.editor, QEvent::GraphicsSceneMousePress, q.pos(), q.pos(), q.pos(),
                                  Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(q.dragging);
    EXPECT_EQ(e.editor.scene->mouseGrabberItem(), &q);
    // The release ends the drag, so the point does not still hold the mouse when the editor is
    // destroyed.
    vexora_test::send_scene_mouse(e.editor, QEvent::GraphicsSceneMouseRelease, q.pos(), q.pos(), q.pos(),
                                  Qt::LeftButton, Qt::NoButton);
}

TEST(hcl_lut_cone_item, a_marker_lives_while_its_point_or_itself_is_selected)
{
    // Under the address sanitizer: markers are made and deleted outside paints and the items' handlers.
    cone_editor e;
    ov::hcl_lut_cone_item& p = lone_point(e, {51 * 257, 51 * 257, 51 * 257, 0}, {204 * 257, 204 * 257, 204 * 257, 0});
    EXPECT_EQ(p.marker, nullptr);
    p.setSelected(true);
    EXPECT_EQ(p.marker, nullptr) << "made once the selection settled";
    e.settle();
    ASSERT_NE(p.marker, nullptr);
    EXPECT_EQ(p.marker->scene(), e.editor.scene);
    EXPECT_EQ(p.marker->pos(), QPointF(220, 271));

    // A click on the marker leaves the marker alone selected, and it stays.
    const QPointF m = p.marker->pos();
    // An empty list of steps makes the drag a plain click: press and release in one place.
    vexora_test::drag(e.editor, m, {});
    e.settle();
    ASSERT_NE(p.marker, nullptr);
    EXPECT_TRUE(p.marker->isSelected());

    // A click on empty space deselects both: the marker goes.
    vexora_test::drag(e.editor, QPointF(5, 5), {});
    e.settle();
    EXPECT_EQ(p.marker, nullptr);
    // The cone model and the point are left; a marker that was only unlinked from its point would
    // make it 3.
    EXPECT_EQ(e.editor.scene->items().size(), 2);

    // Repeated selection changes within one pass of the event loop leave one marker.
    for (int i = 0; i < 3; ++i) {
        p.setSelected(true);
        p.setSelected(false);
        p.setSelected(true);
    }
    e.settle();
    EXPECT_EQ(e.editor.scene->items().size(), 3);
}

TEST(hcl_lut_cone_item, the_disc_and_the_marker_as_drawn)
{
    cone_editor e;
    // Target grey 204 lies at (220, 73), the source grey 51 at (220, 271): both on whole pixels.
    ov::hcl_lut_cone_item& p = lone_point(e, {51 * 257, 51 * 257, 51 * 257, 0}, {204 * 257, 204 * 257, 204 * 257, 0});
    // Grey 204 is 80 % luminance: 337 − 0.8 × 330 = 73.
    EXPECT_EQ(p.pos(), QPointF(220, 73));
    EXPECT_EQ(p.boundingRect(), QRectF(-10, -10, 20, 20));
    auto grey = [](QColor c) { return std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20; };

    QImage shot = render(e.editor);
    EXPECT_EQ(shot.pixelColor(218, 73), QColor(51, 51, 51)) << "filled with the source colour";
    EXPECT_TRUE(grey(shot.pixelColor(215, 73)));
    EXPECT_LT(shot.pixelColor(215, 73).green(), 160) << "a grey ring";
    // Taken before the marker exists, 4 pixels left of and 7 above its centre, where an edge of
    // its square will run. The later checks compare with this value because the cone's own picture
    // shows here.
    const QColor background = shot.pixelColor(216, 264);

    p.setSelected(true);
    e.settle();
    shot = render(e.editor);
    EXPECT_GT(shot.pixelColor(215, 73).green(), 170) << "a white ring";
    EXPECT_TRUE(grey(shot.pixelColor(215, 73)));
    EXPECT_GT(shot.pixelColor(216, 264).red(), background.red() + 100) << "the marker's white square";

    p.show_influence = true;
    shot = render(e.editor);
    EXPECT_GT(shot.pixelColor(215, 73).red(), 170);
    EXPECT_LT(shot.pixelColor(215, 73).green(), 40) << "a magenta ring";
    EXPECT_GT(shot.pixelColor(215, 73).blue(), 170);
    EXPECT_LT(shot.pixelColor(216, 264).green(), background.green() - 50) << "a magenta square";

    // show_influence is still set, so this also checks that a disabled point's square is black and
    // not magenta.
    p.disabled = true;
    shot = render(e.editor);
    EXPECT_EQ(shot.pixelColor(220, 73), QColor(255, 0, 0)) << "the red cross";
    EXPECT_EQ(shot.pixelColor(217, 70), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(216, 264).red(), 0) << "a black square";
    EXPECT_LT(shot.pixelColor(216, 264).green(), background.green() - 50);
}
