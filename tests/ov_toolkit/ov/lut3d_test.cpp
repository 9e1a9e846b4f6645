/*
 * Checks the node values of the table and the cell array derived from it. The lattice has 17 nodes
 * per axis, with red as the slowest index and blue as the fastest; 16 cells per axis give 4096,
 * each with copies of its eight corners. A lattice filled by hand needs build_cells before the
 * cells match it.
 */
#include "ov/lut3d.h"

#include <gtest/gtest.h>

TEST(lut3d, fresh_lut_is_all_zero_and_identity_follows_the_node_values)
{
    ov::lut3d lut;
    ASSERT_EQ(lut.lattice.size(), 4913u);
    ASSERT_EQ(lut.cells.size(), 4096u);
    for (const ov::pixel_argb16& p : lut.lattice)
        ASSERT_EQ(p, (ov::pixel_argb16{0, 0, 0, 0}));
    for (const ov::lut3d::cell& c : lut.cells)
        for (const ov::pixel_argb16& p : c.corner)
            ASSERT_EQ(p, (ov::pixel_argb16{0, 0, 0, 0}));

    lut.set_identity();
    EXPECT_EQ(lut.lattice[0], (ov::pixel_argb16{0, 0, 0, 65535}));
    EXPECT_EQ(lut.lattice[16], (ov::pixel_argb16{65535, 0, 0, 65535}));
    EXPECT_EQ(lut.lattice[289], (ov::pixel_argb16{0, 0, 4096, 65535}));
    // Node 15 is 15 * 4096 = 61440; node 16 would be 65536 and is held at 65535.
    EXPECT_EQ(lut.lattice[17 * 15], (ov::pixel_argb16{0, 61440, 0, 65535}));
    EXPECT_EQ(lut.lattice[4912], (ov::pixel_argb16{65535, 65535, 65535, 65535}));
    EXPECT_EQ(ov::lut3d::index(1, 2, 3), 289u + 34u + 3u);
}

TEST(lut3d, cells_hold_the_eight_corners_of_the_current_lattice)
{
    ov::lut3d lut;
    for (size_t i = 0; i < lut.lattice.size(); ++i)
        lut.lattice[i] = {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2), uint16_t(i + 3)};
    lut.build_cells();
    for (int r : {0, 7, 15})
        for (int g : {0, 15})
            for (int b : {0, 3, 15}) {
                const ov::lut3d::cell& c = lut.cells[size_t((r * 16 + g) * 16 + b)];
                // The bits of k are the corner's offsets, 4 for red, 2 for green and 1 for blue: k
                // = 5 is (r + 1, g, b + 1).
                for (int k = 0; k < 8; ++k)
                    EXPECT_EQ(c.corner[k], lut.lattice[ov::lut3d::index(r + (k >> 2), g + ((k >> 1) & 1), b + (k & 1))]);
            }
}
