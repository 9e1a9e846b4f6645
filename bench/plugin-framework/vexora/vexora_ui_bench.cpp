// Opening the cone effect's editor in a 1728 × 923 window of the headless display (the window for a 1920 × 1080
// screen): the frame and every control built, every control moved to its parameter, and the first paint of the
// whole window; then closing it again (goal: opening under 100 ms).
#include "framework/host.h"
#include "framework/window.h"
#include "vexora/vexora.h"
#include "vexora/vexora_ui.h"

#include "vstgui/headless_window_system.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void editor_open_1728x923(benchmark::State& state)
{
    window_system::install_headless();
    std::shared_ptr<ov1::icomponent_v1> component(create_ccomponent());
    auto host = std::make_shared<ov1::chost_v1>(component);
    component->attach_host(host);
    // A look with points, so the selection and the point controls are shown too.
    for (int n = 0; n < 3; ++n)
        std::dynamic_pointer_cast<ov1::cparameter_color_v1>(
            component->get_parameter_by_name("Source Color " + std::to_string(n)))
            ->set({1, 0.2f + 0.2f * n, 0.5f, 0.8f - 0.2f * n}, true);
    auto view = std::dynamic_pointer_cast<ov1::vexora_ui>(component->create_view());
    for (auto _ : state) {
        auto window = ov1::window_class::instance("ov_icon").create(view->get_preferred_size(), "Vexora", nullptr);
        view->open(window);
        view->process_messages();
        state.PauseTiming();
        if (!view->frame || view->frame->getViewSize().getWidth() != 1728)
            state.SkipWithError("the editor did not open at 1728 × 923");
        view->close();
        state.ResumeTiming();
    }
    component->detach_host();
    window_system::reset();
}
BENCHMARK(editor_open_1728x923)->Unit(benchmark::kMillisecond);

} // namespace
