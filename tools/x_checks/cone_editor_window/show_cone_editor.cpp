// Shows the cone editor in a window at the screen's top-left corner with one point selected (source grey 51,
// target grey 204) and the hover colour grey 128 marked, then prints "ready X Y" (the view's top-left on the
// screen) once the window is painted, and runs until it is terminated.
//
// usage: show_cone_editor
#include "ov/hcl_lut_cone.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ov::hcl_lut_cone editor(nullptr);
    editor.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    editor.move(0, 0);

    editor.cone_model->points.clear();
    auto point = std::make_shared<ov::hcl_lut_cone_item>(editor.cone_model, 51, 51, 51);
    point->target = {204 * 257, 204 * 257, 204 * 257, 0};
    point->radius = 40200;
    point->setSelected(true);
    editor.add(point, true);
    editor.cone_model->should_mark_color_under_mouse = [] { return true; };
    editor.cone_model->get_hovering_color = [] { return ov::pixel_argb(128, 128, 128, 255); };
    editor.show();

    // Ready once the window is on the screen and the deferred work (the controls' sync, the marker) has run.
    QTimer poll;
    int settled = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QWindow* window = editor.windowHandle();
        if (window == nullptr || !window->isExposed() || ++settled < 5)
            return;
        poll.stop();
        editor.repaint();
        editor.view->viewport()->repaint();
        const QPoint at = editor.view->viewport()->mapToGlobal(QPoint(0, 0));
        std::printf("ready %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    });
    poll.start(20);
    return app.exec();
}
