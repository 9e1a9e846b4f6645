/*
 * Measures the view kit at its two extremes on the headless window system: a message turn with
 * nothing to do, and a redraw of a full window. Both benchmarks install the headless backend first
 * and reset it last. The inner blocks make the view, window and frame pointers go out of scope
 * before that reset.
 */
#include "framework/view.h"
#include "framework/window.h"
#include "vstgui/headless_window_system.h"
#include "vstgui/vstgui.h"

#include <benchmark/benchmark.h>


namespace {

using namespace VSTGUI;

// One idle turn of an open editor's loop: the dialogs spin on it while nothing happens.
void idle_process_messages(benchmark::State& state)
{
    window_system::install_headless();
    {
        auto view = std::make_shared<ov1::cview_v1>(std::weak_ptr<ov1::icomponent_v1>());
        auto window = ov1::window_class::instance("").create({1728, 923}, "bench", nullptr);
        if (!view->open(window)) {
            state.SkipWithError("the view does not open");
            return;
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(view->process_messages());
        view->close();
    }
    window_system::reset();
}
BENCHMARK(idle_process_messages);

// Everything of a 1728 × 923 window drawn again at zoom 1.25: a 1400 × 933 picture and 100 controls over it.
void full_repaint(benchmark::State& state)
{
    window_system::headless_backend& display = window_system::install_headless();
    constexpr double zoom = 1.25;
    window_system::window_spec spec;
    spec.client_width = 1728;
    spec.client_height = 923;
    window_system::handle window = display.create_window(spec);
    display.place_window(window, 0, 0);
    {
        // The frame is sized in unzoomed units, 1382.4 × 738.4, which zoom 1.25 brings back to the
        // window's 1728 × 923.
        SharedPointer<CFrame> frame(new CFrame(CRect(0, 0, 1728 / zoom, 923 / zoom)));
        frame->setZoom(zoom);
        frame->open(window);
        frame->setBackgroundColor(CColor(47, 47, 47, 255));

        SharedPointer<CBitmap> picture(owned(new CBitmap(1400, 933)));
        if (auto pixels = CBitmapPixelAccess::create(picture.get()))
            for (uint32_t y = 0; y < pixels->getBitmapHeight(); ++y)
                for (uint32_t x = 0; x < pixels->getBitmapWidth(); ++x) {
                    pixels->setPosition(x, y);
                    // The casts keep the low byte, so the gradient repeats every 256 pixels: x =
                    // 300 gives red 44.
                    pixels->setColor(CColor(uint8_t(x), uint8_t(y), uint8_t(x + y), 255));
                }
        auto* preview = new CView(CRect(0, 0, 1000, 738.4));
        preview->setBackground(picture.get());
        frame->addView(preview);
        // Four columns 90 apart and 25 rows 28 apart, labels for odd i and sliders for even. The
        // last, i = 99, starts at (1280, 682) and ends at (1365, 704), still inside the unzoomed
        // frame.
        for (int i = 0; i < 100; ++i) {
            const CCoord x = 1010 + (i % 4) * 90, y = 10 + (i / 4) * 28;
            if (i % 2)
                frame->addView(new CTextLabel(CRect(x, y, x + 85, y + 22), "Hauttöne"));
            else
                frame->addView(new CHorizontalSlider(CRect(x, y, x + 85, y + 22), nullptr, i, 0, 70, nullptr,
                                                     nullptr));
        }
        // One untimed turn first, so work left over from opening and filling the frame does not
        // fall on the first iteration.
        frame->idle();
        for (auto _ : state) {
            // Marks the whole frame for redrawing; without it the idle turn would have nothing new
            // to draw.
            frame->invalid();
            frame->idle();
        }
        frame->close();
    }
    display.destroy_window(window);
    window_system::reset();
}
BENCHMARK(full_repaint)->Unit(benchmark::kMillisecond);

} // namespace
