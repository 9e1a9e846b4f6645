/*
 * Measures the cone editor from its two costly sides: a mouse drag that ends in a recomputed LUT,
 * and the painting of a crowded scene. The drag sends hand-made scene mouse events, a press, then
 * one move per iteration, then a release, and the model's on_change callback fills the LUT. The
 * render benchmark paints the scene straight into an image without showing the editor. Both need
 * the application object before they make any widget.
 */
#include "ov/hcl_lut_cone.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Makes the application on the first call and returns the same one afterwards. QApplication keeps
// references to argc and argv, so they are static too. The platform must be chosen before the
// constructor reads it, and a value already in the environment wins.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "vexora_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Delivers one mouse event to the scene synchronously, so its handlers have finished on return.
// Screen positions are derived from the scene positions through the view, keeping the two
// consistent. A move names no causing button; the ones held down go in `buttons`.
void send(ov::hcl_lut_cone& editor, QEvent::Type type, QPointF at, QPointF last, QPointF down, Qt::MouseButtons buttons)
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
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    QApplication::sendEvent(editor.scene, &event);
}

// One step of a luminance drag on a point, as the mouse reports it, down to the LUT the main window
// computes on every change (the editor's three start points and three more).
void drag_step(benchmark::State& state)
{
    application();
    ov::hcl_lut_cone editor(nullptr);
    for (int grey : {30, 100, 230})
        editor.add(std::make_shared<ov::hcl_lut_cone_item>(editor.cone_model, grey, grey / 2, 255 - grey), true);
    ov::lut3d lut;
    // Set after the points are added, so adding them does not fill the LUT through this callback.
    editor.cone_model->on_change = [&] { editor.cone_model->fill_lut(lut, false); };
    // Reports no modifier keys, so the keyboard's real state cannot change what the drag does.
    editor.keyboard_modifiers = [] { return Qt::KeyboardModifiers(); };
    editor.show();
    QApplication::processEvents();
    editor.repaint();
    const QPointF at = editor.cone_model->points[1]->pos();
    send(editor, QEvent::GraphicsSceneMousePress, at, at, at, Qt::LeftButton);
    double dy = 1;
    for (auto _ : state) {
        send(editor, QEvent::GraphicsSceneMouseMove, at + QPointF(0, dy), at, at, Qt::LeftButton);
        // The offset alternates between +1 and -1, so each move differs from the one before it and
        // the point stays near its start.
        dy = -dy;
        benchmark::DoNotOptimize(lut.lattice.data());
    }
    send(editor, QEvent::GraphicsSceneMouseRelease, at, at, at, Qt::NoButton);
}
BENCHMARK(drag_step)->Unit(benchmark::kMicrosecond);

// The whole cone scene drawn at its 440 × 338 with 32 selected points, each with its guides.
void scene_render(benchmark::State& state)
{
    application();
    ov::hcl_lut_cone editor(nullptr);
    // Drops the points the editor starts with, leaving just the 32 added below.
    editor.cone_model->clear_points();
    for (int i = 0; i < 32; ++i) {
        auto p = std::make_shared<ov::hcl_lut_cone_item>(editor.cone_model, (i * 37) % 256, (i * 91) % 256,
                                                         (i * 53) % 256);
        p->target = {uint16_t(p->source.b / 2), p->source.r, uint16_t(65535 - p->source.g), 0};
        p->setSelected(true);
        editor.add(p, true);
    }
    QImage image(440, 338, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Cleared every time, so antialiased and translucent parts do not build up over the
        // previous drawing.
        image.fill(Qt::black);
        QPainter painter(&image);
        editor.scene->render(&painter, QRectF(0, 0, 440, 338), QRectF(0, 0, 440, 338));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(scene_render)->Unit(benchmark::kMicrosecond);

} // namespace
