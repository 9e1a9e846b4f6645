// Paste into either view and copy the processed image, through the system clipboard.
#include "main_window.h"

#include "ov/widget_image_area.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

void MainWindow::paste_into(ov::widget_image_area* area, cmsHPROFILE profile)
{
    if (area == nullptr)
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr)
        return;
    // Only the first URL counts, and a URL that is no local file means nothing is pasted at all.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile())
            area->load_file(urls.first().toLocalFile());
        return;
    }
    if (!data->hasImage())
        return;
    const QVariant variant = data->imageData();
    const QImage image = variant.canConvert<QImage>() ? variant.value<QImage>() : QImage();
    if (image.isNull())
        return;
    // The constructor reads any format as ARGB32 and shows the out-of-memory box when the bitmap cannot be had.
    ov::image_unified<ov::image_freeimage> bitmap(image.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly));
    if (!bitmap.is_valid())
        return;
    // The pasted pixels count as being in the colour space of the screen the view is on.
    if (profile != nullptr)
        bitmap.set_icc_profile(profile);
    area->set_image(bitmap);
}

void MainWindow::paste_image()
{
    paste_into(image_area, screen_profile);
}

void MainWindow::paste_image_external()
{
    paste_into(external_area, screen_profile_external);
}

void MainWindow::copy_image_to_clipboard()
{
    calc_lut(true);
    const QSize size(image_area->loaded_image.pixel_width(), image_area->loaded_image.pixel_height());
    render_window = whole_image_window(size, 1.0f);
    ov::image_unified<ov::image_crossbreed> copy(size.width(), size.height(), false);
    if (!size.isEmpty() && copy.isNull())
        return;
    if (!copy.isNull())
        render_image(copy, make_render_job(render_window, true));
    QApplication::clipboard()->setImage(copy, QClipboard::Clipboard);
}
