// The host object's colour answers while a dialog's preview source is set, on the adapter's own code in this
// process, with a tiny host of the suites they use: a lattice scanned for the nearest transformed colour, and
// images converted through a host world (its rows put back in place, nothing done without the world).
#include "aex_handlers.h"
#include "aex_host_interface.h"
#include "editor_dialog.h"

#include "framework/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using ov1::aex_host_interface;
using ov1::preview_source;

// The suites: an interface without effect references, worlds in memory, a transform that inverts R, G, B.
struct world {
    int32_t type, width, height;
    std::vector<uint8_t> pixels;
    // Rows carry no padding: a world 3 pixels wide has rows of 12 bytes at 8 bits and 24 at 16
    // bits.
    uint64_t row() const { return uint64_t(width) * (type == AEGP_WorldType_16 ? 8 : 4); }
};
// Owns every live world, keyed by its own address, which doubles as the handle. Erasing an entry
// frees the pixels, so what is left here was never disposed.
std::map<AEGP_WorldH, std::unique_ptr<world>> worlds;
// How many of the next world requests fail; each failure counts it down, so 1 fails a single
// request and later ones succeed.
int new_fails = 0;

PF_Err world_new(int32_t, int32_t type, int32_t width, int32_t height, AEGP_WorldH* out)
{
    if (new_fails > 0) {
        --new_fails;
        return PF_Err_OUT_OF_MEMORY;
    }
    auto w = std::make_unique<world>(world{type, width, height, {}});
    // Filled with 0xCD rather than zero, so a colour byte that was never copied in comes out of
    // the transform as 0x32 instead of a plausible value.
    w->pixels.assign(w->row() * uint64_t(height), 0xCD);
    *out = reinterpret_cast<AEGP_WorldH>(w.get());
    // Moving the pointer into the map leaves the world at the same address, so the handle taken
    // above stays valid.
    worlds[*out] = std::move(w);
    return PF_Err_NONE;
}
PF_Err world_dispose(AEGP_WorldH w) { return worlds.erase(w) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM; }
// This and the two base address calls use at(), which throws on an unknown or disposed handle
// instead of creating an entry.
PF_Err world_row_bytes(AEGP_WorldH w, uint64_t* r)
{
    *r = worlds.at(w)->row();
    return PF_Err_NONE;
}
PF_Err world_base8(AEGP_WorldH w, PF_Pixel8** p)
{
    *p = reinterpret_cast<PF_Pixel8*>(worlds.at(w)->pixels.data());
    return PF_Err_NONE;
}
PF_Err world_base16(AEGP_WorldH w, PF_Pixel16** p)
{
    *p = reinterpret_cast<PF_Pixel16*>(worlds.at(w)->pixels.data());
    return PF_Err_NONE;
}
// Entries are positional; the null ones must not be called by the code under test.
const AEGP_WorldSuite3 world_suite{world_new,       world_dispose, nullptr,      nullptr,
                                   world_row_bytes, world_base8,   world_base16, nullptr, nullptr};

// Works in place and expects to be given one world as both source and destination.
PF_Err transform(AEGP_ItemViewP, AEGP_WorldH source, AEGP_WorldH destination)
{
    world& w = *worlds.at(destination);
    EXPECT_EQ(source, destination);
    for (size_t i = 0; i < w.pixels.size(); ++i) {
        // Channel 0 is alpha and is left alone. At 16 bits two bytes make a channel: bytes 2 and 3
        // both give 1, so a value is inverted whole.
        const size_t channel = w.type == AEGP_WorldType_16 ? i / 2 % 4 : i % 4;
        if (channel != 0)
            w.pixels[i] = uint8_t(~w.pixels[i]);
    }
    return PF_Err_NONE;
}
const PF_ColorSettingsSuite3 color_suite{nullptr, transform};
const AEGP_PFInterfaceSuite1 interface_suite{nullptr};

int32_t acquire(const char* name, int32_t, const void** suite)
{
    const std::string n = name;
    *suite = n == kAEGPWorldSuite ? static_cast<const void*>(&world_suite)
             : n == kPFColorSettingsSuite ? static_cast<const void*>(&color_suite)
             : n == kAEGPPFInterfaceSuite ? static_cast<const void*>(&interface_suite)
                                          : nullptr;
    return *suite ? 0 : 1;
}
int32_t release(const char*, int32_t) { return 0; }
SPBasicSuite basic{acquire, release};

struct preview_fixture {
    PF_InData in{};
    std::shared_ptr<ov1::icomponent_v1> component = ov1::make_component();
    std::shared_ptr<aex_host_interface> host = std::make_shared<aex_host_interface>(component);
    std::unique_ptr<preview_source> source;
    preview_fixture()
    {
        in.appl_id = four_cc("Othr");
        in.pica_basicP = &basic;
        // Made last, because it receives the address of the input data, whose suite pointer has to
        // be set by then.
        source = std::make_unique<preview_source>(&in, host.get());
    }
    ~preview_fixture()
    {
        // Ended by hand so that the check below sees the worlds after the source is gone; clearing
        // the map keeps a leftover from failing the next test too.
        source.reset();
        EXPECT_TRUE(worlds.empty());
        worlds.clear();
    }
};

TEST(aex_host_preview, nothing_is_answered_without_a_dialog)
{
    std::shared_ptr<ov1::icomponent_v1> component = ov1::make_component();
    aex_host_interface host(component);
    ov1::color4f colour{1, 0.3f, 0.3f, 0.3f};
    EXPECT_FALSE(host.has_preview());
    EXPECT_FALSE(host.find_nearest_color(colour));
    EXPECT_EQ(colour.r, 0.3f);
    ov1::image picture(2, 2, ov1::image_format_argb8);
    EXPECT_FALSE(host.convert_image(picture));
    EXPECT_FALSE(host.in_dialog());
    {
        preview_fixture f;
        EXPECT_TRUE(f.host->in_dialog());
        EXPECT_FALSE(f.host->has_preview()) << "no effect reference: no view transform";
        EXPECT_FALSE(f.host->find_nearest_color(colour)) << "and no lattice";
    }
}

TEST(aex_host_preview, the_nearest_transformed_lattice_point_wins_the_first_of_equals)
{
    preview_fixture f;
    // A transformed lattice where every point moved to 1 − its value; points 0 and 1 share one colour.
    std::vector<PF_PixelFloat> lattice(ov1::lattice_points);
    for (int i = 0; i < ov1::lattice_points; ++i) {
        // Blue runs fastest, 18 steps of 15 per axis. Point 5000 is r 15, g 7, b 14, the colour
        // 225, 105, 210.
        const int r = i / 324, g = i / 18 % 18, b = i % 18;
        lattice[size_t(i)] = {1, 1 - 15 * r / 255.0f, 1 - 15 * g / 255.0f, 1 - 15 * b / 255.0f};
    }
    lattice[1] = lattice[0];
    // Without an effect reference the source has no lattice, so one is put in by hand.
    f.source->transformed_lattice = lattice.data();
    struct case_ {
        ov1::color4f seen;
        float r, g, b;
    };
    // The comparisons below are exact, so the expected values are products with this step;
    // dividing by 255 could differ in the last bit.
    const float step = 1.0f / 255.0f;
    const std::vector<case_> cases = {
        {{0.5f, 1, 1, 1}, 0, 0, 0},                                         // the first of two equal
        {{1, lattice[5000].red, lattice[5000].green, lattice[5000].blue}, 15 * (5000 / 324) * step,
         15 * (5000 / 18 % 18) * step, 15 * (5000 % 18) * step},          // a transformed point maps back exactly
        {{1, -3, 7, 0.52f}, 255 * step, 0, 120 * step}, // far outside: the nearest all the same
    };
    for (const case_& c : cases) {
        ov1::color4f colour = c.seen;
        ASSERT_TRUE(f.host->find_nearest_color(colour));
        EXPECT_EQ(colour.a, c.seen.a) << "alpha stays";
        EXPECT_EQ(colour.r, c.r);
        EXPECT_EQ(colour.g, c.g);
        EXPECT_EQ(colour.b, c.b);
    }
}

TEST(aex_host_preview, images_convert_in_place_with_bottom_up_rows_put_back)
{
    preview_fixture f;
    for (const uint32_t format : {uint32_t(ov1::image_format_argb8), uint32_t(ov1::image_format_argb16_ae)})
        for (const uint32_t bottom_up : {0u, 1u}) {
            ov1::image picture(3, 2, format);
            picture.bottom_up = bottom_up;
            // Each row gets its own byte, 0x01 and 0x41, so swapped rows would show. Red should
            // then read 0xFE and 0xBE in either row order.
            for (int64_t y = 0; y < 2; ++y)
                std::memset(picture.row(y), int(y * 0x40 + 1), size_t(picture.row_bytes));
            ASSERT_TRUE(f.host->convert_image(picture));
            for (int64_t y = 0; y < 2; ++y) {
                const uint8_t* row = picture.row(y);
                const int bytes = format == ov1::image_format_argb8 ? 1 : 2;
                EXPECT_EQ(row[0], uint8_t(y * 0x40 + 1)) << "alpha stays, row " << y;
                EXPECT_EQ(row[bytes], uint8_t(~(y * 0x40 + 1))) << "red inverted, row " << y;
            }
        }
    // Fails just the next world request, the one the conversion below makes.
    new_fails = 1;
    ov1::image picture(3, 2, ov1::image_format_argb8);
    std::memset(picture.data, 7, 24);
    EXPECT_FALSE(f.host->convert_image(picture)) << "no world: nothing converted";
    // Byte 1 is the first pixel's red; a conversion would have made it 0xF8.
    EXPECT_EQ(picture.data[1], 7);
}

} // namespace
