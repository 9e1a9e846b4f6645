/*
 * Forwards press, release and move events to optional hooks, then passes each on to the base class
 * whatever the hook did to it, so a hook adds to the base handling and cannot replace it.
 */
#include "vx_widget_image_area.h"

#include <QMouseEvent>

vx_widget_image_area::vx_widget_image_area(QWidget* parent, bool render_to_overlay, bool mirror, bool no_buttons)
    : ov::widget_image_area(parent, render_to_overlay, mirror, no_buttons)
{
}

void vx_widget_image_area::mousePressEvent(QMouseEvent* e)
{
    if (on_press)
        on_press(e);
    ov::widget_image_area::mousePressEvent(e);
}

void vx_widget_image_area::mouseReleaseEvent(QMouseEvent* e)
{
    if (on_release)
        on_release();
    ov::widget_image_area::mouseReleaseEvent(e);
}

void vx_widget_image_area::mouseMoveEvent(QMouseEvent* e)
{
    if (on_move)
        on_move(e);
    ov::widget_image_area::mouseMoveEvent(e);
}
