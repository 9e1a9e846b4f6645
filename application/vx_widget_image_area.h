#pragma once

#include "ov/widget_image_area.h"

#include <functional>

class QMouseEvent;

/// The external view's image area: a press, release or move reaches the owner's hook (its colour-pick
/// handling) before the area's own. A hook not set is skipped. GUI thread only.
class vx_widget_image_area : public ov::widget_image_area {
public:
    vx_widget_image_area(QWidget* parent, bool render_to_overlay, bool mirror, bool no_buttons);

    std::function<void(QMouseEvent*)> on_press;
    std::function<void()> on_release;
    std::function<void(QMouseEvent*)> on_move;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};
