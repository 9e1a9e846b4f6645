#include "ov/cone_lut.h"
#include "ov/lut_filter_image.h"

#include "support/test_support.h"

#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

ov::lut3d identity()
{
    ov::lut3d lut;
    lut.set_identity();
    return lut;
}

// A gentle look of two overlapping cone points, away from white: no slope much above the identity's.
ov::lut3d graded()
{
    auto p = [](int r, int g, int b, int tr, int tg, int tb, int radius, int falloff) {
        ov::cone_point c;
        c.source = {uint16_t(b), uint16_t(g), uint16_t(r), 0};
        c.target = {uint16_t(tb), uint16_t(tg), uint16_t(tr), 0};
        c.radius = radius;
        c.falloff = ov::falloff_type(falloff);
        return c;
    };
    const ov::cone_point points[] = {p(45000, 30000, 20000, 49000, 31000, 18000, 40000, 0),
                                     p(20000, 30000, 50000, 17000, 29000, 53000, 40000, 2)};
    ov::lut3d lut;
    ov::fill_cone_lut(lut, points, std::size(points), false);
    return lut;
}

int widened(int v) { return v == 247 ? 248 : v; }

} // namespace

TEST(lut_filter_image, lerps_round_along_blue_then_red_then_green)
{
    // Corner values for which every other order of the three rounded lerps gives 2 instead of 3 in the upper
    // byte; input (13, 11, 4) sits at fractions 0.8125, 0.6875 and 0.25 of the first cell.
    const int corner[2][2][2] = {{{719, 827}, {515, 865}}, {{889, 284}, {856, 717}}}; // [r][g][b]
    ov::lut3d lut;
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
            for (int b = 0; b < 2; ++b) {
                const auto v = uint16_t(corner[r][g][b]);
                lut.lattice[ov::lut3d::index(r, g, b)] = {v, v, v, v};
            }
    EXPECT_EQ(ov::zl_filter_color(lut, 13, 11, 4), ov::pixel_argb(3, 3, 3, 3));
}

TEST(lut_filter_image, identity_png_keeps_every_colour_but_247)
{
    const ov::lut3d lut = identity();
    const std::string dir = vexora_test::make_temp_dir("zl");
    const std::string file = dir + "/filter.png";
    ASSERT_TRUE(lut.write_zl_filter_png(QString::fromStdString(file)));
    // Failures are told: a folder that is missing, a format nobody writes, a full disk (a file-size limit) over a
    // filter image the user kept, which stays whole.
    const std::string kept(96 * 1024, 'k');
    vexora_test::write_file(dir + "/full.png", kept);
    {
        const vexora_test::scoped_file_size_limit full(20000);
        for (const char* failing : {"/missing/filter.png", "/filter.unknown", "/full.png"})
            EXPECT_FALSE(lut.write_zl_filter_png(QString::fromStdString(dir + failing))) << failing;
    }
    EXPECT_TRUE(vexora_test::read_file(dir + "/full.png") == kept) << "the kept filter image was cut";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2) << "filter.png and full.png only";
    const QImage image(QString::fromStdString(file));
    ASSERT_EQ(image.size(), QSize(4096, 4096));
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);

    // Pixel n holds input (n >> 16, n >> 8 & 255, n & 255): black first, white last, a red step every 16 rows.
    size_t wrong = 0;
    for (uint32_t n = 0; n < (1u << 24); ++n) {
        const uint32_t expected = 0xff000000u | uint32_t(widened(int(n >> 16))) << 16 |
                                  uint32_t(widened(int((n >> 8) & 255))) << 8 | uint32_t(widened(int(n & 255)));
        const uint32_t actual = reinterpret_cast<const uint32_t*>(argb.constScanLine(int(n >> 12)))[n & 4095];
        if (actual != expected && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << n << ": " << std::hex << actual << " != " << expected;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(ov::zl_filter_color(lut, 247, 0, 255), ov::pixel_argb(248, 0, 255, 255));
}

TEST(lut_filter_image, whole_image_render_equals_the_single_colour_lookup)
{
    const ov::lut3d lut = graded();
    std::vector<uint32_t> pixels(size_t(1) << 24);
    ov::render_zl_filter(lut, pixels.data());
    size_t wrong = 0;
    for (uint32_t n = 0; n < pixels.size(); n += (n >> 16) >= 240 ? 1 : 997)
        if (pixels[n] != ov::zl_filter_color(lut, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)).argb() && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << n;
    EXPECT_EQ(wrong, 0u);
}

// The same lattice as a .cube through a trilinear reader of another maker, on a sample of the colours that
// includes every value near the top node. That reader writes trunc(x·255) where the filter image takes the
// upper byte of the 16-bit result, so the cube holds v / 65280 (= (v / 256) / 255) to compare like with like;
// it also puts node i at 255·i/16 rather than 16·i, which moves the sample by up to 0.06 of a node. Within
// that, a gentle look agrees within ±1, except where a channel is 247, which the filter image widens to 248.
TEST(lut_filter_image, matches_an_outside_trilinear_reader)
{
    const std::string ffmpeg = QStandardPaths::findExecutable("ffmpeg").toStdString();
    ASSERT_FALSE(ffmpeg.empty()) << "ffmpeg is needed";
    const std::string dir = vexora_test::make_temp_dir("ffmpeg");
    const ov::lut3d lut = graded();
    {
        std::ofstream cube(dir + "/look.cube");
        cube << "LUT_3D_SIZE 17\n";
        char line[64];
        for (int b = 0; b < 17; ++b)
            for (int g = 0; g < 17; ++g)
                for (int r = 0; r < 17; ++r) {
                    const ov::pixel_argb16 p = lut.lattice[ov::lut3d::index(r, g, b)];
                    std::snprintf(line, sizeof line, "%.8f %.8f %.8f\n", p.r / 65280.0, p.g / 65280.0, p.b / 65280.0);
                    cube << line;
                }
    }
    std::vector<int> levels;
    for (int v = 0; v < 240; v += 5)
        levels.push_back(v);
    for (int v = 240; v < 256; ++v)
        levels.push_back(v);
    ASSERT_EQ(levels.size(), 64u);
    std::string input;
    for (int r : levels)
        for (int g : levels)
            for (int b : levels)
                input += {char(r), char(g), char(b)};
    std::ofstream(dir + "/in.rgb", std::ios::binary) << input;

    ASSERT_EQ(vexora_test::run_program({ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                        "-pix_fmt", "rgb24", "-s", "512x512", "-i", dir + "/in.rgb", "-vf",
                                        "lut3d=file=" + dir + "/look.cube:interp=trilinear", "-f", "rawvideo",
                                        "-pix_fmt", "rgb24", dir + "/out.rgb"}),
              0);
    const std::string output = vexora_test::read_file(dir + "/out.rgb");
    ASSERT_EQ(output.size(), input.size());

    int worst = 0, worst_247 = 0, off_by_one = 0;
    for (size_t i = 0; i < input.size(); i += 3) {
        const uint8_t r = uint8_t(input[i]), g = uint8_t(input[i + 1]), b = uint8_t(input[i + 2]);
        const ov::pixel_argb ours = ov::zl_filter_color(lut, r, g, b);
        const int diff = std::max({std::abs(ours.r - uint8_t(output[i])), std::abs(ours.g - uint8_t(output[i + 1])),
                                   std::abs(ours.b - uint8_t(output[i + 2]))});
        if (r == 247 || g == 247 || b == 247) {
            worst_247 = std::max(worst_247, diff);
            continue;
        }
        off_by_one += diff == 1;
        if (diff > 1 && ++worst <= 5)
            ADD_FAILURE() << "input " << int(r) << " " << int(g) << " " << int(b) << " differs by " << diff << ": " << int(ours.r) << " " << int(ours.g) << " " << int(ours.b) << " vs " << int(uint8_t(output[i])) << " " << int(uint8_t(output[i + 1])) << " " << int(uint8_t(output[i + 2]));
    }
    EXPECT_EQ(worst, 0);
    EXPECT_LE(worst_247, 3);
    RecordProperty("off_by_one", off_by_one);
}
