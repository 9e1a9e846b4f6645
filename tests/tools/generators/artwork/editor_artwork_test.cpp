// The plug-in editor's generated pictures as other tools see them: valid PNG files at the pixel sizes the editor
// lays its controls out by, with every frame its controls cut out drawn and the states told apart.
#include "support/test_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace {

struct pinned {
    const char* name;
    int width, height;
};

// Every picture the editor and its toolbar load, with the pixel size they are laid out by.
const pinned pictures[] = {
    {"cone.png", 440, 338},         {"panel.png", 9, 9},
    {"button.png", 23, 44},         {"button_medium.png", 33, 44},
    {"button_wide.png", 46, 44},    {"pipette_plus.png", 30, 26},
    {"pipette.png", 30, 26},        {"farbkreise2.png", 46, 26},
    {"farbkreise3.png", 72, 26},    {"step_back.png", 22, 14},
    {"step_forward.png", 22, 14},   {"maske.png", 24, 24},
    {"auto_radius.png", 22, 22},    {"auge.png", 32, 24},
    {"auto_radius_all.png", 30, 32}, {"loeschen.png", 26, 28},
    {"undo.png", 30, 24},           {"slider_handle.png", 26, 16},
    {"falloff.png", 63, 57},        {"checkbox.png", 16, 96},
    {"panel_top.png", 9, 9},        {"panel_first.png", 9, 9},
    {"button_lut.png", 46, 44},     {"logo_small.png", 436, 48},
    {"help.png", 20, 42},           {"preset_menu.png", 370, 44},
    {"preset_menu_clicked.png", 370, 44}, {"save.png", 56, 56},
    {"delete.png", 52, 56},         {"delete_disabled.png", 52, 56},
    {"lut_export.png", 127, 40},    {"close.png", 60, 48},
    {"reset.png", 60, 48},          {"bypass.png", 64, 48},
    {"ov_icon.ico", 48, 48},
};

const char* const icons[] = {"pipette_plus.png", "pipette.png", "farbkreise2.png", "farbkreise3.png",
                             "step_back.png", "step_forward.png", "maske.png", "auto_radius.png", "auge.png",
                             "auto_radius_all.png", "loeschen.png", "undo.png", "help.png", "save.png",
                             "delete.png", "lut_export.png", "close.png", "reset.png", "bypass.png"};

std::string path(const std::string& name)
{
    return std::string(VEXORA_EDITOR_ARTWORK_DIR) + "/" + name;
}

QImage load(const std::string& name)
{
    QImage image(QString::fromStdString(path(name)), "PNG");
    EXPECT_FALSE(image.isNull()) << name;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixels of a part of a picture, and how many of them are not fully transparent.
QImage part(const QImage& image, QRect r)
{
    return image.copy(r);
}
int drawn(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

TEST(editor_artwork, every_picture_passes_pngcheck_and_has_its_pinned_size)
{
    std::vector<std::string> check = {"pngcheck", "-q"};
    std::vector<std::string> describe = {"identify", "-format", "%f %m %w %h %z %[channels]\\n"};
    for (const pinned& p : pictures) {
        check.push_back(path(p.name));
        describe.push_back(path(p.name));
    }
    std::string output;
    EXPECT_EQ(vexora_test::run_program(check, &output), 0) << output;

    std::string described;
    ASSERT_EQ(vexora_test::run_program(describe, &described), 0) << described;
    std::map<std::string, std::string> seen;
    std::istringstream lines(described);
    for (std::string line; std::getline(lines, line);)
        seen[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    EXPECT_EQ(seen.size(), std::size(pictures));
    for (const pinned& p : pictures) {
        // The window icon is a PNG picture too, whatever its name says.
        const std::string expected = "PNG " + std::to_string(p.width) + " " + std::to_string(p.height) + " 8 srgba";
        EXPECT_EQ(seen[p.name], expected) << p.name;
    }
}

TEST(editor_artwork, icons_draw_four_frames_for_hover_and_state)
{
    for (const char* name : icons) {
        const QImage image = load(name);
        const double fw = image.width() / 2.0, fh = image.height() / 2.0;
        // Whole pixels of each frame (a half pixel between the columns belongs to neither).
        auto frame = [&](int column, int row) {
            const int left = int(std::ceil(column * fw)), top = int(std::ceil(row * fh));
            const int right = int(std::floor((column + 1) * fw)), bottom = int(std::floor((row + 1) * fh));
            return part(image, QRect(left, top, right - left, bottom - top));
        };
        const QImage normal = frame(0, 0), hovered = frame(1, 0), on = frame(0, 1), on_hovered = frame(1, 1);
        for (const QImage* f : {&normal, &hovered, &on, &on_hovered})
            EXPECT_GT(drawn(*f), f->width() * f->height() / 12) << name << ": every frame shows the icon";
        EXPECT_NE(normal, hovered) << name;
        EXPECT_NE(normal, on) << name;
        EXPECT_NE(hovered, on_hovered) << name;
    }
    // 127 does not halve: the pixel column across the middle stays empty, so neither frame shows the other.
    const QImage lut = load("lut_export.png");
    EXPECT_EQ(drawn(part(lut, QRect(63, 0, 1, 40))), 0);

    // The disabled delete icon looks the same whatever the pointer does.
    const QImage disabled = load("delete_disabled.png");
    EXPECT_EQ(part(disabled, QRect(0, 0, 26, 28)), part(disabled, QRect(26, 0, 26, 28)));
    EXPECT_NE(part(disabled, QRect(0, 0, 26, 28)), part(load("delete.png"), QRect(0, 0, 26, 28)));
}

TEST(editor_artwork, strips_and_backgrounds_draw_every_frame_they_are_cut_into)
{
    struct strip {
        const char* name;
        int frames; // stacked from the top, each height / frames high
    };
    for (const strip s : {strip{"button.png", 2}, strip{"button_medium.png", 2}, strip{"button_wide.png", 2},
                          strip{"button_lut.png", 2}, strip{"falloff.png", 3}, strip{"checkbox.png", 6}}) {
        const QImage image = load(s.name);
        const int h = image.height() / s.frames;
        ASSERT_EQ(h * s.frames, image.height()) << s.name;
        std::vector<QImage> frames;
        for (int f = 0; f < s.frames; ++f) {
            frames.push_back(part(image, QRect(0, f * h, image.width(), h)));
            EXPECT_GT(drawn(frames.back()), image.width() * h / 3) << s.name << " frame " << f;
            for (int g = 0; g < f; ++g)
                EXPECT_NE(frames[g], frames[f]) << s.name << ": frames " << g << " and " << f << " look alike";
        }
    }
    // The check box's frames: off, off pressed, on, on pressed, mixed, mixed pressed. The mark is what tells
    // on from off: the middle of the box is lit in the on and mixed frames only.
    const QImage box = load("checkbox.png");
    auto lit = [&](int frame) { return qGray(box.pixel(8, frame * 16 + 8)) > 120; };
    EXPECT_EQ((std::vector<bool>{lit(0), lit(1), lit(2), lit(3), lit(4), lit(5)}),
              (std::vector<bool>{false, false, true, true, true, true}));

    // Backgrounds the editor tiles or stretches are opaque, so nothing shows through them.
    for (const char* name : {"panel.png", "panel_top.png", "panel_first.png", "button.png", "button_medium.png",
                             "button_wide.png", "button_lut.png"}) {
        const QImage image = load(name);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << name << " at " << x << ", " << y;
    }
}

} // namespace
