#pragma once

#include "ov/color_conversion.h"
#include "ov/hcl_lut_cone.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QTest>

#include <array>
#include <memory>

namespace vexora_test {

/// A shown cone editor whose platform queries (modifiers, mouse over a widget, colour dialog) are scripted and
/// whose change notifications are counted.
struct cone_editor {
    ov::hcl_lut_cone editor{nullptr};
    int changes = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const QWidget* under_mouse = nullptr;

    cone_editor()
    {
        editor.cone_model->on_change = [this] { ++changes; };
        editor.keyboard_modifiers = [this] { return modifiers; };
        editor.is_under_mouse = [this](const QWidget* w) { return w == under_mouse; };
        editor.get_color = [](const QColor&, QWidget*) { return QColor(); };
        editor.show();
        settle();
    }

    /// Runs the deferred work (marker sync, timers due) and repaints, as the event loop would.
    void settle(int ms = 0)
    {
        QTest::qWait(ms);
        QApplication::processEvents();
        editor.repaint();
    }

    ov::hcl_lut_cone_item& point(size_t i) { return *editor.cone_model->points.at(i); }

    /// Selects only point i, as a click would, and lets the controls follow.
    ov::hcl_lut_cone_item& select(size_t i)
    {
        editor.scene->clearSelection();
        point(i).setSelected(true);
        if (point(i).on_selected)
            point(i).on_selected();
        settle();
        return point(i);
    }
};

/// The HCL triple of a 16-bit colour.
inline std::array<int, 3> hcl_of(const ov::pixel_argb16& c)
{
    std::array<int, 3> hcl{};
    ov::rgb16_to_hcl(c.r, c.g, c.b, hcl[0], hcl[1], hcl[2]);
    return hcl;
}

/// Sends a scene mouse event as the editor's view would deliver it: at scene position `at`, the previous event
/// at `last`, the button pressed at `down`.
inline void send_scene_mouse(ov::hcl_lut_cone& editor, QEvent::Type type, QPointF at, QPointF last, QPointF down,
                             Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QWidget* viewport = editor.view->viewport();
    const auto screen = [&](QPointF p) { return viewport->mapToGlobal(editor.view->mapFromScene(p)); };
    QGraphicsSceneMouseEvent event(type);
    event.setWidget(viewport);
    event.setScenePos(at);
    event.setScreenPos(screen(at));
    event.setLastScenePos(last);
    event.setLastScreenPos(screen(last));
    event.setButtonDownScenePos(Qt::LeftButton, down);
    event.setButtonDownScreenPos(Qt::LeftButton, screen(down));
    event.setButton(button);
    event.setButtons(buttons);
    event.setAccepted(false);
    QApplication::sendEvent(editor.scene, &event);
}

/// A left-button drag in the scene from `from` through each of `steps` (relative moves), then a release.
inline void drag(ov::hcl_lut_cone& editor, QPointF from, std::initializer_list<QPointF> steps)
{
    send_scene_mouse(editor, QEvent::GraphicsSceneMousePress, from, from, from, Qt::LeftButton, Qt::LeftButton);
    QPointF at = from;
    for (QPointF step : steps) {
        send_scene_mouse(editor, QEvent::GraphicsSceneMouseMove, at + step, at, from, Qt::NoButton, Qt::LeftButton);
        at += step;
    }
    send_scene_mouse(editor, QEvent::GraphicsSceneMouseRelease, at, at, from, Qt::LeftButton, Qt::NoButton);
}

} // namespace vexora_test
