#pragma once

#include "ov/widget_image_area.h"

/// The external view's image area: a press, release or move reaches the main window's colour-pick handling
/// (through `main_window_instance`) before the area's own. GUI thread only.
class vx_widget_image_area : public ov::widget_image_area {
public:
    vx_widget_image_area(QWidget* parent, bool render_to_overlay, bool mirror, bool no_buttons);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};
