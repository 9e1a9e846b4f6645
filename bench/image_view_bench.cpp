// The image view at work on a 24-megapixel picture in a 1920 × 1080 view, as the main window drives it: the
// scene holds a transparent placeholder of the picture's size, and a one-thread stand-in for the main window's
// renderer copies the visible part into a viewport-size overlay from `paint_before` whenever the view's
// transform changed. Frames are repainted with the navigator's thumbnail. Then the magnifier's mouse move and
// loading a file into the image area, beside the loader alone and plain copies of a picture of that size.
#include "bench_application.h"

#include "ov/exiftool.h"
#include "ov/image_threaded_process.h"
#include "ov/named_registry.h"
#include "ov/widget_image_area.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using vexora_bench::ensure_application;
using vexora_bench::quiet_output;

constexpr int view_width = 1920;
constexpr int view_height = 1080;

// Everything runs on one core: one stripe for the pool, one thread for the render.
struct one_core {
    one_core() { ov::set_named_int("custom_core_count", 1); }
    ~one_core() { ov::erase_named_int("custom_core_count"); }
};

// The view with its thumbnail on the picture, and the render stand-in.
struct view_setup {
    QImage picture;
    ov::image_unified<ov::image_crossbreed> placeholder;
    QImage overlay;
    std::unique_ptr<ov::view_widget> widget;
    std::unique_ptr<ov::graphics_view_navigation> thumbnail;
    QTransform rendered_for;
    int renders = 0;

    view_setup()
        : picture(vexora_bench::picture_width, vexora_bench::picture_height, QImage::Format_ARGB32),
          placeholder(vexora_bench::picture_width, vexora_bench::picture_height, false)
    {
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
        }
        placeholder.fill(ov::pixel_argb(0u));
        widget = std::make_unique<ov::view_widget>(nullptr, false);
        widget->resize(view_width, view_height);
        thumbnail = std::make_unique<ov::graphics_view_navigation>(widget->view, true);
        widget->show();
        thumbnail->show();
        QCoreApplication::processEvents();
        widget->set_image(&placeholder, true);
        overlay = QImage(widget->view->viewport()->size(), QImage::Format_ARGB32);
        widget->view->overlay_image = &overlay;
        widget->view->paint_before = [this](QPainter&) { render(); };
        QCoreApplication::processEvents();
    }

    // Nearest-neighbour copy of the visible part into the overlay, once per transform.
    void render()
    {
        ov::graphics_view* view = widget->view;
        const QTransform t = view->viewportTransform();
        if (t == rendered_for)
            return;
        rendered_for = t;
        ++renders;
        const QTransform back = t.inverted();
        const int w = overlay.width();
        const int h = overlay.height();
        const int pw = picture.width();
        const int ph = picture.height();
        std::vector<int> columns(w);
        for (int x = 0; x < w; ++x)
            columns[x] = int(back.map(QPointF(x + 0.5, 0)).x());
        for (int y = 0; y < h; ++y) {
            auto* out = reinterpret_cast<QRgb*>(overlay.scanLine(y));
            const int sy = int(back.map(QPointF(0, y + 0.5)).y());
            if (sy < 0 || sy >= ph) {
                std::memset(out, 0, size_t(w) * 4);
                continue;
            }
            const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(sy));
            for (int x = 0; x < w; ++x) {
                const int sx = columns[x];
                out[x] = unsigned(sx) < unsigned(pw) ? in[sx] : 0;
            }
        }
    }

    void repaint_frame()
    {
        widget->view->viewport()->repaint();
        thumbnail->viewport()->repaint();
    }
};

void report_frames(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void view_pan_at_100_percent(benchmark::State& state)
{
    ensure_application();
    one_core core;
    view_setup setup;
    setup.widget->set_zoom(1.0f);
    QScrollBar* bar = setup.widget->view->horizontalScrollBar();
    bar->setValue(0);
    int step = 32;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        bar->setValue(bar->value() + step);
        setup.repaint_frame();
    }
    report_frames(state);
    state.counters["renders"] = setup.renders;
}
BENCHMARK(view_pan_at_100_percent)->Unit(benchmark::kMillisecond)->UseRealTime();

void view_repaint_at_fit(benchmark::State& state)
{
    ensure_application();
    one_core core;
    view_setup setup;
    setup.widget->update_view(true);
    for (auto _ : state)
        setup.repaint_frame();
    report_frames(state);
}
BENCHMARK(view_repaint_at_fit)->Unit(benchmark::kMillisecond)->UseRealTime();

void view_wheel_zoom_steps(benchmark::State& state)
{
    ensure_application();
    one_core core;
    view_setup setup;
    setup.widget->update_view(true);
    QWidget* port = setup.widget->view->viewport();
    const QPointF at(700, 400);
    int step = 0;
    for (auto _ : state) {
        // Six notches in, six out, about a point off the centre.
        const int delta = (step++ / 6) % 2 == 0 ? 120 : -120;
        QWheelEvent wheel(at, port->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(port, &wheel);
        setup.repaint_frame();
    }
    report_frames(state);
}
BENCHMARK(view_wheel_zoom_steps)->Unit(benchmark::kMillisecond)->UseRealTime();

void view_magnifier_mouse_move(benchmark::State& state)
{
    ensure_application();
    one_core core;
    view_setup setup;
    setup.widget->set_zoom(1.0f);
    setup.repaint_frame();
    ov::graphics_view* view = setup.widget->view;
    view->show_magnifier = true;
    QWidget* port = view->viewport();
    int k = 0;
    for (auto _ : state) {
        const QPoint at(600 + (k & 63), 400 + (k & 31));
        ++k;
        QCursor::setPos(port->mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), QPointF(port->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
        // The repaint the move asked for: the magnifier where it was and where it goes, with the ring's colour.
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(view->color_under_mouse);
}
BENCHMARK(view_magnifier_mouse_move)->Unit(benchmark::kMicrosecond)->UseRealTime();

void view_thumbnail_paint(benchmark::State& state)
{
    ensure_application();
    one_core core;
    view_setup setup;
    setup.widget->set_zoom(1.0f);
    QImage thumbnail_overlay(240, 150, QImage::Format_ARGB32);
    thumbnail_overlay.fill(0xFF808080u);
    setup.thumbnail->overlay_image = &thumbnail_overlay;
    for (auto _ : state)
        setup.thumbnail->viewport()->repaint();
}
BENCHMARK(view_thumbnail_paint)->Unit(benchmark::kMicrosecond)->UseRealTime();

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The loader alone, the image area's whole load (loader, 32-bit conversion, display copy, placeholder, fit), and
// one allocate-and-copy pass of a 24-megapixel ARGB32 picture, each timed in every iteration; the area's own
// steps are reported in such passes.
void image_area_load_file(benchmark::State& state)
{
    ensure_application();
    const QString file = QString::fromStdString(vexora_bench::files().jpeg);
    quiet_output quiet;
    ov::exiftool::read_tags(file, false, false);
    ov::widget_image_area area(nullptr, true, false, false);
    area.resize(view_width, view_height);
    area.view_image = ov::image_unified<ov::image_crossbreed>(16, 16, true);
    area.on_render = [] {};
    QImage source(vexora_bench::picture_width, vexora_bench::picture_height, QImage::Format_ARGB32);
    source.fill(0xFF204060u);
    double loader = 0, whole = 0, pass = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            ov::image_unified<ov::image_freeimage> alone;
            if (!alone.load_with_exif(file, false, false, true))
                state.SkipWithError("the picture did not load");
            benchmark::DoNotOptimize(alone.bitmap);
        }
        loader += seconds_since(start);

        // A fresh placeholder each time, as for a picture of a new size.
        area.placeholder_image = ov::image_unified<ov::image_crossbreed>();
        start = std::chrono::steady_clock::now();
        area.load_file(file);
        whole += seconds_since(start);

        start = std::chrono::steady_clock::now();
        {
            QImage copy(source.size(), QImage::Format_ARGB32);
            std::memcpy(copy.bits(), source.constBits(), size_t(source.sizeInBytes()));
            benchmark::DoNotOptimize(copy.constBits());
        }
        pass += seconds_since(start);
    }
    const double n = double(state.iterations());
    state.counters["loader_ms"] = 1000 * loader / n;
    state.counters["load_file_ms"] = 1000 * whole / n;
    state.counters["copy_pass_ms"] = 1000 * pass / n;
    state.counters["own_steps_in_passes"] = (whole - loader) / pass;
}
BENCHMARK(image_area_load_file)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
