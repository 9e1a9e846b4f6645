/*
 * Loads and shows images from files, the clipboard, drops or memory, and steps through the files
 * of a folder. A new image is first built completely in local objects, then moved into
 * loaded_image and display_image, and only then announced and drawn by show_new_image, so a failed
 * load leaves the current picture in place. folder and file_name say where stepping continues;
 * file_name is empty for an image from memory. refresh decides which member image the view points
 * to: display_image for the original, view_image or a blank placeholder for the modified one.
 */
#include "ov/widget_image_area.h"

#include "ov/cell_layout.h"
#include "ov/image_file_types.h"
#include "ov/message_box.h"
#include "ov/out_of_memory.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace ov {

// When set, it stands in for Qt's file dialog. It gets parent, caption, start folder and filter,
// and an empty result means cancelled.
std::function<QString(QWidget*, const QString&, const QString&, const QString&)> widget_image_area::file_dialog;

namespace {

const pixel_argb icon_highlight(0xFFF0F0F0u);
const pixel_argb icon_color(0xFF818885u);

} // namespace

widget_image_area::widget_image_area(QWidget* parent, bool render_to_overlay, bool mirror, bool no_buttons)
    : QWidget(parent), render_to_overlay(render_to_overlay), mirror(mirror), no_buttons(no_buttons)
{
    auto* grid = new qt::layout(this, 1, false);
    view_widget = new ov::view_widget(this, !no_buttons);
    view_widget->setStyleSheet(QStringLiteral("background-color:rgb(0,0,0);border-style:none;"));
    qt::cell cell(view_widget);
    cell.apply_stylesheet({qt::transparent()});
    grid->add(cell);

    // Starts from the folder of the last file chosen in the dialog, or from the user's pictures
    // folder when none is stored. Drops, pastes and stepping do not change the setting.
    folder = QSettings()
                 .value(QStringLiteral("last_image_load_path"),
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                 .toString();
    setAcceptDrops(true);

    // Created even without a button row, because show_new_image reads its checked state.
    eye_button = new button_dark(this);
    eye_button->setCheckable(true);
    eye_button->check_on_press = true;
    if (!no_buttons) {
        eye_button->set_icon(QStringLiteral(":/images/icon_eye_active.png"), -1, -1, icon_highlight, icon_color);
        eye_button->set_checked_icon_only(QStringLiteral(":/images/icon_eye_inactive.png"), -1, -1, icon_highlight,
                                          icon_color);
    }
    eye_button->set_style_switches(false, false, false, false);
    eye_button->setFixedSize(23, 22);
    eye_button->setToolTip(tr("Toggles the display between original and modified image.\nLeft mouse button just "
                              "shows while holding it and right mouse button toggles view."));
    // Outside the row the button exists for the owner's V key only; it must not sit over the view.
    eye_button->hide();

    if (no_buttons)
        return;

    view_widget->view->on_right_button = [this](bool down) { eye_button->setChecked(down); };
    auto make_button = [this](const char* icon, const QString& tip, int part) {
        auto* b = new button_dark(this);
        b->setFixedSize(23, 22);
        b->set_icon(QString::fromLatin1(icon), -1, -1, icon_highlight, icon_color);
        b->setToolTip(tip);
        view_widget->add_button(b, part);
        return b;
    };
    paste_button = make_button(":/images/icon_paste.png", tr("Tries to read an image from the clipboard."), 0);
    previous_button = make_button(":/images/icon_arrow_left.png",
                                  tr("Loads the previous image in the folder of the currently loaded image."), 1);
    load_button = make_button(":/images/icon_load.png", tr("Opens a file load dialog."), 1);
    next_button = make_button(":/images/icon_arrow_right.png",
                              tr("Loads the next image in the folder of the currently loaded image."), 1);
    if (!mirror) {
        save_button = make_button(":/images/icon_save.png", tr("Opens a save file dialog to save the image."), 1);
        view_widget->add_button(eye_button, 2);
        eye_button->show();
    }

    connect(paste_button, &QPushButton::clicked, this, [this] { paste(); });
    connect(previous_button, &QPushButton::clicked, this, [this] { load_previous(); });
    connect(next_button, &QPushButton::clicked, this, [this] { load_next(); });
    connect(load_button, &QPushButton::clicked, this, [this] { open_file_dialog(); });
    if (save_button != nullptr) {
        connect(save_button, &QPushButton::clicked, this, [this] { emit signal_image_save(); });
        // Connected to toggled, not clicked, since that also follows setChecked: holding the right
        // mouse button in the view checks the eye button and so shows the original until it is
        // released.
        connect(eye_button, &QPushButton::toggled, this, [this](bool checked) { refresh(checked); });
    }
}

bool widget_image_area::take_over(image_unified<image_freeimage>&& image)
{
    // The cast hands over the bare bitmap, so metadata and the three flags are copied by hand
    // below, before `image` is moved from. Both members are assigned only after the conversion
    // worked, so they stay a matching pair.
    image_unified<image_crossbreed> display(static_cast<const image_freeimage&>(image));
    // The conversion has shown the out-of-memory box already; the area keeps what it shows.
    if (display.isNull() && image.width() > 0 && image.height() > 0)
        return false;
    display.metadata = image.metadata;
    display.is_jpeg = image.is_jpeg;
    display.is_tiff = image.is_tiff;
    display.is_raw = image.is_raw;
    loaded_image = std::move(image);
    // The view may already point to display_image; this changes the pixels behind that pointer, so
    // a refresh has to follow.
    display_image = std::move(display);
    return true;
}

void widget_image_area::show_new_image(const QString& path)
{
    // The order matters: listeners hear of the image first and can prepare view_image, then
    // refresh picks the picture, and update_view fits what is set by then. An empty path tells
    // listeners that the image has no file.
    emit signal_image_load(path);
    refresh(mirror || eye_button->isChecked());
    view_widget->update_view(true);
}

bool widget_image_area::try_load_file(const QString& path)
{
    image_unified<image_freeimage> fresh;
    if (!fresh.load_with_exif(path, false, false, true))
        return false;
    if (convert_loaded_images)
        fresh.convert_to_32_bits();
    if (!take_over(std::move(fresh)))
        return true; // the out-of-memory box has spoken; no second box
    // Set only after the takeover succeeded, so stepping continues from the picture that was last
    // taken over.
    const QFileInfo info(path);
    folder = info.absolutePath();
    file_name = info.fileName();
    show_new_image(path);
    return true;
}

void widget_image_area::report_unreadable(const QStringList& paths)
{
    message_box::warning(this, tr("Image not loaded"),
                         tr("This file could not be read as an image:\n%1").arg(paths.join(QLatin1Char('\n'))),
                         QMessageBox::Ok, QMessageBox::Ok);
}

bool widget_image_area::load_file(const QString& path)
{
    // An empty or missing path fails without a box; only a file that exists but cannot be read is
    // reported.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    if (try_load_file(path))
        return true;
    report_unreadable({path});
    return false;
}

void widget_image_area::set_image(const image_unified<image_freeimage>& image)
{
    image_unified<image_freeimage> copy(image);
    if (image.is_valid() && !copy.is_valid()) {
        report_out_of_memory(QSize(image.width(), image.height()));
        return;
    }
    show_from_memory(std::move(copy));
}

void widget_image_area::set_image(const QImage& image)
{
    // A failed conversion is a null image of no size, which the checked assignment would take without a word.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull() && !image.isNull()) {
        report_out_of_memory(image.size());
        return;
    }
    // Built from the display copy, so the two hold the same pixels; the constructor shows its own box.
    image_unified<image_freeimage> bitmap(argb);
    if (!argb.isNull() && !bitmap.is_valid())
        return;
    // take_over is not used here, as the display copy is at hand and would only be converted a
    // second time. A null source passes both checks and replaces the current image with an empty
    // one.
    image_unified<image_crossbreed> display; // no tags, no flags
    display.assign(argb);
    loaded_image = std::move(bitmap);
    display_image = std::move(display);
    file_name.clear();
    show_new_image(QString());
}

void widget_image_area::show_from_memory(image_unified<image_freeimage>&& image)
{
    if (!take_over(std::move(image)))
        return;
    // folder is kept, so load_next after this starts at the first image of the last folder.
    file_name.clear();
    show_new_image(QString());
}

void widget_image_area::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr)
        return;
    // URLs win over image data: when there are any, only the first is looked at, and a remote one
    // ends the paste.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile())
            load_file(urls.first().toLocalFile());
        return;
    }
    if (!data->hasImage())
        return;
    const QImage image = data->imageData().value<QImage>();
    if (image.isNull())
        return;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        report_out_of_memory(image.size());
        return;
    }
    // The constructor shows the out-of-memory box itself when the bitmap cannot be had.
    image_unified<image_freeimage> bitmap(argb);
    if (!bitmap.is_valid())
        return;
    if (on_image_loaded)
        on_image_loaded(bitmap);
    show_from_memory(std::move(bitmap));
}

void widget_image_area::step(int direction)
{
    if (folder.isEmpty())
        return;
    const QFileInfoList entries = folder_image_filters(folder);
    if (entries.isEmpty())
        return;
    // With an empty file name this matches nothing and i stays -1: going back then does nothing,
    // and going forward starts at entry 0.
    const QString current = folder + QLatin1Char('/') + file_name;
    int i = -1;
    for (int k = 0; k < entries.size(); ++k) {
        if (entries[k].filePath() == current) {
            i = k;
            break;
        }
    }
    if (direction < 0 && i < 0)
        return;
    // Entries that do not load are stepped over; one box names them all afterwards.
    const int n = int(entries.size());
    QStringList unreadable;
    // Wraps at both ends: of three entries, next from 2 gives 0 and previous from 0 gives 2. The
    // loop ends at the first success, on return to the current file, or after n tries, a bound
    // that is needed when the current file is not in the list. If B of A, B and C is unreadable,
    // next from A loads C and then reports B.
    for (int tried = 0; tried < n; ++tried) {
        i = direction < 0 ? (i > 0 ? i - 1 : n - 1) : (i + 1 >= n ? 0 : i + 1);
        const QString path = entries[i].filePath();
        if (path == current)
            break;
        if (try_load_file(path))
            break;
        unreadable.append(path);
    }
    if (!unreadable.isEmpty())
        report_unreadable(unreadable);
}

void widget_image_area::load_previous()
{
    step(-1);
}

void widget_image_area::load_next()
{
    step(1);
}

void widget_image_area::open_file_dialog()
{
    const QString filter = tr("All Supported Image Files") +
                           QStringLiteral(" (%1)").arg(open_image_filters().join(QLatin1Char(' ')));
    const QString caption = tr("Please select a file to open");
    const QString chosen = file_dialog ? file_dialog(this, caption, folder, filter)
                                       : QFileDialog::getOpenFileName(this, caption, folder, filter);
    if (chosen.isEmpty())
        return;
    // Stored before loading, so the folder is remembered even when the file turns out unreadable,
    // while `folder` changes only with a successful load.
    QSettings().setValue(QStringLiteral("last_image_load_path"), QFileInfo(chosen).absolutePath());
    load_file(chosen);
}

void widget_image_area::refresh(bool original)
{
    // With a render hook, showing the original is left to the hook; otherwise the view gets
    // display_image. Nothing is fitted here, so the zoom survives switching between original and
    // modified.
    if (mirror || original) {
        if (on_render)
            on_render();
        else if (loaded_image.is_valid())
            view_widget->set_image(&display_image, false);
        update();
        return;
    }
    if (view_image.isNull()) {
        update();
        return;
    }
    if (on_render)
        on_render();
    if (!render_to_overlay) {
        view_widget->set_image(&view_image, false);
    } else {
        // In overlay mode the view shows zero-filled pixels in the loaded image's size, so
        // update_view sets the same scene rectangle as for the real picture. The placeholder is
        // rebuilt only when that size changes.
        if (placeholder_image.pixel_width() != loaded_image.pixel_width() ||
            placeholder_image.pixel_height() != loaded_image.pixel_height()) {
            // The constructor shows the out-of-memory box itself when the image cannot be had.
            image_unified<image_crossbreed> placeholder(loaded_image.pixel_width(), loaded_image.pixel_height(),
                                                        false);
            placeholder_image = std::move(placeholder);
            if (!placeholder_image.isNull())
                placeholder_image.fill(pixel_argb(0u));
        }
        view_widget->set_image(&placeholder_image, false);
    }
    update();
}

bool widget_image_area::event(QEvent* event)
{
    // On macOS the system asks an application to open a file through this event; a folder is
    // swallowed without loading.
    if (event->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(event)->file();
        if (!QFileInfo(file).isDir())
            load_file(file);
        return true;
    }
    return QWidget::event(event);
}

void widget_image_area::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit moved();
}

void widget_image_area::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void widget_image_area::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    // Only the first URL of a drop counts. Folders are ignored, and a path that does not exist is
    // turned down by load_file.
    const QString path = urls.first().toLocalFile();
    if (!QDir(path).exists())
        load_file(path);
}

} // namespace ov
