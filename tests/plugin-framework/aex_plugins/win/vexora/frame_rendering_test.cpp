// Frames through the module: the pixel conversions, frames against the independent numpy reference and against
// ffmpeg's lut3d, the order of set-ups and renders under threads, and the failures a render can meet.
#include "aex_fixture.h"
#include "aex_plugins/win/vexora/pixel_conversion.h"

#include "plugin-framework/vexora/vexora_fixture.h"
#include "support/test_environment.h"
#include "support/test_files.h"
#include "vexora/skin_tone.h"

#include <bit>
#include <fstream>
#include <random>
#include <thread>

namespace {

// The nearest float to 1/255, given by its bits so that the tests multiply by exactly this value.
// It lies slightly above the true quotient.
const float in8 = std::bit_cast<float>(0x3B808081u);
// The nearest float to 1/32767, which is 2^-15 * (1 + 2^-15) and lies slightly below the true
// quotient. A product with it can therefore truncate to one less on the way back.
const float in16 = std::bit_cast<float>(0x38000100u);

// A look set through the host's controls: two points and every amount.
void set_look(ae_host::instance& t, float contrast = 20)
{
    // Colours are listed alpha, red, green, blue. The values go straight into the instance's
    // definitions without a change command, so a render has to pick them up from there by itself.
    t.param("Source Color 0").u.color.value = {255, 200, 100, 50};
    t.param("Target Color 0").u.color.value = {255, 220, 90, 40};
    t.param("Radius 0").u.float_slider.value = 90;
    t.param("Fall Off 0").u.popup.value = 2;
    t.param("Source Color 1").u.color.value = {255, 30, 60, 200};
    t.param("Target Color 1").u.color.value = {255, 40, 40, 220};
    t.param("Radius 1").u.float_slider.value = 150.5;
    t.param("Fall Off 1").u.popup.value = 3;
    t.param("Protect Skin Tones").u.float_slider.value = 40;
    t.param("Boost Skin Tones").u.float_slider.value = 25;
    t.param("Skin Tone Hue").u.float_slider.value = -15;
    // The one amount callers vary: opposite contrasts, such as 60 and -60, give two looks whose
    // frames can be told apart.
    t.param("Global Contrast").u.float_slider.value = contrast;
    t.param("Global Chroma").u.float_slider.value = -30;
    t.param("Global Luminance").u.float_slider.value = 10;
    t.param("Global Luminance x8").u.checkbox.value = 1;
}

// Parameter colours are divided by 255, whereas frame pixels are multiplied by in8. The two can
// differ in the last bit, so one must not replace the other where results are compared exactly.
ov1::color4f host_color(const PF_Pixel8& p)
{
    return {float(p.alpha) / 255.0f, float(p.red) / 255.0f, float(p.green) / 255.0f, float(p.blue) / 255.0f};
}

// Collects values as their raw bytes with no tags or separators, so the order and the exact type
// of every put() are the file format. A changed type shifts everything after it.
class binary_writer {
public:
    template <typename T>
    void put(const T& v)
    {
        const auto* p = reinterpret_cast<const char*>(&v);
        bytes.append(p, sizeof v);
    }
    std::string bytes;
};

// The reference's output for the look of `t` (its host values as the component receives them) on `pixels`.
std::vector<ov1::color4f> reference_mapping(ae_host::instance& t, const std::vector<ov1::color4f>& pixels)
{
    // From here to the pixels the writes follow the order in which the reference script reads
    // them. Reordering or dropping one would misplace all later fields without an error on this
    // side.
    binary_writer in;
    in.put(int32_t(1));
    const ov1::skin_tables tables = ov1::builtin_skin_tables();
    // Four bytes for each table entry, written without a count.
    in.bytes.append(reinterpret_cast<const char*>(tables.protect_weights.data()), ov1::lut_entries * 4);
    in.bytes.append(reinterpret_cast<const char*>(tables.tone_weights.data()), ov1::lut_entries * 4);
    in.put(tables.hue_negative);
    in.put(tables.hue_positive);
    in.put(int32_t(1)); // one case
    in.put(int32_t(0)); // the component's own tables
    // The six points, 0 to 5, are found by building the parameter names, so "Radius " and 3
    // address "Radius 3".
    for (int n = 0; n < 6; ++n) {
        const std::string num = std::to_string(n);
        // Any non-zero checkbox value is written as 1.
        in.put(int32_t(t.param("Enabled " + num).u.checkbox.value != 0));
        in.put(int32_t(t.param("Mask " + num).u.checkbox.value != 0));
        in.put(host_color(t.param("Source Color " + num).u.color.value));
        in.put(host_color(t.param("Target Color " + num).u.color.value));
        // The host keeps sliders as doubles; narrowing to float here gives the reference the
        // precision the component works with.
        in.put(float(t.param("Radius " + num).u.float_slider.value));
        in.put(int32_t(t.param("Fall Off " + num).u.popup.value));
    }
    const auto amount = [&](const char* name) { return float(t.param(name).u.float_slider.value); };
    const auto on = [&](const char* name) { return int32_t(t.param(name).u.checkbox.value != 0); };
    // The comma operator evaluates from left to right, so several writes on one line still keep
    // their order.
    in.put(on("Global Bypass")), in.put(amount("Protect Skin Tones")), in.put(amount("Boost Skin Tones"));
    in.put(amount("Global Contrast")), in.put(on("Global Contrast x8"));
    in.put(amount("Global Chroma")), in.put(on("Global Chroma x8"));
    in.put(amount("Global Luminance")), in.put(on("Global Luminance x8"));
    in.put(amount("Skin Tone Hue"));
    // The count comes first because the pixels follow without an end mark.
    in.put(int32_t(pixels.size()));
    for (const ov1::color4f& p : pixels)
        in.put(p);

    const std::string dir = vexora_test::make_temp_dir("reference");
    // The stream is a temporary, closed at the end of this statement. The file is therefore
    // complete before the script opens it.
    std::ofstream(dir + "/in.bin", std::ios::binary) << in.bytes;
    const std::string script = vexora_test::source_dir() + "/tests/plugin-framework/vexora/vexora_reference.py";
    // An assertion cannot be used in a function that returns a value, so a failed run is recorded
    // here and then caught by the size check below.
    EXPECT_EQ(vexora_test::run_program({vexora_test::python(), script, dir + "/in.bin", dir + "/out.bin"}), 0);
    const std::string out = vexora_test::read_file(dir + "/out.bin");
    // Starts as zeros with one entry for each pixel, so callers can index the result even when the
    // reference failed.
    std::vector<ov1::color4f> mapped(pixels.size());
    // The output begins with a lattice that is not needed here; the mapped pixels come right after
    // it.
    const size_t skip = sizeof(ov1::lut_lattice);
    if (out.size() != skip + pixels.size() * sizeof(ov1::color4f)) {
        ADD_FAILURE() << "reference output of " << out.size() << " bytes";
        return mapped;
    }
    std::memcpy(mapped.data(), out.data() + skip, pixels.size() * sizeof(ov1::color4f));
    return mapped;
}

} // namespace

TEST(aex_frame_rendering, conversions_are_the_scalar_products_and_keep_8_bit_values)
{
    // Goes through all 256 values, with red running the other way so that a mix-up of alpha and
    // red shows.
    for (int v = 0; v < 256; ++v) {
        const uint8_t b = uint8_t(v);
        const ov1::color4f c = ov1::pixel8_to_color({b, uint8_t(255 - v), b, 0});
        // Comparing bits and not values demands the very same float and also tells 0 from -0.
        ASSERT_EQ(std::bit_cast<uint32_t>(c.a), std::bit_cast<uint32_t>(float(v) * in8)) << v;
        ASSERT_EQ(std::bit_cast<uint32_t>(c.r), std::bit_cast<uint32_t>(float(255 - v) * in8)) << v;
        // Although the way back truncates, each of the 256 values must return unchanged.
        const PF_Pixel8 back = ov1::color_to_pixel8(c);
        ASSERT_EQ(back.alpha, b);
        ASSERT_EQ(back.red, 255 - v);
        ASSERT_EQ(back.green, b);
        ASSERT_EQ(back.blue, 0);
    }
    int lower = 0;
    // The 16-bit range includes 32768, so there are 32769 values and not a power of two.
    for (int v = 0; v <= 32768; ++v) {
        const uint16_t w = uint16_t(v);
        const ov1::color4f c = ov1::pixel16_to_color({w, 0, w, uint16_t(32768 - v)});
        ASSERT_EQ(std::bit_cast<uint32_t>(c.a), std::bit_cast<uint32_t>(float(v) * in16)) << v;
        ASSERT_EQ(std::bit_cast<uint32_t>(c.b), std::bit_cast<uint32_t>(float(32768 - v) * in16)) << v;
        const PF_Pixel16 back = ov1::color_to_pixel16(c);
        ASSERT_EQ(back.alpha, uint16_t(int32_t(c.a * 32767.0f)));
        // A value may come back one lower because in16 is below 1/32767 and the result is
        // truncated. It may not come back higher or two lower.
        ASSERT_TRUE(back.alpha == v || back.alpha == v - 1) << v;
        lower += back.alpha != v;
    }
    // Pins how many of the values lose a step, so a change in rounding or in the order of the
    // multiplications is noticed even when every value stays within one.
    EXPECT_EQ(lower, 768);
    // 32768 * in16 is 1 + 2^-15, so the host's largest 16-bit value lies slightly above 1 and is
    // not clamped.
    EXPECT_EQ(ov1::pixel16_to_color({32768, 0, 0, 0}).a, 1.0000305f);
    // In the other direction 1 gives 32767 and not 32768, because the scale is 32767.
    EXPECT_EQ(ov1::color_to_pixel16({1, 1, 1, 1}).red, 32767);
    // Out of range: the low bits of the truncated value in every channel, not saturated (a component never gives
    // these).
    EXPECT_EQ(ov1::color_to_pixel8({2, -0.5f, 1.0039216f, 0}).alpha, uint8_t(510));
    // Two cases by hand: -0.5 * 255 = -127.5 truncates to -127, whose low byte is 129; 40 * 32767
    // = 1310680 keeps its low 16 bits, 65496. The int32_t step matters, since converting a
    // negative float straight to an unsigned type is undefined.
    for (const ov1::color4f& c : {ov1::color4f{2, -0.5f, 1.0039216f, -3.0f}, ov1::color4f{-1, 40.0f, 1.5f, 2.0001f}}) {
        const PF_Pixel8 p8 = ov1::color_to_pixel8(c);
        const PF_Pixel16 p16 = ov1::color_to_pixel16(c);
        const float channels[] = {c.a, c.r, c.g, c.b};
        const uint8_t bytes[] = {p8.alpha, p8.red, p8.green, p8.blue};
        const uint16_t words[] = {p16.alpha, p16.red, p16.green, p16.blue};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bytes[i], uint8_t(int32_t(channels[i] * 255.0f))) << channels[i];
            EXPECT_EQ(words[i], uint16_t(int32_t(channels[i] * 32767.0f))) << channels[i];
        }
    }
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 100000; ++i) {
        const ov1::color4f c{unit(random), unit(random), unit(random), unit(random)};
        const PF_Pixel8 p8 = ov1::color_to_pixel8(c);
        const PF_Pixel16 p16 = ov1::color_to_pixel16(c);
        ASSERT_EQ(p8.green, uint8_t(int32_t(c.g * 255.0f)));
        ASSERT_EQ(p16.blue, uint16_t(int32_t(c.b * 32767.0f)));
    }
}

// Every frame equals the independent reference of the look, with the host's conversions, pixel for pixel.
TEST(aex_frame_rendering, frames_equal_the_independent_reference_at_8_and_16_bits)
{
    auto host = aex_test::started_host();
    // The frame is divided among three threads, so the comparison also covers how the parts fit
    // together.
    host->threads = 3;
    auto target = host->new_instance();
    set_look(*target);
    for (const bool deep : {false, true}) {
        ae_host::frame input = aex_test::pattern(deep), output(64, 32, deep);
        ASSERT_EQ(host->render(*target, input, output), PF_Err_NONE);
        std::vector<ov1::color4f> pixels;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                // The reference receives floats converted with the same factors as the module's.
                // Pixels are appended row by row, which is what lets y * 64 + x find them again
                // below.
                if (deep) {
                    const PF_Pixel16 p = input.at16(x, y);
                    pixels.push_back({float(p.alpha) * in16, float(p.red) * in16, float(p.green) * in16,
                                      float(p.blue) * in16});
                } else {
                    const PF_Pixel8 p = input.at8(x, y);
                    pixels.push_back({float(p.alpha) * in8, float(p.red) * in8, float(p.green) * in8,
                                      float(p.blue) * in8});
                }
            }
        const std::vector<ov1::color4f> mapped = reference_mapping(*target, pixels);
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                const ov1::color4f& m = mapped[size_t(y * 64 + x)];
                const float scale = deep ? 32767.0f : 255.0f;
                // Truncated and not rounded, as the module's conversions do; rounding here would
                // report many channels one step off.
                const int32_t want[4] = {int32_t(m.a * scale), int32_t(m.r * scale), int32_t(m.g * scale),
                                         int32_t(m.b * scale)};
                int32_t got[4];
                if (deep) {
                    const PF_Pixel16 p = output.at16(x, y);
                    // Brings both depths into one int32_t array so that a single comparison serves
                    // them. The temporary array lives until the copy is done.
                    std::copy_n(std::array<int32_t, 4>{p.alpha, p.red, p.green, p.blue}.begin(), 4, got);
                } else {
                    const PF_Pixel8 p = output.at8(x, y);
                    std::copy_n(std::array<int32_t, 4>{p.alpha, p.red, p.green, p.blue}.begin(), 4, got);
                }
                // The expected value is masked to the channel's width because the conversion keeps
                // the low bits. Every mismatch is counted, but only the first five are printed.
                for (int ch = 0; ch < 4; ++ch)
                    if (got[ch] != (want[ch] & (deep ? 0xFFFF : 0xFF)) && ++wrong <= 5)
                        ADD_FAILURE() << (deep ? "16" : "8") << " bit, pixel " << x << "," << y << " channel " << ch
                                      << ": " << got[ch] << ", reference " << want[ch];
            }
        EXPECT_EQ(wrong, 0);
    }
    aex_test::expect_balanced(*host);
}

// ffmpeg's lut3d with the look's exported .cube agrees with the module's 8-bit frame within one step.
TEST(aex_frame_rendering, ffmpeg_applies_the_exported_cube_as_the_module_renders)
{
    auto host = aex_test::started_host();
    auto target = host->new_instance();
    set_look(*target);
    // Every colour on a grid of 8-bit values.
    const int width = 52 * 52, height = 52;
    ae_host::frame input(width, height, false), output(width, height, false);
    // 52 steps of 5 reach exactly 255 (51 * 5). Red and green share the column, r * 52 + g, and
    // blue is the row, which makes 2704 * 52 = 140608 pixels, one for each colour.
    for (int r = 0; r < 52; ++r)
        for (int g = 0; g < 52; ++g)
            for (int b = 0; b < 52; ++b)
                input.at8(r * 52 + g, b) = {255, uint8_t(r * 5), uint8_t(g * 5), uint8_t(b * 5)};
    ASSERT_EQ(host->render(*target, input, output), PF_Err_NONE);

    // The same look in an effect of our own, exported as the editor exports it.
    vexora_test::effect e;
    // Starts at 1 because parameter 0 is the input layer. The rest are matched by name and kind,
    // so the order of the parameters in the effect does not matter.
    for (size_t i = 1; i < target->params.size(); ++i) {
        const PF_ParamDef& d = target->params[i];
        // Kinds without a case carry no value of the look and are passed over.
        switch (d.param_type) {
        case PF_Param_COLOR:
            e.set_color(d.name, host_color(d.u.color.value));
            break;
        case PF_Param_FLOAT_SLIDER:
            e.set_wide(d.name, float(d.u.float_slider.value));
            break;
        case PF_Param_POPUP:
            e.set_wide_integral(d.name, d.u.popup.value);
            break;
        case PF_Param_CHECKBOX:
            e.set_bool(d.name, d.u.checkbox.value != 0);
            break;
        }
    }
    e.render_begin();
    ov1::lut3d lut(2);
    ASSERT_TRUE(e.cone().export_lut(&lut));
    const std::string dir = vexora_test::make_temp_dir("ffmpeg");
    ASSERT_TRUE(lut.write_cube(dir + "/look.cube", 17, "", ""));

    // Three bytes a pixel, row by row and without alpha, as rgb24 expects. The frame has no
    // header, so its size is given on the command line.
    std::string rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PF_Pixel8 p = input.at8(x, y);
            rgb += {char(p.red), char(p.green), char(p.blue)};
        }
    std::ofstream(dir + "/in.rgb", std::ios::binary) << rgb;
    // Trilinear is asked for by name because lut3d would otherwise interpolate tetrahedrally,
    // which gives other values between the lattice points.
    ASSERT_EQ(vexora_test::run_program({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                        "-pix_fmt", "rgb24", "-s", std::to_string(width) + "x" + std::to_string(height),
                                        "-i", dir + "/in.rgb", "-vf",
                                        "lut3d=file=" + dir + "/look.cube:interp=trilinear", "-f", "rawvideo",
                                        "-pix_fmt", "rgb24", dir + "/out.rgb"}),
              0);
    const std::string theirs = vexora_test::read_file(dir + "/out.rgb");
    // The loop below reads three bytes for every pixel, so a short file has to stop the test here.
    ASSERT_EQ(theirs.size(), rgb.size());
    int far = 0;
    size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, i += 3) {
            const PF_Pixel8 ours = output.at8(x, y);
            const int channels[3] = {ours.red, ours.green, ours.blue};
            // ffmpeg's bytes pass through uint8_t because char may be signed: 200 would otherwise
            // read as -56. One step of difference is allowed, since the cube is written as text
            // and both sides round on their own.
            for (int ch = 0; ch < 3; ++ch)
                if (std::abs(channels[ch] - int(uint8_t(theirs[i + ch]))) > 1 && ++far <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << ch << ": ours " << channels[ch]
                                  << ", ffmpeg " << int(uint8_t(theirs[i + ch]));
        }
    EXPECT_EQ(far, 0);
}

// Under threaded rendering another frame's set-up may come between a frame's set-up and its render: the render
// still shows its own frame's values.
TEST(aex_frame_rendering, a_render_shows_its_own_values_after_another_frames_setup)
{
    auto host = aex_test::started_host();
    auto first = host->new_instance();
    set_look(*first, 60);
    // A copy of the first instance and not a new one, so the two set-ups below stand for two
    // frames of one effect that differ in contrast.
    ae_host::instance second = *first;
    set_look(second, -60);
    ae_host::frame input = aex_test::pattern(false), alone(64, 32, false), interleaved(64, 32, false);
    ASSERT_EQ(host->render(*first, input, alone), PF_Err_NONE);
    ae_host::frame other(64, 32, false);
    ASSERT_EQ(host->render(second, input, other), PF_Err_NONE);
    // If the two looks gave the same picture, the final comparison could not tell whose values
    // were used.
    ASSERT_FALSE(other == alone);

    // The commands are sent one at a time to get an order that host->render would not produce. The
    // second set-up is the latest when the first frame renders, so values remembered from the last
    // set-up would give the wrong picture.
    ASSERT_EQ(host->send(PF_Cmd_FRAME_SETUP, first.get(), &interleaved.layer), PF_Err_NONE);
    ASSERT_EQ(host->send(PF_Cmd_FRAME_SETUP, &second, &interleaved.layer), PF_Err_NONE);
    // Sending the command directly bypasses host->render, so the input layer has to be put into
    // parameter 0 by hand.
    first->params[0].u.layer = input.layer;
    ASSERT_EQ(host->send(PF_Cmd_RENDER, first.get(), &interleaved.layer), PF_Err_NONE);
    EXPECT_TRUE(interleaved == alone);
    // Both set-ups get their set-down, as the balance check at the end expects everything to be
    // given back.
    EXPECT_EQ(host->send(PF_Cmd_FRAME_SETDOWN, first.get(), &interleaved.layer), PF_Err_NONE);
    EXPECT_EQ(host->send(PF_Cmd_FRAME_SETDOWN, &second, &interleaved.layer), PF_Err_NONE);
    aex_test::expect_balanced(*host);
}

// Two instances rendered from two host threads, each frame split among the host's threads: renders never
// overlap and every frame equals the one rendered alone.
TEST(aex_frame_rendering, instances_on_two_threads_render_one_after_the_other)
{
    auto host = aex_test::started_host();
    host->threads = 2;
    auto a = host->new_instance();
    auto b = host->new_instance();
    set_look(*a, 45);
    set_look(*b, -45);
    b->param("Global Chroma x8").u.checkbox.value = 1;
    ae_host::frame input8 = aex_test::pattern(false), input16 = aex_test::pattern(true);
    // One instance renders 16-bit frames and the other 8-bit, so state leaking between them would
    // show in the depth as well as in the look.
    ae_host::frame want_a(64, 32, true), want_b(64, 32, false);
    // The expected frames are rendered before any thread starts, with nothing else running.
    ASSERT_EQ(host->render(*a, input16, want_a), PF_Err_NONE);
    ASSERT_EQ(host->render(*b, input8, want_b), PF_Err_NONE);

    // Both threads add to this count. The workers only count, and the result is checked after they
    // have finished.
    std::atomic<int> wrong{0};
    const auto run = [&](ae_host::instance& target, ae_host::frame& input, const ae_host::frame& want) {
        for (int i = 0; i < 12; ++i) {
            // A fresh frame in every round, so a render that wrote nothing cannot pass on the
            // previous round's pixels.
            ae_host::frame out(64, 32, want.deep());
            if (host->render(target, input, out) != PF_Err_NONE || !(out == want))
                ++wrong;
        }
    };
    // Each thread works on its own copy, so neither writes parameters that the other reads.
    ae_host::instance a_copy = *a, b_copy = *b;
    // std::thread copies its arguments, so references have to be wrapped. The objects outlive the
    // threads because both are joined before the test goes on.
    std::thread one(run, std::ref(a_copy), std::ref(input16), std::cref(want_a));
    std::thread two(run, std::ref(b_copy), std::ref(input8), std::cref(want_b));
    one.join();
    two.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(host->overlapping_renders(), 0);
    aex_test::expect_balanced(*host);
}

TEST(aex_frame_rendering, failed_renders_leave_the_output_alone)
{
    auto host = aex_test::started_host();
    auto target = host->new_instance();
    ae_host::frame input = aex_test::pattern(false), output = aex_test::pattern(true);
    ae_host::frame untouched = aex_test::pattern(false);
    // The output begins with known contents, so even a partial write would be seen.
    output = untouched;
    // 33 is an arbitrary code that must come back from the render unchanged, not translated into
    // another error.
    host->faults.iterate_error = 33;
    EXPECT_EQ(host->render(*target, input, output), 33);
    EXPECT_TRUE(output == untouched);
    // Cleared so that the next failure has a single cause.
    host->faults.iterate_error = 0;

    std::vector<uint8_t> block = aex_test::flattened(*host, *target);
    // Flipping every bit of the byte is certain to change it, whatever it held.
    block[12] ^= 0xFF; // an id no instance has
    ae_host::instance stranger = *target;
    // The copy gets a handle of its own holding the altered block, which leaves the real
    // instance's data as it was. The test made this handle and therefore disposes of it before the
    // balance check.
    stranger.sequence_data = host->make_handle(block);
    stranger.params[0].u.layer = input.layer;
    EXPECT_EQ(host->send(PF_Cmd_RENDER, &stranger, &output.layer), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_TRUE(output == untouched);
    host->dispose_handle(stranger.sequence_data);
    aex_test::expect_balanced(*host);
}
