#include "vexora/published_lut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using ov1::color4f;

// A lattice whose neighbouring entries have nothing in common, signed zeros and large values among them: an entry
// read from the wrong node, or a corner interpolated in another order, changes the bits.
std::unique_ptr<ov1::lut_lattice> scattered(unsigned seed = 11)
{
    auto lut = std::make_unique<ov1::lut_lattice>();
    std::mt19937 random(seed);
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

bool same(const color4f& a, const color4f& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Pixels between nodes, on nodes, on the top ones, past them and NaN, each with what the plain lookup gives it.
struct probes {
    std::vector<color4f> pixels;
    std::vector<color4f> want;

    probes(const ov1::lut_lattice& lut, int count)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> around(-0.1f, 1.1f);
        for (int i = 0; i < count; ++i) {
            const float r = around(random), g = i % 3 == 0 ? float(i % 17) / 16 : around(random), b = around(random);
            pixels.push_back({0.25f, r, g, i % 5 == 0 ? 1.0f : b});
        }
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        pixels.insert(pixels.end(), {{0.25f, nan, 0.5f, 0.9999f}, {0.25f, inf, -inf, 1.0000305f}, {1, -0.0f, 2, nan}});
        for (const color4f& p : pixels)
            want.push_back(ov1::lut_lookup_trilinear(lut, p));
    }
};

// A hold reads the LUT of the moment it was taken, whatever is published after it and after the published LUT
// itself is gone; a hold taken later reads the later LUT.
TEST(published_lut, a_hold_keeps_its_lut_through_later_publishes_and_the_publishers_end)
{
    const auto first = scattered(11), second = scattered(12);
    const probes on_first(*first, 500), on_second(*second, 500);
    auto published = std::make_unique<ov1::published_lut>();
    published->publish(*first);
    const ov1::published_lut::held early = published->hold();
    published->publish(*second);
    const ov1::published_lut::held late = published->hold();
    published.reset();

    int wrong = 0;
    for (size_t i = 0; i < on_first.pixels.size(); ++i) {
        wrong += !same(early.lookup(on_first.pixels[i]), on_first.want[i]);
        wrong += !same(late.lookup(on_second.pixels[i]), on_second.want[i]);
    }
    EXPECT_EQ(wrong, 0);
}

// Lookups on several threads, per call and through holds, while another thread publishes two LUTs in turn: every
// result is one LUT's or the other's, bit for bit, never a mix, and all the results of one hold are one LUT's.
TEST(published_lut, lookups_on_several_threads_read_one_whole_lut_while_another_thread_publishes)
{
    const auto one = scattered(11), other = scattered(12);
    const probes on_one(*one, 300), on_other(*other, 300);
    const std::vector<color4f>& pixels = on_one.pixels;
    ov1::published_lut published;
    published.publish(*one);

    std::atomic<bool> stop{false};
    std::atomic<int> passes{0}, mixed{0}, holds_of_both{0};
    const auto per_call = [&] {
        while (!stop.load()) {
            int wrong = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                const color4f got = published.lookup(pixels[i]);
                wrong += !same(got, on_one.want[i]) && !same(got, on_other.want[i]);
            }
            mixed += wrong;
            ++passes;
        }
    };
    const auto held = [&] {
        while (!stop.load()) {
            const ov1::published_lut::held lut = published.hold();
            int of_one = 0, of_other = 0, wrong = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                const color4f got = lut.lookup(pixels[i]);
                const bool is_one = same(got, on_one.want[i]), is_other = same(got, on_other.want[i]);
                of_one += is_one && !is_other;
                of_other += is_other && !is_one;
                wrong += !is_one && !is_other;
            }
            mixed += wrong;
            holds_of_both += of_one > 0 && of_other > 0;
            ++passes;
        }
    };
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        readers.emplace_back(per_call);
        readers.emplace_back(held);
    }
    // Publishes go on until the readers have made passes enough to meet many of them.
    for (int n = 0; n < 400 || passes.load() < 200; ++n)
        published.publish(n % 2 == 0 ? *other : *one);
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(holds_of_both.load(), 0);
}

} // namespace
