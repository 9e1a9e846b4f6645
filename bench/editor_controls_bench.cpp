#include "framework/component.h"
#include "framework/host.h"
#include "framework/view.h"
#include "vexora/controls/image_preview.h"
#include "vstgui/headless_window_system.h"

#include <benchmark/benchmark.h>

namespace {

using namespace VSTGUI;

// The least a component must be for the preview to convert its images: a host without display conversion.
class bench_component : public ov1::ccomponent_v1 {
public:
    void create_parameters() override {}
    std::shared_ptr<ov1::iview_v1> create_view() override { return nullptr; }
};

// A preview in its scroll view on a 1728 × 923 headless window, as the editor lays them out.
struct editor_preview {
    window_system::headless_backend& display = window_system::install_headless();
    std::shared_ptr<bench_component> component = std::make_shared<bench_component>();
    window_system::handle window;
    SharedPointer<CFrame> frame;
    ov1::COVScrollView* scroll;
    ov1::COVImagePreview<ov1::cview_v1>* preview;

    editor_preview()
    {
        component->attach_host(std::make_shared<ov1::chost_v1>(component));
        window_system::window_spec spec;
        spec.client_width = 1728;
        spec.client_height = 923;
        window = display.create_window(spec);
        display.place_window(window, 0, 0);
        frame = SharedPointer<CFrame>(new CFrame(CRect(0, 0, 1728, 923)));
        frame->open(window);
        const CRect area(0, 0, 1234, 923);
        scroll = new ov1::COVScrollView(area, area, 67);
        preview = new ov1::COVImagePreview<ov1::cview_v1>(area, component);
        scroll->addView(preview);
        frame->addView(scroll);
    }
    ~editor_preview()
    {
        frame->close();
        display.destroy_window(window);
        window_system::reset();
    }
};

// One preview image from the host to the shown bitmap: copy and conversion (arguments: width, height, format).
void preview_image_update(benchmark::State& state)
{
    editor_preview editor;
    ov1::image picture(state.range(0), state.range(1), uint32_t(state.range(2)));
    for (auto _ : state) {
        editor.preview->setImage(picture);
        editor.preview->updateBitmap();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(preview_image_update)
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2, 3}})
    ->ArgsProduct({{3840}, {2160}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// A redraw in pick mode (twice the content: the picture for the magnifier and the screen) over a UHD preview.
void pick_mode_redraw(benchmark::State& state)
{
    editor_preview editor;
    editor.preview->setImage(ov1::image(3840, 2160, ov1::image_format_argb8));
    editor.preview->updateBitmap();
    editor.frame->idle();
    editor.scroll->setPickMode(true);
    double x = 400;
    for (auto _ : state) {
        x = x > 800 ? 400 : x + 1;
        editor.scroll->setPickPosition(CPoint(x, 400));
        editor.frame->idle();
    }
}
BENCHMARK(pick_mode_redraw)->Unit(benchmark::kMillisecond);

} // namespace
