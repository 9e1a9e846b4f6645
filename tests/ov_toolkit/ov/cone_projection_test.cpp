/*
 * Pins where a colour lands in the drawing of a double cone. RGB goes through the HCL conversion
 * and then the projection, and the coordinates are compared after truncation to whole pixels. The
 * axis stands at x = 220 with the middle plane at y = 172, and lightness lifts a point by up to
 * 165 either way.
 */
#include "ov/color_conversion.h"
#include "ov/cone_projection.h"

#include <gtest/gtest.h>

TEST(cone_projection, pinned_places_in_the_scene)
{
    struct row {
        const char* what;
        int r, g, b;
        int x, y;
    } rows[] = {
        {"black", 0, 0, 0, 220, 337},
        {"white", 255, 255, 255, 220, 7},
        {"pure red", 255, 0, 0, 220, 131},
        {"grey 128 lies just above the plane", 128, 128, 128, 220, 171},
        {"pure cyan on the near side", 0, 255, 255, 220, 213},
    };
    // Red arrives here with hue 360000, so a full turn must project like hue 0.
    for (const row& r : rows) {
        int h, c, l;
        ov::rgb8_to_hcl(uint8_t(r.r), uint8_t(r.g), uint8_t(r.b), h, c, l);
        const ov::cone_position p = ov::cone_projection(h, c, l);
        EXPECT_EQ(int(p.x), r.x) << r.what;
        EXPECT_EQ(int(p.y), r.y) << r.what;
    }
    // The height is (50196 − 50000) / 50000 · 165 = 0.6468, which is enough to move the truncated
    // y from 172 to 171.
    const ov::cone_position grey = ov::cone_projection(0, 0, 50196);
    EXPECT_EQ(int(grey.y0), 172);
    EXPECT_NEAR(grey.lum, 0.6468f, 1e-4f);
    // The height is kept as computed: white and black lie exactly 165 above and below, luminance 30000 66 below.
    EXPECT_EQ(ov::cone_projection(0, 0, 100000).lum, 165.0f);
    EXPECT_EQ(ov::cone_projection(0, 0, 0).lum, -165.0f);
    EXPECT_EQ(ov::cone_projection(201000, 42000, 30000).lum, -66.0f);
    // Hue 90° points right at full width; hues grow clockwise.
    EXPECT_FLOAT_EQ(ov::cone_projection(90000, 100000, 50000).x, 435.0f);
    // Full chroma reaches 215 to either side of the axis: 220 + 215 = 435 and 220 − 215 = 5.
    EXPECT_FLOAT_EQ(ov::cone_projection(270000, 100000, 50000).x, 5.0f);
}
