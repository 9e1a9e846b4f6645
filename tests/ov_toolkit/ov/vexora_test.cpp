/*
 * Tests the ov::vexora graphics item: the cone picture, the hooks, the list of points, the lookup
 * table filled from them, and painting. The painting tests render the scene at one pixel per scene
 * unit and compare chosen pixels with a render made before the state changed, so a difference
 * comes from that change. The middle plane of the cone lies at row 172 and lighter colours are
 * marked above it, which is where the expected rows come from.
 */
#include "ov/vexora.h"

#include "ov/color_conversion.h"

#include "hcl_lut_cone_test_support.h"

#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

TEST(vexora, cone_picture_is_compiled_in)
{
    // Has to run before the picture is loaded by its path, as the test of the hover mark does too.
    ov::init_cone_picture_resource();
    const QImage picture(ov::vexora::picture_path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(440, 338));
    // Seen from slightly above: white at the top, the near side cyan, black at the bottom, hue 270 (violet)
    // at the left tip and hue 90 (yellow-green) at the right one.
    struct sample {
        int x, y;
        QColor colour;
    } samples[] = {{220, 15, QColor(245, 255, 255)},  {220, 172, QColor(50, 255, 255)}, {220, 330, QColor(0, 13, 12)},
                   {10, 172, QColor(107, 5, 255)},    {430, 172, QColor(110, 255, 4)}};
    for (const sample& s : samples) {
        const QColor c = picture.pixelColor(s.x, s.y);
        EXPECT_NEAR(c.red(), s.colour.red(), 8) << s.x << "," << s.y;
        EXPECT_NEAR(c.green(), s.colour.green(), 8) << s.x << "," << s.y;
        EXPECT_NEAR(c.blue(), s.colour.blue(), 8) << s.x << "," << s.y;
    }
    // The corners lie outside the cone and are fully transparent, so whatever is behind the item
    // shows there.
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(439, 337).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(220, 30).alpha(), 255);
}

TEST(vexora, hooks_default_to_callable_and_add_point_notifies_unless_silent)
{
    // An empty picture and no parent are enough here, as this test never paints.
    ov::vexora model(QPixmap(), nullptr);
    EXPECT_FALSE(model.on_change);
    EXPECT_FALSE(model.should_mark_color_under_mouse());
    EXPECT_EQ(model.get_hovering_color(), ov::pixel_argb());
    EXPECT_EQ(model.parentItem(), nullptr);

    model.add_point(std::make_shared<ov::hcl_lut_cone_item>(&model, 1, 2, 3), false); // no hook: nothing to call
    int changes = 0;
    model.on_change = [&] { ++changes; };
    model.add_point(std::make_shared<ov::hcl_lut_cone_item>(&model, 4, 5, 6), true);
    EXPECT_EQ(changes, 0);
    model.add_point(std::make_shared<ov::hcl_lut_cone_item>(&model, 7, 8, 9), false);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(model.points.size(), 3u);
    for (const auto& p : model.points)
        EXPECT_EQ(p->parentItem(), &model);
    // 8-bit channels are widened by 257, which maps 0 to 0 and 255 to 65535; the 9 becomes 2313.
    EXPECT_EQ(model.points[2]->source.b, 9 * 257);
    EXPECT_EQ(model.childItems().size(), 3);

    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    // Accepted beforehand, so the check below passes only if the handler itself ignores the event
    // and leaves it to others.
    wheel.accept();
    model.wheelEvent(&wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST(vexora, fill_lut_evaluates_the_points_in_list_order)
{
    ov::vexora model(QPixmap(), nullptr);
    auto a = std::make_shared<ov::hcl_lut_cone_item>(&model, 128, 64, 32);
    a->target = {100, 200, 60000, 0};
    a->falloff = ov::falloff_type::smooth;
    auto b = std::make_shared<ov::hcl_lut_cone_item>(&model, 120, 70, 40);
    b->target = {0, 0, 0, 0};
    b->radius = 9000;
    b->show_influence = true;
    auto c = std::make_shared<ov::hcl_lut_cone_item>(&model, 0, 0, 0);
    c->disabled = true;
    // Plain copies of the points in list order, taken before the moves below leave a, b and c
    // empty. The disabled point is included, so both ways of filling must treat it alike.
    std::vector<ov::cone_point> records{*a, *b, *c};
    model.add_point(std::move(a), true);
    model.add_point(std::move(b), true);
    model.add_point(std::move(c), true);

    for (bool ignore_mask : {false, true}) {
        ov::lut3d expected, actual;
        ov::fill_cone_lut(expected, records.data(), records.size(), ignore_mask);
        model.fill_lut(actual, ignore_mask);
        EXPECT_EQ(actual.lattice, expected.lattice);
        // Node (8, 4, 2) belongs to a's source: 128, 64 and 32 divided by 16. The value compared
        // is the node's own position, at 4096 a step, with blue first. Differing from it shows
        // that the points changed the table, so the equality above does not compare two untouched
        // ones.
        EXPECT_NE(actual.lattice[ov::lut3d::index(8, 4, 2)], (ov::pixel_argb16{8192, 16384, 32768, 65535}));
    }
}

TEST(vexora, a_point_held_elsewhere_outlives_the_model_without_a_double_delete)
{
    std::shared_ptr<ov::hcl_lut_cone_item> kept;
    {
        QGraphicsScene scene;
        auto* model = new ov::vexora(QPixmap(), nullptr);
        scene.addItem(model);
        model->add_point(std::make_shared<ov::hcl_lut_cone_item>(model, 1, 1, 1), true);
        model->add_point(std::make_shared<ov::hcl_lut_cone_item>(model, 2, 2, 2), true);
        // A second owner for one point, while the other point is held by the model alone.
        kept = model->points[1];
        EXPECT_EQ(kept->scene(), &scene);
        // A graphics item deletes its child items, and this point also belongs to a shared_ptr.
        // The model must therefore detach it first, which the null scene and parent below show.
        delete model;
        EXPECT_EQ(kept->scene(), nullptr);
        EXPECT_EQ(kept->parentItem(), nullptr);
        EXPECT_TRUE(scene.items().isEmpty());
    }
    // Reads the point after both model and scene are gone; its memory now hangs on `kept` alone.
    EXPECT_EQ(kept->source.r, 2 * 257);
}

namespace {

QImage render(QGraphicsScene& scene)
{
    QImage image(440, 338, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The black fill also gives the area outside the cone a
    // known colour for the checks.
    image.fill(Qt::black);
    QPainter painter(&image);
    // Source and target are the same size, so scene coordinates can be used directly as pixel
    // coordinates.
    scene.render(&painter, QRectF(0, 0, 440, 338), QRectF(0, 0, 440, 338));
    return image;
}

int lightness(QColor c)
{
    return (c.red() + c.green() + c.blue()) / 3;
}

// Length of the run of light grey (192) pixels in row y of `image` around column x.
int light_grey_run(const QImage& image, int x, int y)
{
    auto light_grey = [&](int at) {
        const QColor c = image.pixelColor(at, y);
        return std::abs(c.red() - 192) <= 8 && std::abs(c.green() - 192) <= 8 && std::abs(c.blue() - 192) <= 8;
    };
    // Walks outwards from x while the neighbour is light grey, stopping at the image edges. With
    // columns 219 and 220 grey and x = 220 the result is 2; if column x itself is not grey, the
    // result is 0 whatever its neighbours are.
    int left = x, right = x;
    while (left > 0 && light_grey(left - 1))
        --left;
    while (right + 1 < image.width() && light_grey(right + 1))
        ++right;
    return light_grey(x) ? right - left + 1 : 0;
}

} // namespace

TEST(vexora, paint_marks_the_hover_colour_when_asked)
{
    ov::init_cone_picture_resource();
    QGraphicsScene scene;
    auto* model = new ov::vexora(QPixmap(ov::vexora::picture_path), nullptr);
    scene.addItem(model);
    const QImage plain = render(scene);
    model->should_mark_color_under_mouse = nullptr; // empty hooks act as their defaults
    model->get_hovering_color = nullptr;
    EXPECT_EQ(render(scene), plain);

    model->should_mark_color_under_mouse = [] { return true; };
    // The hook below captures this variable by reference, so assigning a new colour later is
    // enough to move the mark in the next render.
    ov::pixel_argb hover(128, 128, 128, 255);
    model->get_hovering_color = [&] { return hover; };
    // Grey 128 lies 0.65 above the plane: the small cross at (220, 172), the large one at (220, 171).
    // The cone is cyan there (red about 50): white shows in the red channel.
    QImage marked = render(scene);
    // Makes sure the cone is dark in red here, so that the high values below can only come from
    // the white cross.
    ASSERT_LT(plain.pixelColor(220, 172).red(), 80);
    EXPECT_GT(marked.pixelColor(220, 171).red(), 225);
    EXPECT_GT(marked.pixelColor(220, 172).red(), 180);
    EXPECT_GT(marked.pixelColor(227, 171).red(), 180) << "the large cross is 16 wide";
    // Column 231 is 11 from the centre, outside the half-width of 8, and must be exactly as it was
    // without the mark.
    EXPECT_EQ(marked.pixelColor(231, 171), plain.pixelColor(231, 171));

    // Grey 204 lies 99 above: the small cross stays on the plane, the large one goes up with the colour.
    hover = ov::pixel_argb(204, 204, 204, 255);
    marked = render(scene);
    EXPECT_GT(marked.pixelColor(225, 172).red(), 180) << "small cross, 12 wide";
    EXPECT_LT(lightness(marked.pixelColor(225, 173)), 100) << "its shadow";
    // The small cross reaches 6 to each side: column 225 is on it and column 228 is already clear.
    EXPECT_EQ(marked.pixelColor(228, 172), plain.pixelColor(228, 172));
    // Row 73 is the plane's row 172 less the height of 99. Row 120, checked last, lies between the
    // two crosses.
    EXPECT_GT(marked.pixelColor(227, 73).red(), 180) << "large cross, 16 wide";
    EXPECT_LT(lightness(marked.pixelColor(227, 74)), 100) << "its shadow";
    EXPECT_NE(marked.pixelColor(220, 120), plain.pixelColor(220, 120)) << "the dotted line between them";
}

TEST(vexora, paint_draws_the_guides_of_selected_points_at_their_screen_width)
{
    vexora_test::cone_editor e;
    // Leaves the point added below as the only one, so no other guide can cover the sampled
    // pixels.
    e.editor.cone_model->clear_points();
    auto p = std::make_shared<ov::hcl_lut_cone_item>(e.editor.cone_model, 51, 51, 51);
    p->target = {204 * 257, 204 * 257, 204 * 257, 0};
    p->radius = 40200;
    e.editor.add(p, true);
    e.settle();
    // Taken while nothing is selected, as the baseline that shows how much the disc darkens the
    // cone.
    const QImage plain = render(*e.editor.scene);
    p->setSelected(true);
    QImage shot = render(*e.editor.scene);

    // The radius circle (40200 div 335 = 120) around the source (220, 271), on the black outside the cone.
    EXPECT_NEAR(shot.pixelColor(340, 271).red(), 64, 16);
    // The circle crosses this row at 220 + 120 = 340; 20 pixels further out the background must
    // still be black.
    EXPECT_EQ(shot.pixelColor(360, 271), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(220, 220), QColor(192, 192, 192)) << "light grey from the point to its source";
    EXPECT_GT(lightness(shot.pixelColor(220, 120)), 230) << "white from the point to its target's plane place";
    EXPECT_LT(lightness(shot.pixelColor(306, 172)), lightness(plain.pixelColor(306, 172)) - 60)
        << "the target's luminance disc, half-axes 86 and 16";
    EXPECT_EQ(light_grey_run(shot, 220, 220), 2);

    // Discs are blended from pictures drawn once; around the end of the target's disc, clear of every other
    // guide, they land on the pixels a direct drawing gives, also after the target moved and came back.
    p->setSelected(false);
    // Rendered anew as the ground for the direct drawing, since it must hold everything except the
    // guides of the selection.
    const QImage unselected = render(*e.editor.scene);
    p->setSelected(true);
    // The first grey comes back at the end, so a disc picture kept from the first round has to
    // give the same pixels again after another size was drawn.
    for (int grey : {150, 120, 150}) {
        p->target = {uint16_t(grey * 257), uint16_t(grey * 257), uint16_t(grey * 257), 0};
        int h, c, l;
        ov::rgb16_to_hcl(p->target.r, p->target.g, p->target.b, h, c, l);
        // The disc is widest, 215, at half luminance and shrinks to nothing at black and white.
        // For grey 204, l is 80000, so rx = 215 * 40000 / 100000 = 86 and ry = 41 * 86 / 215 = 16
        // in integer division, the half-axes named above.
        const int rx = 215 * (100000 - 2 * std::abs(l - 50000)) / 100000, ry = 41 * rx / 215;
        // Painting on the copy detaches it, so `unselected` stays unchanged for the next round.
        QImage direct = unselected;
        QPainter painter(&direct);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1.5));
        painter.drawEllipse(QRect(220 - rx, 172 - ry, 2 * rx, 2 * ry));
        painter.end();
        const QImage blended = render(*e.editor.scene);
        // Largest difference in a channel over 15 rows and 10 columns around the right tip of the
        // disc. One step is allowed for rounding in the blend.
        int worst = 0;
        for (int y = 165; y <= 179; ++y)
            for (int x = 220 + rx - 6; x <= 220 + rx + 3; ++x) {
                const QColor a = blended.pixelColor(x, y), b = direct.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        EXPECT_LE(worst, 1) << grey;
        // The tip must also be clearly darker than without a selection, so the disc is known to
        // lie where it was computed.
        EXPECT_LT(lightness(blended.pixelColor(220 + rx, 172)), lightness(unselected.pixelColor(220 + rx, 172)) - 60);
    }
    p->target = {204 * 257, 204 * 257, 204 * 257, 0};

    // The automatic radius of a lone point (the 32-bit minimum) is drawn as the radius 1 it acts as.
    p->radius = INT_MIN;
    shot = render(*e.editor.scene);
    // The circle of radius 120 crossed this pixel before; with radius 1 nothing reaches it.
    EXPECT_EQ(shot.pixelColor(340, 271), QColor(0, 0, 0));

    // Zoomed in twice, the guides keep their width on the screen.
    e.editor.view->setTransform(QTransform::fromScale(2, 2));
    e.editor.view->centerOn(220, 220);
    const QImage zoomed = e.editor.view->viewport()->grab().toImage();
    const QPoint at = e.editor.view->mapFromScene(QPointF(220, 220));
    // The mapped position is rounded to whole pixels, so the line may start a few columns beside
    // it. Columns off the line give 0, and the maximum picks the line itself.
    int widest = 0;
    for (int dx = -3; dx <= 3; ++dx)
        widest = std::max(widest, light_grey_run(zoomed, at.x() + dx, at.y()));
    // A pen that scaled with the view would give 4 here, twice the 2 measured without zoom.
    EXPECT_EQ(widest, 2);
}
