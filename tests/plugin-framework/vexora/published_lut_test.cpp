#include "vexora/published_lut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using ov1::color4f;

// A lattice whose neighbouring entries have nothing in common, signed zeros and large values among them: an entry
// read from the wrong node, or a corner interpolated in another order, changes the bits.
std::unique_ptr<ov1::lut_lattice> scattered()
{
    auto lut = std::make_unique<ov1::lut_lattice>();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> wide(-3, 3);
    for (int i = 0; i < ov1::lut_entries; ++i)
        (*lut)[size_t(i)] =
            i % 97 == 0 ? color4f{1, -0.0f, 1e30f, 0.0f} : color4f{1, wide(random), wide(random), wide(random)};
    return lut;
}

TEST(published_lut, lookups_and_copies_give_the_plain_lattices_bits)
{
    const auto lut = scattered();
    ov1::published_lut published;
    published.publish(*lut);

    auto copy = std::make_unique<ov1::lut_lattice>();
    published.copy_to(*copy);
    EXPECT_EQ(std::memcmp(copy->data(), lut->data(), sizeof *copy), 0);

    // Every node, the top ones included, and positions just below the top, between nodes, and outside [0, 1].
    std::vector<float> positions;
    for (int i = 0; i <= 16; ++i)
        positions.push_back(float(i) / 16);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    positions.insert(positions.end(), {0.9999f, 15.5f / 16, 0.3f, 1.0000305f, 2, inf, -0.5f, -0.0f, nan});
    int wrong = 0;
    for (const float r : positions)
        for (const float g : positions)
            for (const float b : positions) {
                const color4f pixel{0.6f, r, g, b};
                const color4f want = ov1::lut_lookup_trilinear(*lut, pixel), got = published.lookup(pixel);
                if (std::memcmp(&want, &got, sizeof got) != 0 && ++wrong <= 5)
                    ADD_FAILURE() << "at " << r << ", " << g << ", " << b << ": " << got.r << " " << got.g << " "
                                  << got.b << ", plain " << want.r << " " << want.g << " " << want.b;
            }
    EXPECT_EQ(wrong, 0);
}

} // namespace
