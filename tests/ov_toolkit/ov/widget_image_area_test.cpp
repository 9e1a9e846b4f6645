// The image area with the real exiftool behind the loads: files, folders, paste, drop, the eye button and the
// placeholder; undecodable files leave the area as it was.
#include "ov/widget_image_area.h"

#include "ov/message_box.h"
#include "ov_toolkit/ov/exiftool_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"
#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace vexora_test;

namespace {

// Writes a w × h picture of one colour through FreeImage, in the format of the name's suffix.
void write_picture(const QString& path, int w, int h, QRgb color)
{
    ov::image_freeimage picture(w, h, ov::pixel_argb(color));
    // A failed assertion returns from this helper only; the calling test carries on with the file
    // missing.
    ASSERT_TRUE(picture.save(path, -1, 0)) << path.toStdString();
}

void write_text(const QString& path, const char* text)
{
    write_file(path.toStdString(), text);
}

// Answers every message box and keeps its texts.
struct boxes {
    // The responder is global and captures this object, so only one instance can be in effect at a
    // time and it must stay at its address.
    boxes()
    {
        ov::message_box::responder = [this](ov::message_box& box) {
            titles.append(box.windowTitle());
            texts.append(box.text());
            // Returning a button here answers the box at once, so a test does not wait for a user.
            return int(QMessageBox::Ok);
        };
    }
    // Has to be cleared, or the responder would keep pointing to a destroyed object.
    ~boxes() { ov::message_box::responder = nullptr; }
    // Filled together, so one index gives the title and the text of the same box.
    QStringList titles, texts;
};

// Gives each test a fresh record of message boxes and a way to build picture folders. The record
// is a member, so the responder is in place before the test body runs and stays until after
// TearDown. TearDown resets the clipboard and the dialog hook, which are shared by the whole
// process and would otherwise leak into the next test.
class image_area : public testing::Test {
protected:
    void TearDown() override
    {
        QApplication::clipboard()->clear();
        // The hook set by a test captures that test's local variables by reference, so it must not
        // outlive the test.
        ov::widget_image_area::file_dialog = nullptr;
        stop_bridge();
    }

    QString folder_with(const std::vector<std::pair<const char*, QRgb>>& pictures)
    {
        const QString dir = QString::fromStdString(make_temp_dir("area"));
        for (const auto& [name, color] : pictures) {
            const QString path = dir + "/" + name;
            // Colour 0 marks a file that has a picture's name but text as its content. Real
            // pictures therefore need a non-zero value, which any opaque colour has.
            if (color == 0)
                write_text(path, "not a picture");
            else
                write_picture(path, 6, 4, color);
        }
        return dir;
    }

    boxes answered;
};

// One pixel is enough for the pictures of folder_with, as each has a single colour.
QRgb display_pixel(const ov::widget_image_area& area)
{
    return area.display_image.pixel(0, 0);
}

} // namespace

TEST_F(image_area, load_file_shows_the_picture_and_makes_it_current)
{
    const QString dir = folder_with({{"b.png", 0xFF102030u}});
    // The three flags, as the tests below use them, are overlay, mirror and no buttons.
    ov::widget_image_area area(nullptr, false, true, false);
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    area.load_file(dir + "/b.png");
    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(loads[0][0].toString(), dir + "/b.png");
    EXPECT_EQ(area.folder, dir);
    EXPECT_EQ(area.file_name, "b.png");
    EXPECT_EQ(area.loaded_image.bytes_per_pixel(), 4);
    EXPECT_EQ(area.display_image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(area.display_image.size(), QSize(6, 4));
    EXPECT_EQ(display_pixel(area), 0xFF102030u);
    // A mirror without a renderer shows the display copy, fitted.
    EXPECT_EQ(area.view_widget->item->image, static_cast<QImage*>(&area.display_image));
    // The scene takes the size of the picture, 6 by 4, not that of the window.
    EXPECT_EQ(area.view_widget->view->sceneRect(), QRectF(0, 0, 6, 4));
    EXPECT_TRUE(answered.texts.isEmpty());
}

TEST_F(image_area, missing_or_empty_paths_do_nothing)
{
    ov::widget_image_area area(nullptr, false, true, false);
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    // A new area may start in a folder remembered in the settings, so the test compares with the
    // starting value rather than with an empty string.
    const QString before = area.folder;
    area.load_file(QString());
    // The folder exists and only the file is missing. This stays silent, unlike a file that exists
    // but cannot be decoded, which brings up a message box.
    area.load_file(QString::fromStdString(make_temp_dir("gone")) + "/missing.jpg");
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(area.folder, before);
    EXPECT_TRUE(answered.texts.isEmpty());
}

TEST_F(image_area, a_file_that_does_not_load_leaves_everything_as_it_was)
{
    const QString dir = folder_with({{"good.png", 0xFF00FF00u}, {"broken.jpg", 0}});
    // Named like pictures: a FIFO without a writer (an open would wait for ever) and a device without end.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir + "/pipe.jpg").constData(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(dir + "/zero.png").constData()), 0);
    ov::widget_image_area area(nullptr, false, true, false);
    area.load_file(dir + "/good.png");
    // Created after the good load, so any signal counted here comes from a bad path.
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    // The folder itself is among the bad paths: given to load_file it is reported like a broken
    // picture, whereas dropping a folder is ignored.
    for (const QString& bad : {dir + "/broken.jpg", dir, dir + "/pipe.jpg", dir + "/zero.png"}) {
        SCOPED_TRACE(bad.toStdString());
        // Cleared on each pass, so exactly one message per bad path can be required.
        answered.texts.clear();
        area.load_file(bad);
        EXPECT_EQ(loads.count(), 0);
        EXPECT_EQ(area.file_name, "good.png");
        EXPECT_EQ(area.folder, dir);
        EXPECT_EQ(display_pixel(area), 0xFF00FF00u);
        // Stops the test if the image was lost, before a pixel is read from it.
        ASSERT_EQ(area.loaded_image.width(), 6);
        EXPECT_EQ(area.loaded_image.get(0, 0).argb(), 0xFF00FF00u);
        ASSERT_EQ(answered.texts.size(), 1);
        EXPECT_TRUE(answered.texts[0].contains(bad)) << answered.texts[0].toStdString();
    }
}

TEST_F(image_area, previous_and_next_walk_the_folder_and_wrap)
{
    // Only picture suffixes count; the text file is not an entry.
    const QString dir = folder_with({{"a.jpg", 0xFFFF0000u}, {"b.png", 0xFF00FF00u}, {"c.tif", 0xFF0000FFu}});
    write_text(dir + "/d.txt", "text");
    struct step {
        const char* from;
        bool next;
        const char* to; // empty: nothing loads
    };
    // With the sorted entries a.jpg, b.png, c.tif, going back from a.jpg wraps to c.tif and going
    // on from c.tif wraps to a.jpg. A name that is not an entry, such as d.txt or an empty one,
    // acts as a place before the first: next gives a.jpg and previous gives nothing.
    for (const step s : {step{"a.jpg", false, "c.tif"}, step{"b.png", false, "a.jpg"}, step{"c.tif", true, "a.jpg"},
                         step{"a.jpg", true, "b.png"}, step{"d.txt", true, "a.jpg"}, step{"d.txt", false, ""},
                         step{"", true, "a.jpg"}, step{"", false, ""}}) {
        SCOPED_TRACE(std::string(s.from) + (s.next ? " next" : " previous"));
        ov::widget_image_area area(nullptr, false, true, false);
        // Folder and name are set directly instead of loading, so that a step can also start from
        // a file that is no picture.
        area.folder = dir;
        area.file_name = s.from;
        QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
        if (s.next)
            area.load_next();
        else
            area.load_previous();
        // When nothing loads, the current name must stay as it was, even if it is not an entry of
        // the folder.
        if (*s.to == 0) {
            EXPECT_EQ(loads.count(), 0);
            EXPECT_EQ(area.file_name, s.from);
        } else {
            ASSERT_EQ(loads.count(), 1);
            EXPECT_EQ(loads[0][0].toString(), dir + "/" + s.to);
            EXPECT_EQ(area.file_name, s.to);
        }
    }
    EXPECT_TRUE(answered.texts.isEmpty());
}

TEST_F(image_area, stepping_passes_over_files_that_do_not_load)
{
    const QString dir = folder_with({{"a.jpg", 0xFFFF0000u}, {"b.jpg", 0}, {"c.png", 0}, {"d.png", 0xFF0000FFu}});
    ov::widget_image_area area(nullptr, false, true, false);
    area.load_file(dir + "/a.jpg");
    // Tries b.jpg, then c.png, and stops at d.png, the first one that loads. Both failures are
    // gathered and shown together.
    area.load_next();
    EXPECT_EQ(area.file_name, "d.png");
    ASSERT_EQ(answered.texts.size(), 1) << "one box for the whole step";
    EXPECT_TRUE(answered.texts[0].contains(dir + "/b.jpg"));
    EXPECT_TRUE(answered.texts[0].contains(dir + "/c.png"));
    // The way back passes over the same two broken files, from d.png to a.jpg.
    area.load_previous();
    EXPECT_EQ(area.file_name, "a.jpg");

    // A folder of nothing loadable but the current picture: the step comes back to it and stops.
    const QString lonely = folder_with({{"a.png", 0xFFFFFFFFu}, {"b.png", 0}});
    area.load_file(lonely + "/a.png");
    // Drops the messages of the earlier steps, so that the count below belongs to this step alone.
    answered.texts.clear();
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    area.load_next();
    // The search ends on reaching a.png again without reloading it, so no load is signalled; the
    // one box is for b.png. Without that stop a folder like this would be walked round for ever.
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(area.file_name, "a.png");
    EXPECT_EQ(answered.texts.size(), 1);
}

TEST_F(image_area, empty_or_unknown_folder_steps_nowhere)
{
    ov::widget_image_area area(nullptr, false, true, false);
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    // Two different cases follow: a folder that exists but has no entries, and no folder at all.
    // The second is tried in both directions.
    area.folder = QString::fromStdString(make_temp_dir("empty"));
    area.load_next();
    area.folder.clear();
    area.load_next();
    area.load_previous();
    EXPECT_EQ(loads.count(), 0);
}

TEST_F(image_area, paste_loads_the_first_local_file_only)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}, {"b.png", 0xFF445566u}});
    ov::widget_image_area area(nullptr, false, true, false);
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);

    auto* remote = new QMimeData;
    // The first address decides. It is not local, so the paste does nothing, although a loadable
    // file comes second.
    remote->setUrls({QUrl("https://example.invalid/a.png"), QUrl::fromLocalFile(dir + "/a.png")});
    // The clipboard takes ownership of the mime data, which is why it is allocated with new and
    // not deleted here.
    QApplication::clipboard()->setMimeData(remote);
    area.paste();
    EXPECT_EQ(loads.count(), 0);

    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(dir + "/b.png"), QUrl::fromLocalFile(dir + "/a.png")});
    // A bitmap is offered as well, and the file must win over it.
    files->setImageData(QImage(2, 2, QImage::Format_ARGB32));
    QApplication::clipboard()->setMimeData(files);
    area.paste();
    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(area.file_name, "b.png");

    auto* text = new QMimeData;
    text->setText("no picture");
    QApplication::clipboard()->setMimeData(text);
    area.paste();
    EXPECT_EQ(loads.count(), 1);
}

TEST_F(image_area, paste_of_a_bitmap_shows_it_as_an_image_from_memory)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}});
    ov::widget_image_area area(nullptr, false, true, false);
    // A file is loaded first, so the test can tell what a paste replaces, the name and the
    // picture, from what it keeps, the folder.
    area.load_file(dir + "/a.png");
    std::vector<std::string> calls;
    // The hook and the signal write to the same list, so the comparison below also fixes their
    // order: the owner can still work on the image in the hook before listeners hear of it.
    area.on_image_loaded = [&](ov::image_unified<ov::image_freeimage>& image) {
        calls.push_back("hook " + std::to_string(image.width()) + "x" + std::to_string(image.height()));
    };
    QObject::connect(&area, &ov::widget_image_area::signal_image_load, &area,
            [&](const QString& name) { calls.push_back("signal '" + name.toStdString() + "'"); });

    // This format has no alpha, so the expected values below must gain a full alpha of FF.
    QImage picture(3, 2, QImage::Format_RGB888);
    picture.fill(QColor(200, 100, 50));
    // A single odd pixel in the last column and row shows up a picture that is flipped or has its
    // channels swapped.
    picture.setPixelColor(2, 1, QColor(1, 2, 3));
    QApplication::clipboard()->setImage(picture);
    area.paste();

    EXPECT_EQ(calls, (std::vector<std::string>{"hook 3x2", "signal ''"}));
    EXPECT_TRUE(area.file_name.isEmpty());
    EXPECT_EQ(area.folder, dir) << "the folder stays for previous and next";
    ASSERT_EQ(area.loaded_image.bytes_per_pixel(), 4);
    // 200, 100, 50 is C8, 64, 32 in hexadecimal, behind the added FF.
    EXPECT_EQ(area.loaded_image.get(0, 0).argb(), 0xFFC86432u);
    EXPECT_EQ(area.loaded_image.get(2, 1).argb(), 0xFF010203u);
    EXPECT_TRUE(area.loaded_image.metadata.empty());
    EXPECT_EQ(area.display_image.pixel(2, 1), 0xFF010203u);
}

TEST_F(image_area, bitmap_too_large_to_convert_reports_the_size)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}});
    // One bit a pixel holds it in 75 MB; at 32 bits a pixel one row would be 2.4 GB, more than a QImage may have.
    QImage huge(600000000, 1, QImage::Format_Mono);
    ASSERT_FALSE(huge.isNull());
    // A paste and a direct set_image must fail in the same way, so both run through the same
    // checks.
    for (const bool pasted : {true, false}) {
        // Names the route in a failure message, since both share the assertions below.
        SCOPED_TRACE(pasted ? "paste" : "set_image");
        ov::widget_image_area area(nullptr, false, true, false);
        area.load_file(dir + "/a.png");
        answered.titles.clear();
        answered.texts.clear();
        QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
        if (pasted) {
            QApplication::clipboard()->setImage(huge);
            area.paste();
        } else {
            area.set_image(huge);
        }
        EXPECT_EQ(loads.count(), 0);
        ASSERT_EQ(answered.titles.size(), 1);
        EXPECT_EQ(answered.titles[0], "Out Of Memory while creating an image.");
        // The text closes with the width and height of the refused picture.
        EXPECT_TRUE(answered.texts[0].endsWith("600000000 1")) << answered.texts[0].toStdString();
        // The failed conversion must not touch the current picture: name, display copy and loaded
        // image are still those of a.png.
        EXPECT_EQ(area.file_name, "a.png");
        EXPECT_EQ(display_pixel(area), 0xFF112233u);
        EXPECT_EQ(area.loaded_image.width(), 6);
    }
}

TEST_F(image_area, set_image_copies_the_picture_with_its_tags)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}});
    ov::widget_image_area area(nullptr, false, true, false);
    area.load_file(dir + "/a.png");
    ov::image_unified<ov::image_freeimage> picture(4, 3, true);
    // The tag is set by hand, so the test can follow it from the given picture to the display
    // copy.
    picture.metadata["Orientation"] = "Rotate 90 CW";
    picture.is_jpeg = true;
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    area.set_image(picture);
    ASSERT_EQ(loads.count(), 1);
    // An empty name tells listeners that the image came from memory and has no file.
    EXPECT_EQ(loads[0][0].toString(), "");
    EXPECT_TRUE(area.file_name.isEmpty());
    EXPECT_EQ(area.folder, dir);
    // The area keeps a bitmap of its own, so it does not depend on the lifetime of the caller's
    // picture.
    EXPECT_NE(area.loaded_image.bitmap, picture.bitmap) << "a copy";
    // Still 4 by 3: the orientation tag is carried along here but does not turn the picture.
    EXPECT_EQ(area.display_image.size(), QSize(4, 3));
    EXPECT_EQ(area.display_image.metadata.value("Orientation"), "Rotate 90 CW");
    EXPECT_TRUE(area.display_image.is_jpeg);
    EXPECT_TRUE(area.loaded_image.is_jpeg);
}

TEST_F(image_area, set_image_of_a_qimage_shows_it_without_tags)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}});
    ov::widget_image_area area(nullptr, false, true, false);
    area.load_file(dir + "/a.png");
    QImage picture(3, 2, QImage::Format_RGB888);
    picture.fill(QColor(10, 20, 30));
    // The marked pixel lies in the second row, so a picture stored upside down would fail the
    // check.
    picture.setPixelColor(1, 1, QColor(200, 150, 100));
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    area.set_image(picture);
    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(loads[0][0].toString(), "");
    EXPECT_TRUE(area.file_name.isEmpty());
    EXPECT_EQ(area.display_image.format(), QImage::Format_ARGB32);
    // 200, 150, 100 is C8, 96, 64 in hexadecimal; the background 10, 20, 30 is 0A, 14, 1E. The
    // display copy and the loaded image must both hold them.
    EXPECT_EQ(area.display_image.pixel(1, 1), 0xFFC89664u);
    EXPECT_TRUE(area.display_image.metadata.empty());
    ASSERT_EQ(area.loaded_image.bytes_per_pixel(), 4);
    EXPECT_EQ(area.loaded_image.get(1, 1).argb(), 0xFFC89664u);
    EXPECT_EQ(area.loaded_image.get(0, 0).argb(), 0xFF0A141Eu);
    EXPECT_FALSE(area.loaded_image.is_jpeg);
    EXPECT_EQ(area.view_widget->item->image, static_cast<QImage*>(&area.display_image));
}

TEST_F(image_area, drops_take_the_first_url_unless_it_is_a_folder)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}, {"b.png", 0xFF445566u}});
    ov::widget_image_area area(nullptr, false, true, false);
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    // Sends the enter event and then the drop, in the order in which Qt delivers them. Both are
    // handled before sendEvent returns, so the mime data can live on the stack.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts as refused, so only the area's own handler can make it accepted.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(&area, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &event);
    };
    // The folder comes first and cancels the whole drop; the picture behind it is not tried.
    drop({QUrl::fromLocalFile(dir), QUrl::fromLocalFile(dir + "/a.png")});
    drop({QUrl("https://example.invalid/a.png")});
    EXPECT_EQ(loads.count(), 0);
    // With two usable files only the first is loaded, so the count is 1 and the name is b.png.
    drop({QUrl::fromLocalFile(dir + "/b.png"), QUrl::fromLocalFile(dir + "/a.png")});
    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(area.file_name, "b.png");
}

TEST_F(image_area, file_open_events_load_files_but_not_folders)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}});
    ov::widget_image_area area(nullptr, false, true, false);
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    QFileOpenEvent folder_event(dir);
    // The event counts as handled even for a folder, though nothing is loaded.
    EXPECT_TRUE(QCoreApplication::sendEvent(&area, &folder_event));
    EXPECT_EQ(loads.count(), 0);
    QFileOpenEvent file_event(dir + "/a.png");
    EXPECT_TRUE(QCoreApplication::sendEvent(&area, &file_event));
    EXPECT_EQ(loads.count(), 1);
}

TEST_F(image_area, open_dialog_asks_in_the_current_folder_and_remembers_the_choice)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}});
    ov::widget_image_area area(nullptr, false, false, false);
    // Set directly, to show that the dialog starts from the current folder and not from the
    // remembered one.
    area.folder = "/start";
    QString caption, start, filter;
    QString answer = dir + "/a.png";
    // Takes the place of the modal dialog, which would otherwise wait for a user. It records what
    // it was asked and returns the path held in answer, so changing that variable later changes
    // the user's choice.
    ov::widget_image_area::file_dialog = [&](QWidget* parent, const QString& c, const QString& s, const QString& f) {
        EXPECT_EQ(parent, &area);
        caption = c;
        start = s;
        filter = f;
        return answer;
    };
    QTest::mouseClick(area.load_button, Qt::LeftButton);
    EXPECT_EQ(caption, "Please select a file to open");
    EXPECT_EQ(start, "/start");
    EXPECT_TRUE(filter.startsWith("All Supported Image Files (*.")) << filter.toStdString();
    // Only the start, the end and one piece in the middle are compared, so the full list of
    // suffixes may grow without breaking the test.
    EXPECT_TRUE(filter.contains("*.png *.jpg ")) << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(")"));
    EXPECT_EQ(area.file_name, "a.png");
    EXPECT_EQ(area.folder, dir);
    // The folder of the chosen file is stored in the settings, not the file itself.
    EXPECT_EQ(QSettings().value("last_image_load_path").toString(), dir);
    // A new area reads that setting and begins in the same folder.
    EXPECT_EQ(ov::widget_image_area(nullptr, false, false, false).folder, dir);

    // Cancelled: nothing changes.
    answer.clear();
    // An empty answer stands for a cancelled dialog; this spy sees only what happens after it.
    QSignalSpy loads(&area, &ov::widget_image_area::signal_image_load);
    area.open_file_dialog();
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(area.file_name, "a.png");
}

TEST_F(image_area, eye_switches_between_the_picture_and_the_rendering)
{
    const QString dir = folder_with({{"a.png", 0xFF112233u}, {"wide.png", 0xFF445566u}});
    // Overwrites the 6 by 4 file that folder_with made, so that the two pictures differ in size.
    write_picture(dir + "/wide.png", 9, 4, 0xFF445566u);
    for (const bool overlay : {true, false}) {
        SCOPED_TRACE(overlay ? "main area" : "without overlay");
        ov::widget_image_area area(nullptr, overlay, false, false);
        int renders = 0;
        // Plays the part of the owner's renderer: it counts the calls and leaves a 5 by 5 result,
        // a size that neither file has.
        area.on_render = [&] {
            ++renders;
            area.view_image = ov::image_unified<ov::image_crossbreed>(5, 5, true);
        };
        area.load_file(dir + "/a.png");
        // Loading alone does not call the hook while view_image is still empty.
        EXPECT_EQ(renders, 0) << "nothing rendered before the owner's first rendering";
        // Stands for the owner's first rendering. From here on the eye has a result to switch to.
        area.view_image = ov::image_unified<ov::image_crossbreed>(5, 5, true);

        area.eye_button->setChecked(true);
        area.eye_button->setChecked(false);
        // Checking and unchecking each ask for a rendering, and the test ends with the eye
        // unchecked, where the rendering is shown.
        EXPECT_EQ(renders, 2);
        QImage* shown = area.view_widget->item->image;
        if (overlay) {
            // With an overlay the view holds a transparent picture in place of the rendering. It
            // has the size of the loaded picture, 6 by 4, so the scene keeps its dimensions.
            ASSERT_EQ(shown, static_cast<QImage*>(&area.placeholder_image));
            EXPECT_EQ(area.placeholder_image.size(), QSize(6, 4));
            EXPECT_EQ(area.placeholder_image.pixel(5, 3), 0u) << "fully transparent";
            EXPECT_TRUE(area.placeholder_image.metadata.empty());
            // Kept while the size stays; rebuilt for a new size.
            const uchar* pixels = area.placeholder_image.constBits();
            area.refresh(false);
            // constBits does not detach the image, so an equal address means that the placeholder
            // was not built again.
            EXPECT_EQ(area.placeholder_image.constBits(), pixels);
            area.load_file(dir + "/wide.png");
            EXPECT_EQ(area.placeholder_image.size(), QSize(9, 4));
        } else {
            // Without an overlay the view shows the rendered image itself.
            EXPECT_EQ(shown, static_cast<QImage*>(&area.view_image));
        }
    }
}

TEST_F(image_area, right_button_in_the_view_holds_the_eye)
{
    ov::widget_image_area area(nullptr, true, false, false);
    area.resize(300, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // A graphics view receives its mouse events on the viewport, so they are sent there and not to
    // the area.
    QWidget* port = area.view_widget->view->viewport();
    send_mouse(port, QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton);
    // The eye stays checked only while the right button is down; the release below undoes it.
    EXPECT_TRUE(area.eye_button->isChecked());
    send_mouse(port, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton);
    EXPECT_FALSE(area.eye_button->isChecked());
}

TEST_F(image_area, mirror_always_renders_and_builds_no_save_button)
{
    ov::widget_image_area area(nullptr, false, true, false);
    EXPECT_EQ(area.save_button, nullptr);
    EXPECT_NE(area.paste_button, nullptr);
    EXPECT_TRUE(area.eye_button->isHidden());
    int renders = 0;
    area.on_render = [&] { ++renders; };
    // The button exists but is hidden, and changing its state must not reach the renderer.
    area.eye_button->setChecked(true);
    EXPECT_EQ(renders, 0) << "the eye is not connected";
    // Both values of the argument render here, although view_image was never filled; the ordinary
    // area above waits for a first rendering.
    area.refresh(false);
    area.refresh(true);
    EXPECT_EQ(renders, 2);
}

TEST_F(image_area, button_row_reads_paste_steps_load_save_eye)
{
    ov::widget_image_area area(nullptr, true, false, false);
    area.resize(400, 300);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Listed in the expected order from left to right. The tips below use the same order, so a
    // change to one list needs the same change in the other.
    const std::vector<ov::button_dark*> row = {area.paste_button, area.previous_button, area.load_button,
                                               area.next_button, area.save_button, area.eye_button};
    const char* tips[] = {
        "Tries to read an image from the clipboard.",
        "Loads the previous image in the folder of the currently loaded image.",
        "Opens a file load dialog.",
        "Loads the next image in the folder of the currently loaded image.",
        "Opens a save file dialog to save the image.",
        ("Toggles the display between original and modified image.\nLeft mouse button just shows while holding it "
         "and right mouse button toggles view."),
    };
    // Lower than any valid position, so the first button passes; after that each must lie further
    // right than the one before.
    int previous_x = -1;
    for (size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(row[i], nullptr);
        EXPECT_TRUE(row[i]->isVisible());
        EXPECT_EQ(row[i]->size(), QSize(23, 22));
        EXPECT_EQ(row[i]->toolTip(), tips[i]);
        const int x = row[i]->mapTo(&area, QPoint()).x();
        EXPECT_GT(x, previous_x);
        previous_x = x;
    }
    EXPECT_EQ(area.paste_button->mapTo(&area, QPoint()).x(), 14);
    // The right margin mirrors the left one: the last button ends at 400 - 14 = 386.
    EXPECT_EQ(area.eye_button->mapTo(&area, QPoint()).x() + 23, 400 - 14);
    EXPECT_TRUE(area.eye_button->isCheckable());
    // The icon for the unchecked state is the active eye, since unchecked means that the modified
    // picture is on show.
    EXPECT_EQ(area.eye_button->unchecked_icon.file, ":/images/icon_eye_active.png");
    EXPECT_EQ(area.eye_button->checked_icon.file, ":/images/icon_eye_inactive.png");
    EXPECT_EQ(area.view_widget->styleSheet(), "background-color:rgb(0,0,0);border-style:none;");

    QSignalSpy saves(&area, &ov::widget_image_area::signal_image_save);
    // A click on the save button only raises the signal; saving is up to whoever listens.
    QTest::mouseClick(area.save_button, Qt::LeftButton);
    EXPECT_EQ(saves.count(), 1);

    // The last flag leaves out the buttons, and with them the view widget's button row.
    ov::widget_image_area bare(nullptr, true, false, true);
    EXPECT_EQ(bare.paste_button, nullptr);
    EXPECT_EQ(bare.view_widget->left_part, nullptr);
}

TEST_F(image_area, moving_the_area_says_so)
{
    ov::widget_image_area area(nullptr, false, false, false);
    QSignalSpy moves(&area, &ov::widget_image_area::moved);
    area.move(30, 40);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // The first move comes before the window is shown, this one while it is visible.
    area.move(50, 60);
    QCoreApplication::processEvents();
    // A window system may report a move more than once, so only a lower limit is checked.
    EXPECT_GE(moves.count(), 1);
}

TEST_F(image_area, orientation_tags_turn_the_display_as_imagemagick_does)
{
    const std::string dir = make_temp_dir("orientation");
    ASSERT_EQ(run_program({python(), source_dir() + "/tests/ov_toolkit/ov/make_orientation_fixtures.py", dir, "5",
                           "3"}),
              0);
    // One area serves all 24 files, 8 orientations in 3 formats, so a turn left over from the
    // previous file would show up as a mismatch.
    ov::widget_image_area area(nullptr, true, false, false);
    // 1 to 8 are the values the EXIF orientation tag can take.
    for (int o = 1; o <= 8; ++o) {
        const std::string n = std::to_string(o);
        // ImageMagick does not read a PNG's EXIF chunk: the PNG's reference is the TIFF of the same picture.
        const std::pair<std::string, std::string> files[] = {
            {"o" + n + ".jpg", "o" + n + ".jpg"}, {"o" + n + "_8.tif", "o" + n + "_8.tif"}, {"o" + n + ".png", "o" + n + "_8.tif"}};
        for (const auto& [name, reference] : files) {
            SCOPED_TRACE(name);
            area.load_file(QString::fromStdString(dir + "/" + name));
            std::string ppm;
            // The reference picture is turned by its own tag and written as 8-bit PPM to standard
            // output, which is caught in ppm.
            ASSERT_EQ(image_convert({dir + "/" + reference, "-auto-orient", "-depth", "8", "ppm:-"}, &ppm), 0);
            const rgb_picture expected = parse_ppm(ppm);
            // The sizes are asserted before the pixels, so the loops below cannot read outside the
            // display image.
            ASSERT_EQ(area.display_image.width(), expected.width);
            ASSERT_EQ(area.display_image.height(), expected.height);
            for (int y = 0; y < expected.height; ++y)
                for (int x = 0; x < expected.width; ++x) {
                    // PPM has no alpha, so both sides are rebuilt from red, green and blue alone.
                    // The comparison is exact, and the first differing pixel ends the test with
                    // its position.
                    const QRgb p = area.display_image.pixel(x, y);
                    ASSERT_EQ(qRgb(expected.at(x, y, 0), expected.at(x, y, 1), expected.at(x, y, 2)),
                              qRgb(qRed(p), qGreen(p), qBlue(p)))
                        << x << "," << y;
                }
        }
    }
}
