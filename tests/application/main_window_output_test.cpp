// The window's "To LUT", "To ZL" and image save: what the buttons write, where, and what the user is told.
#include "program_window_fixture.h"

#include "lut_cube.h"
#include "settings_keys.h"

#include "ov_toolkit/ov/exiftool_test_support.h"
#include "support/test_support.h"

#include "ov/hcl_lut_cone.h"
#include "ov/lut_filter_image.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <unistd.h>

#include <optional>

namespace {

struct window_output : vexora_test::program_window_fixture {
    // Saving starts the ExifTool bridge; it goes before the application does.
    static void TearDownTestSuite() { vexora_test::stop_bridge(); }
};

QByteArray cube_of(const ov::lut3d& lut, const QString& author, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(write_cube(buffer, lut, "Vexora", author, title));
    return bytes;
}

// Answers the save dialog with `file` and the chosen `filter`, recording what it was asked.
struct save_answers {
    QString file, filter;
    QStringList proposed, captions;
    save_file_question question()
    {
        return [this](QWidget*, const QString& caption, const QString& path, const QString&, QString* chosen) {
            captions << caption;
            proposed << path;
            *chosen = filter;
            return file;
        };
    }
};

// A look as the last calculation might have left it (the points' influence marking, say), unlike any the
// controls would make now: what the exports must write as it is, and saving must not.
void leave_a_look_behind(MainWindow& w)
{
    for (ov::pixel_argb16& p : w.working_lut.lattice)
        p = {uint16_t(65535 - p.b), uint16_t(p.g / 2), uint16_t(std::min(65535, p.r + 9000)), 65535};
}

} // namespace

TEST_F(window_output, to_lut_writes_the_shown_look_and_remembers_the_folder)
{
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("export"));
    QSettings().setValue("settings_author", "Ann");
    leave_a_look_behind(*window);
    const ov::lut3d shown = window->working_lut;

    save_answers dialog;
    window->ask_save = dialog.question();
    dialog.file = dir + "/look.final.CUBE";
    dialog.filter = "3DL (*.3dl)";
    top_bar_button("Export the current look as a 3D LUT")->click();

    // On a first run the dialog starts in the Pictures folder.
    ASSERT_EQ(dialog.proposed.size(), 1);
    EXPECT_EQ(dialog.captions[0], "Export as");
    EXPECT_EQ(dialog.proposed[0], pictures_folder_slash() + "/vexora lut");
    EXPECT_EQ(vexora_test::read_file(dir + "/look.final.CUBE"), cube_of(shown, "Ann", "look.final").toStdString());
    EXPECT_EQ(window->working_lut.lattice, shown.lattice) << "the export does not recalculate";
    EXPECT_EQ(window->last_lut_export_path, dir);
    EXPECT_EQ(QSettings().value("last_lut_export_path").toString(), dir);
    EXPECT_TRUE(shown_boxes.empty());

    // With a point's influence marked in the view, the export carries the marking as the view shows it.
    window->clear_cone();
    auto point = add_point(30000, 30000, 30000);
    point->show_influence = true;
    point->radius = 65535 * 2;
    window->calc_lut(false);
    const ov::lut3d marked = window->working_lut;
    dialog.file = dir + "/marked.cube";
    top_bar_button("Export the current look as a 3D LUT")->click();
    EXPECT_EQ(vexora_test::read_file(dir + "/marked.cube"), cube_of(marked, "Ann", "marked").toStdString());
    window->calc_lut(true);
    EXPECT_NE(window->working_lut.lattice, marked.lattice) << "the output look has no marking";

    // The next export starts there. A file with no suffix (from a dialog without a chosen filter) and a full disk
    // (a file-size limit) under a kept LUT fail, are told with the chosen file, and move nothing.
    const QString full = dir + "/full/look.3dl";
    QDir(dir).mkdir("full");
    const std::string kept(96 * 1024, 'k');
    vexora_test::write_file(full.toStdString(), kept);
    struct failing {
        QString file, suffix;
    } cases[] = {{dir + "/bare", ""}, {full, "3dl"}};
    for (const failing& c : cases) {
        dialog.file = c.file;
        dialog.filter.clear();
        shown_boxes.clear();
        {
            std::optional<vexora_test::scoped_file_size_limit> disk_full;
            if (c.file == full)
                disk_full.emplace(20000);
            top_bar_button("Export the current look as a 3D LUT")->click();
        }
        EXPECT_EQ(dialog.proposed.back(), dir + "/vexora lut");
        EXPECT_EQ(shown_boxes, std::vector<QString>{"Could not export filter as Lut|Could not export filter " + c.file +
                                                    " as LUT of type " + c.suffix +
                                                    ". You may not have permission to write to that directory."});
        EXPECT_EQ(window->last_lut_export_path, dir);
    }
    EXPECT_TRUE(vexora_test::read_file(full.toStdString()) == kept) << "the kept LUT was cut";
    EXPECT_EQ(vexora_test::listing(dir + "/full"), QStringList{"look.3dl"});
}

TEST_F(window_output, to_zl_writes_the_shown_look_as_the_filter_image)
{
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("filters"));
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orvane", "Zandrel").setValue("filters_location", dir);
    leave_a_look_behind(*window);
    save_answers dialog;
    window->ask_save = dialog.question();
    dialog.file = dir + "/mine";
    dialog.filter = "PNG (*.png)";
    top_bar_button("Export the current look to the Zandrel format")->click();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orvane", "Zandrel").clear();

    ASSERT_EQ(dialog.proposed.size(), 1);
    EXPECT_EQ(dialog.proposed[0], dir + "/filter.png");
    EXPECT_TRUE(shown_boxes.empty());
    const QImage image = QImage(dir + "/mine.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(4096, 4096));
    // Colours come out as the look left behind makes them.
    for (const auto& [r, g, b] : {std::array{117, 117, 117}, std::array{0, 0, 0}, std::array{255, 30, 200}}) {
        const uint32_t n = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        EXPECT_EQ(image.pixel(int(n & 4095), int(n >> 12)),
                  ov::zl_filter_color(window->working_lut, uint8_t(r), uint8_t(g), uint8_t(b)).argb())
            << r << " " << g << " " << b;
    }
}

TEST_F(window_output, save_writes_the_final_render_and_tells_when_it_cannot)
{
    QImage picture(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 255 - x));
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("save"));
    ASSERT_TRUE(picture.save(dir + "/photo.final.png"));
    window->image_area->load_file(dir + "/photo.final.png");
    QApplication::processEvents();
    window->clear_cone();
    auto point = add_point(30000, 30000, 30000);
    point->show_influence = true;
    point->radius = 65535 * 2;
    window->calc_lut(false);
    leave_a_look_behind(*window);

    save_answers dialog;
    window->ask_save = dialog.question();
    const QString before = window->dir_save;
    ASSERT_EQ(before, pictures_folder_slash());
    emit window->image_area->signal_image_save();
    EXPECT_EQ(dialog.proposed, QStringList{before + "/photo"});
    EXPECT_EQ(dialog.captions, QStringList{"Save Image"});
    EXPECT_EQ(window->dir_save, before) << "cancelled: nothing changes";

    // A bare name takes the chosen filter's suffix; the file holds the look calculated anew for output, not the
    // one left behind, and without the influence marking: with a point that moves nothing, the picture itself.
    QDir(dir).mkdir("out");
    dialog.file = dir + "/out/result";
    dialog.filter = "PNG(*.png)";
    emit window->image_area->signal_image_save();
    EXPECT_EQ(window->dir_save, dir + "/out");
    EXPECT_TRUE(shown_boxes.empty());
    EXPECT_EQ(QImage(dir + "/out/result.png").convertToFormat(QImage::Format_ARGB32), picture);
    EXPECT_EQ(window->render_window.x1, 63);
    EXPECT_EQ(window->render_window.y1, 47);

    // A full disk (a file-size limit): told, and the folder is remembered all the same.
    QDir(dir).mkdir("full");
    dialog.file = dir + "/full/result.png";
    {
        const vexora_test::scoped_file_size_limit disk_full(100);
        emit window->image_area->signal_image_save();
    }
    ASSERT_EQ(shown_boxes.size(), 1u);
    EXPECT_EQ(shown_boxes[0], "Could not save image|The image could not be saved as " + dialog.file + ".");
    EXPECT_EQ(window->dir_save, dir + "/full");
}

TEST_F(window_output, saving_without_an_image_writes_nothing_and_says_nothing)
{
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("save_empty"));
    save_answers dialog;
    window->ask_save = dialog.question();
    dialog.file = dir + "/nothing.png";
    window->save_image();
    EXPECT_EQ(dialog.proposed, QStringList{pictures_folder_slash() + "/"});
    EXPECT_TRUE(shown_boxes.empty());
    EXPECT_TRUE(QDir(dir).isEmpty());
    EXPECT_EQ(window->dir_save, dir);
}

// The metadata step cannot always run. A name ExifTool must refuse (a line feed would become one of its options)
// never reaches it: the new file written beside it has a plain name, so the picture is saved with its metadata.
// Without ExifTool the metadata cannot be written: the save fails and says why, and the picture already at the
// name keeps its bytes.
TEST_F(window_output, a_metadata_step_that_cannot_run_keeps_the_old_picture)
{
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("save_metadata"));
    ASSERT_TRUE(vexora_test::flat_picture(8, 6, qRgb(10, 20, 30)).save(dir + "/in.png"));
    window->image_area->load_file(dir + "/in.png");
    QApplication::processEvents();
    save_answers dialog;
    window->ask_save = dialog.question();

    vexora_test::message_log log;
    dialog.file = dir + "/line\nbreak.png";
    window->save_image();
    EXPECT_FALSE(log.contains("could not be written")) << log.lines().join('\n').toStdString();
    EXPECT_EQ(QImage(dialog.file).size(), QSize(8, 6));
    EXPECT_EQ(vexora_test::exiftool_json(dialog.file).value("ExifIFD:ExifImageWidth").toInt(), 8);
    EXPECT_TRUE(shown_boxes.empty());

    const QString empty = QString::fromStdString(vexora_test::make_temp_dir("no_tools"));
    vexora_test::scoped_env path("PATH", empty.toStdString());
    vexora_test::stop_bridge(); // the one started for the picture's tags
    dialog.file = dir + "/no exiftool.png";
    vexora_test::write_file(dialog.file.toStdString(), "the picture the user kept");
    window->save_image();
    vexora_test::stop_bridge();
    EXPECT_EQ(vexora_test::read_file(dialog.file.toStdString()), "the picture the user kept");
    EXPECT_EQ(shown_boxes, std::vector<QString>{"Could not save image|The image could not be saved as " + dialog.file +
                                                ".\n\nIts metadata could not be written. The file that was there is "
                                                "unchanged."});
    EXPECT_EQ(vexora_test::listing(dir), (QStringList{"in.png", "line\nbreak.png", "no exiftool.png"}));
}
