#pragma once

// The cone effect's editor opened in a window of the headless display, driven as a user would: clicks, drags
// and keys at the controls' places (view units times the zoom, in the window's pixels), each followed by one
// turn of the editor's loop.
#include "plugin-framework/framework/framework_fakes.h"
#include "vexora/controls/bi_cone.h"
#include "vexora/controls/buttons.h"
#include "vexora/controls/hcl_sliders.h"
#include "vexora/controls/image_preview.h"
#include "vexora/controls/scroll_view.h"
#include "vexora/controls/simple_slider.h"
#include "vexora/vexora.h"
#include "vexora/vexora_ui.h"

#include "framework/window.h"
#include "vstgui/headless_window_system.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editor_test {

using namespace VSTGUI;

/// A recording host that speaks a chosen language.
class language_host : public ov1_test::recording_host {
public:
    using recording_host::recording_host;
    int get_language() override { return language; }
    int language = 0;
};

struct editor {
    window_system::headless_backend& display;
    std::shared_ptr<ov1::icomponent_v1> component;
    std::shared_ptr<language_host> host;
    std::shared_ptr<ov1::vexora_ui> view;
    std::shared_ptr<ov1::window> window;
    double zoom = 1;

    /// A cone effect with its editor made; opened at once unless `open_now` is false. `dpi` sets the display's
    /// scale (96: 1, 120: 1.25).
    explicit editor(int language = 0, double dpi = 96, bool open_now = true)
        : display(window_system::install_headless()), component(create_ccomponent())
    {
        display.set_dpi(dpi, dpi);
        host = std::make_shared<language_host>(component);
        host->language = language;
        component->attach_host(host);
        view = std::dynamic_pointer_cast<ov1::vexora_ui>(component->create_view());
        host->messages.clear();
        if (open_now)
            open();
    }
    ~editor()
    {
        view->close();
        view.reset();
        window.reset();
        component->detach_host();
        window_system::reset();
    }
    editor(const editor&) = delete;
    editor& operator=(const editor&) = delete;

    void open()
    {
        window = ov1::window_class::instance("ov_icon").create(view->get_preferred_size(), "Vexora", nullptr);
        ASSERT_TRUE(view->open(window));
        zoom = view->frame ? view->frame->getZoom() : 1;
        pump();
    }

    ov1::vexora& effect() { return dynamic_cast<ov1::vexora&>(*component); }
    ov1::ccomponent_v1& base() { return dynamic_cast<ov1::ccomponent_v1&>(*component); }

    std::shared_ptr<ov1::iparameter_v1> parameter(const std::string& name)
    {
        auto p = component->get_parameter_by_name(name);
        EXPECT_TRUE(p) << name;
        return p;
    }
    template <typename T>
    T& typed(const std::string& name)
    {
        return dynamic_cast<T&>(*parameter(name));
    }
    ov1::color4f color(const std::string& name) { return typed<ov1::cparameter_color_v1>(name).get(); }
    float number(const std::string& name) { return typed<ov1::cparameter_continuous_v1>(name).get(); }
    bool flag(const std::string& name) { return typed<ov1::cparameter_boolean_v1>(name).get(); }
    /// A colour set as the host sets it.
    void host_color(const std::string& name, float r, float g, float b)
    {
        typed<ov1::cparameter_color_v1>(name).set({1, r, g, b}, true);
    }

    void pump() { view->process_messages(); }

    /// The middle of `v` (or a point inside it, as fractions of its size) in the frame's units.
    static CPoint in_frame(const CView* v, double fx = 0.5, double fy = 0.5)
    {
        const CRect& r = v->getViewSize();
        CPoint p(r.left + r.getWidth() * fx, r.top + r.getHeight() * fy);
        return v->localToFrame(p);
    }
    void down(const CPoint& p, CButtonState buttons = kLButton)
    {
        display.mouse_down(window->handle(), p.x * zoom, p.y * zoom, buttons);
        pump();
    }
    void up(const CPoint& p, CButtonState buttons = kLButton)
    {
        display.mouse_up(window->handle(), p.x * zoom, p.y * zoom, buttons);
        pump();
    }
    void move(const CPoint& p, CButtonState buttons = 0)
    {
        display.mouse_move(window->handle(), p.x * zoom, p.y * zoom, buttons);
        pump();
    }
    void click(const CPoint& p, CButtonState buttons = kLButton)
    {
        down(p, buttons);
        up(p, buttons);
    }
    void click(const CView* v, CButtonState buttons = kLButton) { click(in_frame(v), buttons); }
    /// Drags a slider's handle (which stands at its value) by `dx` units.
    void drag_slider(const CHorizontalSlider* slider, double dx, int32 modifiers = 0)
    {
        const CRect& r = slider->getViewSize();
        const double travel = r.getWidth() - 26;
        CPoint from(r.left + travel * slider->getValueNormalized() + 13, r.top + r.getHeight() / 2);
        slider->localToFrame(from);
        CPoint to = from;
        to.x += dx;
        down(from, kLButton | modifiers);
        move(to, kLButton | modifiers);
        up(to, kLButton | modifiers);
    }
    void key(int32 character, uint8 modifier = 0, uint8 virt = 0)
    {
        display.key(window->handle(), VstKeyCode{character, virt, modifier});
        pump();
    }
    /// Clicks into a text field, replaces its text by `text` and commits it with Return.
    void type_into(const CView* edit, const std::string& text)
    {
        click(edit);
        display.key(window->handle(), VstKeyCode{0, VKEY_END, 0});
        for (int i = 0; i < 12; ++i)
            display.key(window->handle(), VstKeyCode{0, VKEY_BACK, 0});
        display.type(window->handle(), text + "\n");
        pump();
    }

    /// The colour the window shows at a point of the frame (drawn first).
    CColor pixel(const CPoint& p)
    {
        view->frame->idle();
        cairo_surface_t* shot = display.snapshot(window->handle());
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return {};
        const int x = int(p.x * zoom), y = int(p.y * zoom);
        const uint8_t* px = cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot) + x * 4;
        const CColor c(px[2], px[1], px[0], px[3]);
        cairo_surface_destroy(shot);
        return c;
    }

    /// Every view of the frame, depth first.
    std::vector<CView*> all_views() const
    {
        std::vector<CView*> out;
        std::function<void(CView*)> walk = [&](CView* v) {
            out.push_back(v);
            if (auto* scroll = dynamic_cast<CScrollView*>(v))
                walk(scroll->getScrollContainer());
            if (auto* container = dynamic_cast<CViewContainer*>(v))
                for (uint32 i = 0; i < container->getNbViews(); ++i)
                    if (!dynamic_cast<CScrollContainer*>(container->getView(i)))
                        walk(container->getView(i));
        };
        if (view->frame)
            walk(view->frame.get());
        return out;
    }
    /// The control carrying `tag`, first in the tree.
    CControl* with_tag(uint32_t tag) const
    {
        for (CView* v : all_views())
            if (auto* c = dynamic_cast<CControl*>(v); c && uint32_t(c->getTag()) == tag)
                return c;
        return nullptr;
    }
    /// The right-hand column's scroll view.
    CScrollView* right_panel() const
    {
        for (uint32 i = 0; i < view->frame->getNbViews(); ++i)
            if (auto* s = dynamic_cast<CScrollView*>(view->frame->getView(i)); s && !dynamic_cast<ov1::COVScrollView*>(s))
                return s;
        return nullptr;
    }
    std::string tooltip(const CView* v) const { return v->getTooltipText(); }

    /// Whether the editor's undo counters stand where the component's do.
    ::testing::AssertionResult rings_agree()
    {
        const auto c = base().get_undo_position();
        if (c.newest == view->undo_newest && c.stored == view->undo_stored && c.current == view->undo_current)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "component (" << c.newest << ", " << c.stored << ", " << c.current << ") editor ("
               << view->undo_newest << ", " << view->undo_stored << ", " << view->undo_current << ")";
    }
};

} // namespace editor_test
