#include "ov/vexora.h"

#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(vexora, cone_picture_is_compiled_in)
{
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
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(439, 337).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(220, 30).alpha(), 255);
}

TEST(vexora, hooks_default_to_callable_and_add_point_notifies_unless_silent)
{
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
    EXPECT_EQ(model.points[2]->source.b, 9 * 257);
    EXPECT_EQ(model.childItems().size(), 3);

    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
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
    std::vector<ov::cone_point> records{*a, *b, *c};
    model.add_point(std::move(a), true);
    model.add_point(std::move(b), true);
    model.add_point(std::move(c), true);

    for (bool ignore_mask : {false, true}) {
        ov::lut3d expected, actual;
        ov::fill_cone_lut(expected, records.data(), records.size(), ignore_mask);
        model.fill_lut(actual, ignore_mask);
        EXPECT_EQ(actual.lattice, expected.lattice);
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
        kept = model->points[1];
        EXPECT_EQ(kept->scene(), &scene);
        delete model;
        EXPECT_EQ(kept->scene(), nullptr);
        EXPECT_EQ(kept->parentItem(), nullptr);
        EXPECT_TRUE(scene.items().isEmpty());
    }
    EXPECT_EQ(kept->source.r, 2 * 257);
}
