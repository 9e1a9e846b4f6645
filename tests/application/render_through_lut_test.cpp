/*
 * Runs each processor variant of the table renderer on pictures held in memory and compares the
 * packed 32-bit pixels with worked values, the scalar result or the output of a Python program. A
 * test builds a picture and a lattice, joins them with job_for, changes flags or window in the job
 * and hands it to run, which returns the pixels. The job holds bare pointers into both, so picture
 * and lattice must outlive it. Two tests go through render_image, which writes to an image
 * instead, and the last one covers the window arithmetic alone.
 */
#include "render_through_lut.h"

#include "ov/simd_support.h"

#include "support/test_support.h"
#include "ov_toolkit/ov/stripe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using member = void (*)(const render_job&, ov::pixel_argb*, int64_t, int64_t, int);

// The name serves failure messages only, since the loops run the same expectations for each
// variant.
struct named_member {
    const char* name;
    member fn;
};

// The members this processor can run; the AVX2 one only where the probe found AVX2.
std::vector<named_member> members()
{
    // Scalar and SSE2 are listed unconditionally; calling the AVX2 function on a processor without
    // it would end the test program with an illegal instruction.
    std::vector<named_member> out{{"scalar", render_through_lut_scalar}, {"sse2", render_through_lut_sse2}};
    if (ov::host_simd_support().avx2)
        out.push_back({"avx2", render_through_lut_avx2});
    return out;
}

// Returns the lattice by value. job_for stores only its data pointer, so callers keep the result
// in a named variable instead of passing the call directly.
std::vector<ov::pixel_argb16> identity_lattice()
{
    ov::lut3d lut;
    lut.set_identity();
    return lut.lattice;
}

// A source picture held in memory, B, G, R, A per pixel, rows top first.
struct picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;

    // All bytes start at 0, so a pixel that is not set is transparent black. Widening w first
    // makes the whole product a size_t.
    picture(int w, int h) : width(w), height(h), bytes(size_t(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return bytes.data() + (size_t(y) * width + x) * 4; }
    void set(int x, int y, int r, int g, int b, int a = 255)
    {
        uint8_t* p = at(x, y);
        p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r), p[3] = uint8_t(a);
    }
    // A view into bytes without row padding, valid only while this picture lives and its vector is
    // not resized.
    ov::pixel_rows rows()
    {
        ov::pixel_rows r;
        r.first = bytes.data();
        r.stride = int64_t(width) * 4;
        r.bytes_per_pixel = 4;
        r.width = width;
        r.height = height;
        return r;
    }
};

// Maps source to destination one to one: the window's corners are inclusive, hence width - 1 and
// height - 1, the offsets are 0 and the scale is 1. With final set, hatching and screen mapping
// have no effect until a test clears it.
render_job job_for(picture& source, const std::vector<ov::pixel_argb16>& lattice)
{
    render_job job;
    job.lut = lattice.data();
    job.source = source.rows();
    job.window = {0, 0, source.width - 1, source.height - 1, 0, 0, 1};
    job.final = true;
    return job;
}

// The members take the first pixel's index, the pixel count and the row width. Prefilling with a
// marker makes a pixel that was never written show up as a mismatch instead of passing as a
// transparent 0.
std::vector<uint32_t> run(member fn, const render_job& job, int width, int height)
{
    std::vector<uint32_t> out(size_t(width) * height, 0xDEADBEEF);
    fn(job, reinterpret_cast<ov::pixel_argb*>(out.data()), 0, int64_t(out.size()), width);
    return out;
}

// Packs blue into the lowest byte and alpha into the highest: word(1, 2, 3, 77) is 0x4D010203. In
// little-endian memory that is the B, G, R, A order of the source bytes.
uint32_t word(int r, int g, int b, int a = 255) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }

// Every channel level on each axis: column x carries level x on red, row y level y on green, and blue runs
// over both.
picture all_levels()
{
    picture p(256, 256);
    // Blue and alpha wrap at 256: at x = 10, y = 20 blue is (70 + 260) & 255 = 74 and alpha is 30.
    // Red and green together take each of their 65536 pairs once.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            p.set(x, y, x, y, (x * 7 + y * 13) & 255, (x + y) & 255);
    return p;
}

// Advances the caller's generator, so successive calls give different lattices. Braces evaluate
// left to right, which keeps the content the same for a given seed.
std::vector<ov::pixel_argb16> random_lattice(std::mt19937& random)
{
    std::vector<ov::pixel_argb16> l(ov::lut3d::entry_count);
    for (ov::pixel_argb16& e : l)
        e = {uint16_t(random()), uint16_t(random()), uint16_t(random()), uint16_t(random())};
    return l;
}

} // namespace

TEST(render_through_lut, identity_look_gives_back_every_level)
{
    picture source = all_levels();
    const std::vector<ov::pixel_argb16> id = identity_lattice();
    const render_job job = job_for(source, id);
    for (const named_member& m : members()) {
        const std::vector<uint32_t> out = run(m.fn, job, 256, 256);
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint8_t* p = source.at(x, y);
                // The picture's bytes are in B, G, R order, so p[2] is red. The counter rises on
                // each mismatch but only the first three are printed; the total is checked after
                // the loop.
                if (out[size_t(y) * 256 + x] != word(p[2], p[1], p[0], p[3]) && ++wrong < 4)
                    ADD_FAILURE() << m.name << " at " << x << ", " << y;
            }
        EXPECT_EQ(wrong, 0) << m.name;
    }
}

TEST(render_through_lut, expansion_reaches_the_last_node_and_steps_at_248)
{
    // A lattice holding, on red, the node's own index times 1000: reading it back shows where a level lands.
    std::vector<ov::pixel_argb16> lattice(ov::lut3d::entry_count);
    // The third member of an entry is red, which comes out in bits 16 to 23. The offset of 5000
    // keeps even node 0 above zero.
    ov::for_each_lattice_node(17, [&](int r, int, int, size_t i) { lattice[i] = {0, 0, uint16_t(r * 1000 + 5000), 0}; });
    picture source(4, 1);
    for (auto [x, level] : {std::pair{0, 255}, {1, 248}, {2, 247}, {3, 16}})
        source.set(x, 0, level, 0, 0);
    const render_job job = job_for(source, lattice);
    for (const named_member& m : members()) {
        const std::vector<uint32_t> out = run(m.fn, job, 4, 1);
        auto red = [&](int x) { return int(out[size_t(x)] >> 16 & 255); };
        // 255 → node 16 exactly (21000 / 257 = 81); 248 → 63737/4096 = 15.56 of the way; 247 → 63479.
        EXPECT_EQ(red(0), 21000 / 257) << m.name;
        // A level of 16 bits is level × 257, plus 1 from 248 on, and nodes lie 4096 apart: 248 ×
        // 257 + 1 = 63737, and 255 gives 65536, node 16 exactly. Here 15.561 × 1000 rounds to
        // 15561, plus 5000 is 20561, and dividing by 257 leaves 80.
        EXPECT_EQ(red(1), (5000 + int(std::lrint(63737.0 / 4096 * 1000))) / 257) << m.name;
        EXPECT_EQ(red(2), (5000 + int(std::lrint(63479.0 / 4096 * 1000))) / 257) << m.name;
        // Below 248 nothing is added: 16 × 257 = 4112 is just past node 1, so the entry is 6004
        // and the result 23.
        EXPECT_EQ(red(3), (5000 + int(std::lrint(4112.0 / 4096 * 1000))) / 257) << m.name;
    }
}

TEST(render_through_lut, hatching_stripes_clipped_colours_in_the_live_view_only)
{
    const std::vector<ov::pixel_argb16> id = identity_lattice();
    // A channel at 0 alone, one at 255 alone, and both at once each have their own pattern: the
    // first two alternate between two colours, the last cycles through three. The unclipped
    // channels are 1 or 254, so the black and white stripes still differ from the source pixel.
    struct hatch_case {
        int r, g, b;
        int x, y;       // destination position; q = (x + y) / 3
        uint32_t want;  // with hatching in the live view
    } cases[] = {
        {0, 0, 1, 0, 0, word(128, 0, 0)},          // q = 0: dark red
        {0, 0, 1, 3, 0, word(0, 0, 0)},            // q = 1: black
        {254, 255, 255, 1, 1, word(255, 128, 128)}, // q = 0: pink
        {254, 255, 255, 2, 2, word(255, 255, 255)}, // q = 1: white
        {0, 128, 255, 0, 0, word(255, 0, 0)},      // q mod 3 = 0: red
        {0, 128, 255, 2, 1, word(0, 255, 0)},      // q = 1: green
        {0, 128, 255, 4, 2, word(0, 0, 255)},      // q = 2: blue
        {12, 128, 200, 0, 0, word(12, 128, 200)},  // nothing clipped
    };
    for (const hatch_case& c : cases) {
        // A fresh picture for each case leaves just the examined pixel set. At scale 1 its
        // destination position equals its source position, so c.x and c.y index both.
        picture source(8, 8);
        source.set(c.x, c.y, c.r, c.g, c.b);
        render_job job = job_for(source, id);
        job.hatching = true;
        for (const named_member& m : members()) {
            job.final = false;
            EXPECT_EQ(run(m.fn, job, 8, 8)[size_t(c.y) * 8 + c.x], c.want) << m.name << " " << c.r << " " << c.g << " " << c.b;
            // Hatching stays switched on here: final alone must suppress it and give the source
            // colour back.
            job.final = true;
            EXPECT_EQ(run(m.fn, job, 8, 8)[size_t(c.y) * 8 + c.x], word(c.r, c.g, c.b)) << m.name << " final";
        }
    }
}

TEST(render_through_lut, outside_the_window_is_transparent_and_positions_floor)
{
    picture source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.set(x, y, 10 * x, 10 * y, 1, 200);
    const std::vector<ov::pixel_argb16> id = identity_lattice();
    render_job job = job_for(source, id);
    // Scrolled a quarter pixel past the left edge and zoomed in 4×: destination column 0 maps to −0.25, which
    // must fall outside (truncation would take column 0).
    job.window = {0, 0, 3, 2, -0.25f, 0, 0.25f};
    // Source position is offset + destination × scale, so column 5 is −0.25 + 5 × 0.25 = 1.0.
    // Pixels outside come out as 0 in all four channels, while those inside keep the source's
    // alpha of 200.
    for (const named_member& m : members()) {
        const std::vector<uint32_t> out = run(m.fn, job, 20, 20);
        EXPECT_EQ(out[0], 0u) << m.name;
        EXPECT_EQ(out[1], word(0, 0, 1, 200)) << m.name;   // 0.0
        EXPECT_EQ(out[4], word(0, 0, 1, 200)) << m.name;   // 0.75: each source pixel repeats four times
        EXPECT_EQ(out[5], word(10, 0, 1, 200)) << m.name;  // 1.0
        EXPECT_EQ(out[16], word(30, 0, 1, 200)) << m.name; // 3.75
        EXPECT_EQ(out[17], 0u) << m.name;                  // 4.0, beyond x1
        EXPECT_EQ(out[11 * 20 + 1], word(0, 20, 1, 200)) << m.name; // row 11 → 2.75
        // The source has a row 3, but y1 is 2: the window, not the picture's height, sets the
        // bound.
        EXPECT_EQ(out[12 * 20 + 1], 0u) << m.name;                  // row 12 → 3.0, beyond y1
    }
}

TEST(render_through_lut, screen_mapping_only_for_the_live_view_outside_a_pick)
{
    picture source(2, 1);
    source.set(0, 0, 1, 2, 3, 77);
    source.set(1, 0, 200, 100, 50, 0);
    const std::vector<ov::pixel_argb16> id = identity_lattice();
    // One entry for each 24-bit colour, indexed by red << 16 | green << 8 | blue.
    std::vector<uint32_t> display(size_t(1) << 24);
    // The multiplier gives neighbouring colours unlike entries, so a swapped channel shows. The
    // top byte 0x11 matches neither source alpha and would be seen if it leaked into the result.
    for (size_t i = 0; i < display.size(); ++i)
        display[i] = uint32_t(0x11000000u | ((i * 2654435761u) >> 8 & 0xFFFFFF));
    render_job job = job_for(source, id);
    job.display_lut = display.data();
    for (const named_member& m : members()) {
        for (auto [final, pick, mapped] : {std::tuple{false, 0, true}, {true, 0, false}, {false, 1, false}}) {
            job.final = final;
            job.pick_mode = pick;
            const std::vector<uint32_t> out = run(m.fn, job, 2, 1);
            // Only the low 24 bits come from the table; alpha stays the source's, 77 here and 0
            // for the second pixel. 0xC86432 below is the colour 200, 100, 50.
            const uint32_t first = mapped ? (display[0x010203] & 0xFFFFFF) | 77u << 24 : word(1, 2, 3, 77);
            const uint32_t second = mapped ? display[0xC86432] & 0xFFFFFF : word(200, 100, 50, 0);
            EXPECT_EQ(out[0], first) << m.name << " final " << final << " pick " << pick;
            EXPECT_EQ(out[1], second) << m.name << " final " << final << " pick " << pick;
        }
    }
}

TEST(render_through_lut, members_agree_bit_for_bit_and_the_switch_takes_sse2)
{
    std::mt19937 random(111);
    picture source(61, 37);
    for (uint8_t& b : source.bytes)
        b = uint8_t(random());
    // Saturated corners so every hatching branch shows.
    source.set(0, 0, 255, 255, 255);
    source.set(1, 0, 0, 0, 0);
    // Final alternates and hatching starts at round 2, so stripes can show in rounds 3 and 5 only,
    // the latter also with show_original. Offset and scale change with the round to vary which
    // columns fall outside; the first row, at −0.75, is above y0 in each round.
    for (int round = 0; round < 6; ++round) {
        const std::vector<ov::pixel_argb16> lattice = round == 0 ? identity_lattice() : random_lattice(random);
        render_job job = job_for(source, lattice);
        job.final = round % 2 == 0;
        job.hatching = round >= 2;
        job.show_original = round == 5;
        job.window = {2, 1, 57, 35, -1.5f + round, -0.75f, 0.83f + 0.1f * round};
        const std::vector<uint32_t> reference = run(render_through_lut_scalar, job, 70, 45);
        for (const named_member& m : members())
            EXPECT_EQ(run(m.fn, job, 70, 45), reference) << m.name << " round " << round;
        // The override stays in force until it is cleared, so it is reset before the next round
        // and later tests. EXPECT_EQ does not leave the function, so a mismatch still reaches the
        // reset.
        ov::force_sse2(true);
        EXPECT_EQ(run(render_through_lut, job, 70, 45), run(render_through_lut_sse2, job, 70, 45));
        ov::force_sse2(false);
    }
}

TEST(render_through_lut, a_range_starting_mid_row_renders_only_its_pixels)
{
    picture source = all_levels();
    std::mt19937 random(7);
    const std::vector<ov::pixel_argb16> lattice = random_lattice(random);
    const render_job job = job_for(source, lattice);
    const std::vector<uint32_t> whole = run(render_through_lut_scalar, job, 256, 256);
    for (const named_member& m : members()) {
        std::vector<uint32_t> part(1000, 0xDEADBEEF);
        // The destination pointer stands for the first pixel of the range, not for pixel 0 of the
        // image. The range starts at row 1, column 44 and ends at row 5, column 17, so it has
        // partial rows at both ends. The marker on either side of the 998 pixels must survive.
        m.fn(job, reinterpret_cast<ov::pixel_argb*>(part.data() + 1), 300, 998, 256);
        EXPECT_EQ(part.front(), 0xDEADBEEF) << m.name;
        EXPECT_EQ(part.back(), 0xDEADBEEF) << m.name;
        EXPECT_TRUE(std::equal(part.begin() + 1, part.end() - 1, whole.begin() + 300)) << m.name;
        // Shorter than a row: the columns are mapped pixel by pixel instead of once.
        std::vector<uint32_t> short_part(100);
        // Pixels 1000 to 1099 run from row 3, column 232 to row 4, column 75, so even this short
        // range crosses a row boundary.
        m.fn(job, reinterpret_cast<ov::pixel_argb*>(short_part.data()), 1000, 100, 256);
        EXPECT_TRUE(std::equal(short_part.begin(), short_part.end(), whole.begin() + 1000)) << m.name;
    }
}

// The parameter is a stripe count; the instantiation below makes a separate test of each value
// from stripe_counts().
class render_image_stripes : public testing::TestWithParam<int> {};

// The striped render gives the bytes of one plain pass whatever the band count and picture shape.
TEST_P(render_image_stripes, result_does_not_depend_on_the_band_count)
{
    vexora_test::stripe_count_scope scope(GetParam());
    std::mt19937 random(5);
    const std::vector<ov::pixel_argb16> lattice = random_lattice(random);
    for (const auto& [w, h] : vexora_test::stripe_shapes()) {
        picture source(w, h);
        for (uint8_t& b : source.bytes)
            b = uint8_t(random());
        render_job job = job_for(source, lattice);
        job.final = false;
        // Stripes depend on the destination row, so a band that counted its rows from its own top
        // could shift the pattern.
        job.hatching = true;
        ov::image_unified<ov::image_crossbreed> destination(w, h, false);
        ASSERT_TRUE(render_image(destination, job));
        const std::vector<uint32_t> expected = run(render_through_lut_scalar, job, w, h);
        // Rows are fetched one at a time and compared over w pixels, so the check does not assume
        // the image's rows lie back to back.
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(destination.constScanLine(y), expected.data() + size_t(y) * w, size_t(w) * 4))
                << w << "×" << h << " row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(counts, render_image_stripes, testing::ValuesIn(vexora_test::stripe_counts()),
                         vexora_test::stripe_count_name);

TEST(render_through_lut, render_image_refuses_other_pixel_sizes_and_keeps_the_window_inside)
{
    picture source(4, 4);
    const std::vector<ov::pixel_argb16> id = identity_lattice();
    render_job job = job_for(source, id);
    job.source.bytes_per_pixel = 3;
    ov::image_unified<ov::image_crossbreed> destination(8, 8, true);
    {
        vexora_test::capture_stream err(std::cerr);
        EXPECT_FALSE(render_image(destination, job));
        EXPECT_EQ(err.text(), "anything besides BPP 4 is currently not supported\n");
    }
    // Still opaque black after the refusal; the source is all zeros, so a rendered pixel would
    // have been 0.
    EXPECT_EQ(static_cast<const QImage&>(destination).pixel(0, 0), 0xFF000000u);

    // A window larger than the source would read past it: it is cut to the source.
    job.source.bytes_per_pixel = 4;
    source.set(3, 3, 9, 8, 7, 6);
    // Cutting the corners must leave offset and scale alone: source pixel 3, 3 still lands at 3,
    // 3, and the pixel beyond it becomes 0 instead of keeping the old black.
    job.window = {-5, -5, 100, 100, 0, 0, 1};
    ASSERT_TRUE(render_image(destination, job));
    EXPECT_EQ(static_cast<const QImage&>(destination).pixel(3, 3), word(9, 8, 7, 6));
    EXPECT_EQ(static_cast<const QImage&>(destination).pixel(4, 4), 0u);
}

namespace {

void put(std::ofstream& out, const void* data, size_t bytes) { out.write(static_cast<const char*>(data), std::streamsize(bytes)); }

// Callers name T explicitly, which fixes the width of each value in the file whatever the
// argument's own type.
template <typename T>
void put_value(std::ofstream& out, T v)
{
    put(out, &v, sizeof v);
}

// Source and lattice are borrowed from the test's locals, as are the pointers within job. Width
// and height are the destination's, which differ from the source's in the zoomed cases.
struct reference_case {
    const char* what;
    picture* source;
    const std::vector<ov::pixel_argb16>* lattice;
    render_job job;
    int width, height;
};

} // namespace

// Every channel level, spike and random lattices, hatching, show-original, outside pixels and the screen
// mapping, against an independent numpy evaluation, pixel by pixel.
TEST(render_through_lut, matches_the_independent_reference_on_every_pixel)
{
    std::mt19937 random(2024);
    picture levels = all_levels();
    picture noise(97, 53);
    for (uint8_t& b : noise.bytes)
        b = uint8_t(random());
    // Overwrites the start of the random first row with colours at or next to the limits: x = 0
    // gives 255, 254, 0, x = 1 gives 255, 255, 1 and x = 12 gives 0, 0, 0. It must follow the
    // random fill.
    for (int x = 0; x < 20; ++x)
        noise.set(x, 0, x < 10 ? 255 : 0, x < 10 ? 254 + x % 2 : x % 3, x % 2);

    const std::vector<ov::pixel_argb16> id = identity_lattice();
    const std::vector<ov::pixel_argb16> noisy = random_lattice(random);
    // One node spiking on every channel: shows the order of the lerps and their rounding.
    std::vector<ov::pixel_argb16> spike = id;
    spike[ov::lut3d::index(8, 9, 10)] = {65535, 0, 65535, 0};
    // This node lies on the last plane of two axes. Node 16 takes part from level 240 on: 240 ×
    // 257 / 4096 = 15.06, while 239 gives 14.996.
    spike[ov::lut3d::index(15, 16, 16)] = {0, 65535, 1, 0};
    std::vector<uint32_t> display(size_t(1) << 24);
    for (size_t i = 0; i < display.size(); ++i)
        display[i] = uint32_t(0xFF000000u | ((i * 2246822519u) >> 7 & 0xFFFFFF));

    // The returned job points into both arguments, so they must be variables that outlive it, not
    // temporaries.
    auto with = [](picture& source, const std::vector<ov::pixel_argb16>& lattice, auto change) {
        render_job job = job_for(source, lattice);
        change(job);
        return job;
    };
    // Cases that examine hatching or the screen table clear final, which job_for sets. The zoomed
    // case runs past its window on all sides: columns go from −2.3 to 93.5 against 3 to 90.
    std::vector<reference_case> cases = {
        {"levels, identity", &levels, &id, with(levels, id, [](render_job&) {}), 256, 256},
        {"levels, spike", &levels, &spike, with(levels, spike, [](render_job&) {}), 256, 256},
        {"levels, random", &levels, &noisy, with(levels, noisy, [](render_job&) {}), 256, 256},
        {"noise, random, zoomed and scrolled", &noise, &noisy,
         with(noise, noisy, [](render_job& j) { j.window = {3, 2, 90, 50, -2.3f, -1.1f, 0.37f}; }), 260, 150},
        {"noise, hatching", &noise, &noisy,
         with(noise, noisy, [](render_job& j) { j.final = false, j.hatching = true; }), 97, 53},
        {"noise, identity, hatching", &noise, &id,
         with(noise, id, [](render_job& j) { j.final = false, j.hatching = true; }), 97, 53},
        {"noise, show original, hatching", &noise, &noisy,
         with(noise, noisy, [](render_job& j) { j.final = false, j.hatching = true, j.show_original = true; }), 97, 53},
        {"noise, reduced", &noise, &spike,
         with(noise, spike, [](render_job& j) { j.window = {0, 0, 96, 52, 0.5f, 0.25f, 2.7f}; }), 40, 20},
        {"noise, display map", &noise, &noisy,
         with(noise, noisy, [&](render_job& j) { j.final = false, j.display_lut = display.data(); }), 97, 53},
        {"noise, display map while picking", &noise, &noisy,
         with(noise, noisy, [&](render_job& j) { j.final = false, j.pick_mode = 1, j.display_lut = display.data(); }),
         97, 53},
    };

    const std::string dir = vexora_test::make_temp_dir("render");
    {
        // The block closes the stream, which flushes the file before the Python program opens it.
        std::ofstream in(dir + "/in.bin", std::ios::binary);
        for (const reference_case& c : cases) {
            const render_job& j = c.job;
            // Each case is a header of 16 four-byte values (eight integers, three floats, five
            // integers), then the lattice and the source bytes, with no separators. The reader
            // depends on this order and on the sizes in the header.
            for (int v : {c.width, c.height, c.source->width, c.source->height, j.window.x0, j.window.y0, j.window.x1,
                          j.window.y1})
                put_value<int32_t>(in, v);
            for (float v : {j.window.offset_x, j.window.offset_y, j.window.scale})
                put_value<float>(in, v);
            for (int v : {int(j.final), int(j.show_original), int(j.hatching), j.pick_mode, int(j.display_lut != nullptr)})
                put_value<int32_t>(in, v);
            put(in, c.lattice->data(), c.lattice->size() * sizeof(ov::pixel_argb16));
            put(in, c.source->bytes.data(), c.source->bytes.size());
            // The last header value announces whether this table follows.
            if (j.display_lut != nullptr)
                put(in, j.display_lut, display.size() * 4);
        }
    }
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(),
                                        vexora_test::source_dir() + "/tests/application/render_through_lut_reference.py",
                                        dir + "/in.bin", dir + "/out.bin"}),
              0);
    std::ifstream out(dir + "/out.bin", std::ios::binary);
    for (const reference_case& c : cases) {
        std::vector<uint32_t> expected(size_t(c.width) * c.height);
        // Results lie back to back in the order of the cases, so each is read once and shared by
        // all members. A short file sets the stream's fail state, which the assertion catches
        // before stale zeros are compared.
        out.read(reinterpret_cast<char*>(expected.data()), std::streamsize(expected.size() * 4));
        ASSERT_TRUE(out) << c.what;
        for (const named_member& m : members()) {
            const std::vector<uint32_t> actual = run(m.fn, c.job, c.width, c.height);
            int wrong = 0;
            for (size_t i = 0; i < actual.size(); ++i)
                if (actual[i] != expected[i] && ++wrong <= 3)
                    ADD_FAILURE() << c.what << ", " << m.name << ": pixel " << i % c.width << ", " << i / c.width
                                  << " is " << std::hex << actual[i] << " not " << expected[i] << std::dec;
            EXPECT_EQ(wrong, 0) << c.what << ", " << m.name;
        }
    }
}

TEST(render_through_lut, windows_of_views_and_whole_images)
{
    // Exact float comparison works because the offsets and scales in these cases are representable
    // without rounding.
    auto same = [](const render_window& a, const render_window& b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.offset_x == b.offset_x &&
               a.offset_y == b.offset_y && a.scale == b.scale;
    };
    struct window_case {
        const char* what;
        QPointF top_left, bottom_right;
        double m11;
        render_window want;
    } cases[] = {
        {"zoomed in on the middle", {10.5, 20.25}, {60.5, 45.25}, 2.0, {10, 20, 60, 45, 10.5f, 20.25f, 0.5f}},
        {"scrolled past the top left", {-5.5, -3}, {94.5, 57}, 1.0, {0, 0, 94, 56, -5.5f, -3, 1}},
        {"zoomed out past every edge", {-50, -30}, {150, 90}, 0.5, {0, 0, 99, 59, -50, -30, 2}},
        {"showing none of it", {200, 10}, {300, 50}, 1.0, {0, 0, -1, -1, 200, 10, 1}},
    };
    // The far corner is exclusive before it becomes an inclusive index: 94.5 gives 94, but 57
    // gives 56. Indices are cut to the 100 × 60 image while offsets keep their fraction and sign,
    // and scale is 1 / m11. Missing the image on one axis empties both, with ends of −1.
    for (const window_case& c : cases) {
        const render_window w = view_render_window(c.top_left, c.bottom_right, QSize(100, 60), c.m11);
        EXPECT_TRUE(same(w, c.want)) << c.what << ": " << w.x0 << " " << w.y0 << " " << w.x1 << " " << w.y1 << " "
                                     << w.offset_x << " " << w.offset_y << " " << w.scale;
    }
    EXPECT_TRUE(same(whole_image_window(QSize(4000, 3000), 4), {0, 0, 3999, 2999, 0, 0, 4}));
    EXPECT_TRUE(same(whole_image_window(QSize(7, 5)), {0, 0, 6, 4, 0, 0, 1}));
}
