// The build-time artwork as other tools see it: valid PNG files of 8-bit RGBA, and film strips large enough for
// every frame the widgets cut out of them.
#include "support/test_support.h"

#include <QDirIterator>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QString pictures_dir()
{
    return QString::fromStdString(vexora_test::binary_dir()) + "/ov_toolkit/artwork/pictures";
}

std::vector<std::string> all_pictures()
{
    std::vector<std::string> files;
    QDirIterator it(pictures_dir(), {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(it.next().toStdString());
    return files;
}

TEST(make_artwork, every_picture_passes_pngcheck_and_is_8_bit_rgba)
{
    const std::vector<std::string> files = all_pictures();
    ASSERT_GE(files.size(), 29u);
    std::vector<std::string> check = {"pngcheck", "-q"};
    check.insert(check.end(), files.begin(), files.end());
    std::string output;
    EXPECT_EQ(vexora_test::run_program(check, &output), 0) << output;
    for (const std::string& file : files) {
        std::string described;
        ASSERT_EQ(vexora_test::run_program({"identify", "-format", "%z %[channels]", file}, &described), 0);
        EXPECT_EQ(described, "8 srgba") << file;
    }
}

TEST(make_artwork, strips_hold_the_last_frame_of_every_source_rectangle)
{
    struct strip {
        const char* path;
        QRect last_frame; // the source rectangle of the highest frame
    };
    const strip strips[] = {
        {"gui/fader/fader_small.png", {2, 32 * 120 + 10, 81, 12}},
        {"gui/fader/fader_small_disabled.png", {2, 3850, 81, 12}},
        {"gui/fader/fader_medium_no_center_mark.png", {8, 40 * 120 + 9, 185, 22}},
        {"gui/fader/fader_normal_center_mark.png", {10, 4809, 230, 22}},
        {"gui/fader/fader_normal_no_center_mark.png", {10, 4809, 230, 22}},
        {"gui/fader/fader_normal_center_mark_vertical.png", {4809, 10, 22, 230}},
        {"gui/fader/fader_normal_no_center_mark_vertical.png", {4809, 10, 22, 230}},
        {"gui/poti/gui.png", {18, 69 * 60 + 17, 33, 40}},
    };
    for (const strip& s : strips) {
        const QImage image(pictures_dir() + "/" + s.path);
        ASSERT_FALSE(image.isNull()) << s.path;
        EXPECT_TRUE(image.rect().contains(s.last_frame)) << s.path << " is " << image.width() << "x" << image.height();
        // The last frame is drawn, not left empty (a strip may leave a window for what its owner paints behind).
        int drawn = 0;
        for (int y = s.last_frame.top(); y <= s.last_frame.bottom(); ++y)
            for (int x = s.last_frame.left(); x <= s.last_frame.right(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(drawn, s.last_frame.width() * s.last_frame.height() / 4) << s.path;
    }
}

} // namespace
