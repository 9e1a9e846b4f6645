#pragma once

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/dial.h"
#include "ov/fader.h"
#include "ov/graphics_view.h"
#include "ov/view_widget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace ov {

/// The navigator panel beside the image: the thumbnail that outlines and re-centres the view, the zoom box
/// (1 % to 1000 %), "1:1", "Fit", the zoom fader, the viewport's background dial (remembered in the setting
/// "view_background_color") and, when an action is given, the external-view button. Keeps its controls in
/// step with the view's zoom whatever changed it. GUI thread only.
class navigator_zoom_widget : public QWidget {
    Q_OBJECT
public:
    /// Works on `view_widget`, which must outlive the panel; applies the stored background grey at once.
    navigator_zoom_widget(ov::view_widget* view_widget, QWidget* parent, std::function<void()> open_external_view);

    /// Shows the view's scale `z` (1 = 100 %) in the fader and the box; a zoom that differs from the one any
    /// navigator showed last emits `view_changed`.
    void on_zoom_level_changed(float z);
    /// Runs the "Fit" button's action as if clicked.
    void click_fit();
    /// Runs the "1:1" button's action as if clicked.
    void click_one_to_one();

    std::function<void(float)> zoom_callback; ///< after the panel's own zoom actions; on_zoom_level_changed
    std::function<void()> open_external_view;
    graphics_view_navigation* navigation;
    dial* background_dial;
    combobox* zoom_box;
    QPushButton* one_to_one_button;
    QPushButton* fit_button;
    fader_small* zoom_fader;
    ov::view_widget* view_widget; ///< not owned

    /// The zoom in percent that any navigator showed last; 0 at start.
    static float last_zoom_percent;

signals:
    void view_changed();
};

/// A smaller navigator panel: a "Navigation" header with "Fit" and "1:1", and the thumbnail. GUI thread only.
class navigator_zoom_widget_2 : public QWidget {
    Q_OBJECT
public:
    navigator_zoom_widget_2(ov::view_widget* view_widget, QWidget* parent);

    void click_fit();
    void click_one_to_one();

    graphics_view_navigation* navigation;
    button_dark_flat* one_to_one_button;
    button_dark_flat* fit_button;
    ov::view_widget* view_widget; ///< not owned
    std::function<void(float)> zoom_callback;
    std::function<void(QPainter&)> on_paint; ///< after the panel's own painting, antialiased
    QHBoxLayout* header_layout;

signals:
    void view_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ov
