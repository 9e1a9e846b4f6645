#pragma once

#include "ov/button_dark.h"
#include "ov/image_crossbreed.h"
#include "ov/image_freeimage.h"
#include "ov/image_unified.h"
#include "ov/view_widget.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace ov {

/// The widget that holds a window's image: loads it from a file (buttons, open dialog, drop, file-open event,
/// paste of a file, previous or next image of the folder) or takes it from memory (pasted bitmap, the owner),
/// keeps it with its metadata and ARGB32 display copies, and shows them in a `view_widget` with a button row.
/// The modified picture is drawn by the owner through `on_render`. A file that cannot be loaded leaves the
/// area as it was and says so in a message box. GUI thread only.
class widget_image_area : public QWidget {
    Q_OBJECT
public:
    /// `render_to_overlay`: the owner renders into `view_image` painted under a transparent placeholder;
    /// `mirror`: always render, no save button, the eye button neither placed nor connected; `no_buttons`:
    /// no button row.
    widget_image_area(QWidget* parent, bool render_to_overlay, bool mirror, bool no_buttons);

    /// Loads the file, makes it the current entry of its folder and shows it fitted into the view. An empty
    /// or missing path does nothing; a file that does not load leaves everything as it was and shows a box.
    /// False when the path is empty or missing or the file does not load.
    bool load_file(const QString& path);
    /// Shows an image that did not come from a file (a copy, with its tags and flags); the file name empties.
    void set_image(const image_unified<image_freeimage>& image);
    /// Shows a picture given as a QImage (as ARGB32, without tags); the file name empties.
    void set_image(const QImage& image);
    /// Takes the clipboard's first local file, or else its bitmap; anything else is ignored.
    void paste();
    /// The folder's previous image, wrapping to the last; nothing when the current file is not in the folder.
    void load_previous();
    /// The folder's next image, wrapping to the first; the first when the current file is not in the folder.
    void load_next();
    /// Asks for a file to open and loads it; its folder becomes the setting "last_image_load_path".
    void open_file_dialog();
    /// Draws the current picture: the unprocessed one when `original` (or through `on_render` when mirroring),
    /// else the owner's rendering.
    void refresh(bool original);

    bool render_to_overlay;
    bool mirror;
    bool no_buttons;
    ov::view_widget* view_widget;
    button_dark* paste_button = nullptr;
    button_dark* previous_button = nullptr;
    button_dark* load_button = nullptr;
    button_dark* next_button = nullptr;
    button_dark* save_button = nullptr;
    button_dark* eye_button; ///< checked: show the unprocessed picture
    image_unified<image_freeimage> loaded_image;    ///< the image as loaded, with profile, tags and flags
    image_unified<image_crossbreed> display_image;  ///< ARGB32 copy of `loaded_image` with its tags and flags
    image_unified<image_crossbreed> view_image;     ///< the owner's rendering of the visible part
    image_unified<image_crossbreed> navigator_image; ///< the owner's rendering of the thumbnail
    image_unified<image_crossbreed> placeholder_image; ///< transparent, of `loaded_image`'s size
    QString folder;    ///< folder of the current file
    QString file_name; ///< name of the current file in `folder`; empty for images from memory
    std::function<void()> on_render;
    bool convert_loaded_images = true; ///< loaded files become 32 bits per pixel
    /// Called with a pasted bitmap before it is shown.
    std::function<void(image_unified<image_freeimage>&)> on_image_loaded;

    /// Test seam: when set, asks for the file instead of QFileDialog::getOpenFileName (same arguments and
    /// answer: parent, caption, start folder, filter; empty for a cancelled dialog).
    static std::function<QString(QWidget*, const QString&, const QString&, const QString&)> file_dialog;

signals:
    /// After every new image: the path it was loaded from, empty for images from memory.
    void signal_image_load(QString filename);
    void signal_image_save();
    void moved();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// Loads `path` without showing the failure; false when it did not load (everything left as it was).
    bool try_load_file(const QString& path);
    /// Makes `image` the loaded image with its display copy; false (nothing changed) when the copy failed.
    bool take_over(image_unified<image_freeimage>&& image);
    /// Takes over an image from memory and shows it with an empty file name.
    void show_from_memory(image_unified<image_freeimage>&& image);
    /// The new image's signal, refresh and fit.
    void show_new_image(const QString& path);
    void report_unreadable(const QStringList& paths);
    void step(int direction);
};

} // namespace ov
