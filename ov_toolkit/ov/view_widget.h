#pragma once

#include "ov/graphics_view.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace ov {

/// The image viewport as a ready widget: a scene with one `scene_image`, a `graphics_view` named "view" on it
/// (hand-drag scrolling, wheel zoom, dark scroll bars) and an optional button row of three parts above it.
/// GUI thread only.
class view_widget : public QWidget {
    Q_OBJECT
public:
    /// Builds the view on black, with the button row when `with_buttons`.
    view_widget(QWidget* parent, bool with_buttons);
    ~view_widget() override;

    /// Places a button in the row: part 0 left-aligned, 1 centred, 2 right-aligned, each in calling order.
    /// Without a row (or for another part) nothing is placed; without a row a line goes to std::cerr.
    void add_button(QWidget* button, int part);
    /// Shows `image` (not owned; the caller keeps it alive), fitted into the view when `fit`.
    void set_image(QImage* image, bool fit);
    /// Makes the image's rectangle the scene rectangle of the view and of the navigator's thumbnail (the
    /// scene's second view, always fitted); fits the view too when `fit`. Reports the zoom to the view's
    /// `on_zoom_changed`.
    void update_view(bool fit);
    /// Sets the view's scale to `z` on both axes (other entries kept); a new scale emits the view's
    /// `zoom_level_changed`.
    void set_zoom(float z);
    /// The view's horizontal scale.
    float get_zoom() const;
    /// The viewport's grey, 0..255.
    void set_background(float grey);

    QImage* background;                     ///< empty image under the scene item (owned)
    QImage* image;                          ///< the item's first image, empty (owned)
    bool with_buttons;
    QVBoxLayout* layout;                    ///< button row (if any) above the view
    QHBoxLayout* left_part = nullptr;       ///< null without a row
    QHBoxLayout* middle_part = nullptr;
    QHBoxLayout* right_part = nullptr;
    graphics_view* view;
    QGraphicsScene* scene;
    QString base_style_sheet = QStringLiteral("border:none;");
    scene_image* item;                      ///< the scene's only item (owned)
    std::function<void(QDropEvent*)> on_drop;

signals:
    /// For clients; the widget itself never emits it (the view reports zoom changes).
    void zoom_level_changed(float new_zoom);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

/// Gives the area's scroll bars the toolkit's dark 11-pixel look on a "fusion" style the area owns.
void set_dark_scrollbars(QAbstractScrollArea* area);

} // namespace ov
