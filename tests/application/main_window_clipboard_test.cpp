/*
 * Drives the main window's paste and copy through the real application clipboard. The paste test
 * loads the clipboard with URLs, an image or plain text, calls paste_image and looks at what the
 * image area then holds. The copy test goes the other way: it shows a picture, copies it and
 * compares the clipboard's pixels, first with a neutral look and then with a colourless one.
 */
#include "main_window_fixture.h"

#include "ov/hcl_lut_cone.h"

#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using vexora_test::main_window_fixture;
using clipboard = main_window_fixture;

// Empty arguments are left out, so the clipboard offers just the formats a case is about. The
// clipboard takes ownership of the QMimeData, so it must not be deleted here.
void put_on_clipboard(const QList<QUrl>& urls, const QImage& image, const QString& text = {})
{
    auto* data = new QMimeData;
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!image.isNull())
        data->setImageData(image);
    if (!text.isEmpty())
        data->setText(text);
    QApplication::clipboard()->setMimeData(data);
}

TEST_F(clipboard, paste_takes_the_first_local_file_or_the_image)
{
    MainWindow& w = *window;
    QTemporaryDir dir;
    const QString first = dir.filePath("first.png"), second = dir.filePath("second.png");
    vexora_test::flat_picture(8, 6, qRgb(1, 2, 3)).save(first, "PNG");
    vexora_test::flat_picture(8, 6, qRgb(4, 5, 6)).save(second, "PNG");

    put_on_clipboard({QUrl("https://example.org/x.png")}, vexora_test::flat_picture(5, 5, qRgb(9, 9, 9)));
    w.paste_image();
    EXPECT_FALSE(w.image_area->loaded_image.is_valid()) << "a remote URL pastes nothing, not even the image";

    put_on_clipboard({}, {}, first);
    w.paste_image();
    EXPECT_FALSE(w.image_area->loaded_image.is_valid()) << "a path as text is no file";

    // The list order decides, not the name: second.png is listed first and wins.
    put_on_clipboard({QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)}, {});
    w.paste_image();
    EXPECT_EQ(w.image_area->file_name, "second.png");

    // Image data of any format arrives as a 32-bit picture from memory.
    QImage indexed(7, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(200, 10, 20)});
    // Index 1 is the colour 200, 10, 20, the same one the 16-bit picture gets, so one expectation
    // serves both.
    indexed.fill(1);
    QImage wide(7, 3, QImage::Format_RGBA64_Premultiplied);
    wide.fill(QColor(200, 10, 20));
    for (const QImage& image : {indexed, wide}) {
        put_on_clipboard({}, image);
        w.paste_image();
        EXPECT_EQ(w.image_area->file_name, QString());
        ASSERT_EQ(w.image_area->display_image.size(), QSize(7, 3));
        EXPECT_EQ(w.image_area->display_image.pixel(3, 1), qRgb(200, 10, 20)) << image.format();
    }
}

// With the look at identity the copy is the picture itself, at full size, without the influence marking.
TEST_F(clipboard, copy_puts_the_processed_picture_on_the_clipboard)
{
    MainWindow& w = *window;
    QImage picture(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 255 - x));
    show_picture(picture);
    w.clear_cone();
    auto marked = add_point(30000, 30000, 30000);
    marked->show_influence = true;
    // 131070 is more than the cube's diagonal of about 113509, so the marking would touch every
    // colour if it leaked into the copy.
    marked->radius = 65535 * 2;
    w.copy_image_to_clipboard();
    // QImage equality also compares formats, hence the conversion before comparing.
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(copied.size(), picture.size());
    EXPECT_EQ(copied, picture);

    // A look that changes colours shows in the copy.
    w.clear_cone();
    w.load_preset(ov::json::parse("[{\"slider_chroma\": -1000}]"), false);
    w.copy_image_to_clipboard();
    const QImage grey = QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    // The source pixel here is 160, 50, 215, so equal channels can come only from the look.
    const QRgb p = grey.pixel(40, 10);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
}

} // namespace
