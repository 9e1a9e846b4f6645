#include "ov/hcl_lut_cone_item.h"

#include <QGraphicsScene>
#include <QPointer>

#include <gtest/gtest.h>

#include <climits>

TEST(hcl_lut_cone_item, a_new_point_takes_its_8_bit_colour_to_itself)
{
    ov::hcl_lut_cone_item p(nullptr, 255, 128, 0);
    const ov::pixel_argb16 expected{0, 32896, 65535, 0};
    EXPECT_EQ(p.source, expected);
    EXPECT_EQ(p.target, expected);
    EXPECT_EQ(p.original_source, expected);
    EXPECT_EQ(p.radius, 21845);
    EXPECT_EQ(p.falloff, ov::falloff_type::linear);
    EXPECT_FALSE(p.show_influence || p.disabled || p.dragging || p.auto_radius);
    EXPECT_EQ(p.marker, nullptr);
    EXPECT_FALSE(p.on_selected);
    EXPECT_EQ(int(p.flags()), 39);
    EXPECT_EQ(p.rect(), QRectF(-5, -5, 10, 10));
    EXPECT_EQ(p.parentItem(), nullptr);
}

TEST(hcl_lut_cone_item, the_marker_sits_at_the_source_and_goes_with_its_point)
{
    QGraphicsScene scene;
    auto* point = new ov::hcl_lut_cone_item(nullptr, 255, 0, 0);
    scene.addItem(point);
    point->marker = new ov::hcl_lut_cone_item_original_point(point);
    scene.addItem(point->marker);
    EXPECT_EQ(point->marker->pos(), QPointF(220, 131));
    EXPECT_EQ(point->marker->boundingRect(), QRectF(-10, -10, 20, 20));
    EXPECT_EQ(int(point->marker->flags()), 39);
    EXPECT_EQ(scene.items().size(), 2);
    delete point;
    EXPECT_TRUE(scene.items().isEmpty());

    // The marker's height is the plane position truncated, less the colour's own height above the plane: at
    // luminance 30000 that is exactly 66, which y0 − y would give as 65.99998 and so one row too high.
    struct place {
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
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), INT_MIN) << "a lone point";
    EXPECT_EQ(ov::automatic_radius(points, *points[0], 262144), 262144);

    points.push_back(make(3, 4, 0));      // 771, 1028, 0 in 16 bits: distance 1285
    points.push_back(make(255, 255, 255));
    points.back()->disabled = true;       // disabled points count as well
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), 1285);
    EXPECT_EQ(ov::automatic_radius(points, *points[1]), 1285);
    EXPECT_EQ(ov::automatic_radius(points, *points[2]), 112473); // white to (771, 1028, 0)

    // Squared distances of 1 or less give 1.
    points[1]->source = points[0]->source;
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), 1);
    points[1]->source.r = 1;
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), 1);
    points[1]->source.r = 2;
    EXPECT_EQ(ov::automatic_radius(points, *points[0]), 2);
}
