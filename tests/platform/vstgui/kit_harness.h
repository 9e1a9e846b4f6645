#pragma once

// A frame open on a headless window, driven as a user would: positions in view units (multiplied by the zoom
// into the window's pixels), events through the window system's pump, pixels read from what the window shows.
#include "vstgui/headless_window_system.h"
#include "vstgui/vstgui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace VSTGUI {
inline std::ostream& operator<<(std::ostream& out, const CColor& c)
{
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}
} // namespace VSTGUI

namespace kit_test {

using namespace VSTGUI;

/// A hidden top-level window of `w` × `h` pixels on `display`.
inline window_system::handle make_window(window_system::backend& display, int32_t w, int32_t h)
{
    window_system::window_spec spec;
    spec.client_width = w;
    spec.client_height = h;
    spec.title = "kit test";
    return display.create_window(spec);
}

struct harness {
    window_system::headless_backend& display;
    window_system::handle window = nullptr;
    SharedPointer<CFrame> frame;
    double zoom;

    explicit harness(CCoord width = 200, CCoord height = 100, double zoom = 1)
        : display(window_system::install_headless()), zoom(zoom)
    {
        window_system::window_spec spec;
        spec.client_width = int32_t(std::lround(width * zoom));
        spec.client_height = int32_t(std::lround(height * zoom));
        spec.title = "kit test";
        window = display.create_window(spec);
        display.place_window(window, 0, 0);
        frame = SharedPointer<CFrame>(new CFrame(CRect(0, 0, width, height)));
        frame->setZoom(zoom);
        EXPECT_TRUE(frame->open(window));
    }
    ~harness()
    {
        frame->close();
        frame = nullptr;
        display.destroy_window(window);
        window_system::reset();
    }
    harness(const harness&) = delete;
    harness& operator=(const harness&) = delete;

    void pump() { window_system::pump(); }
    void down(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        display.mouse_down(window, x * zoom, y * zoom, buttons);
        pump();
    }
    void move(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        display.mouse_move(window, x * zoom, y * zoom, buttons);
        pump();
    }
    void up(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        display.mouse_up(window, x * zoom, y * zoom, buttons);
        pump();
    }
    void click(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        down(x, y, buttons);
        up(x, y, buttons);
    }
    void key(int32 character, uint8 modifier = 0, uint8 virt = 0)
    {
        display.key(window, VstKeyCode{character, virt, modifier});
        pump();
    }
    void type(const std::string& text)
    {
        display.type(window, text);
        pump();
    }
    /// Draws what is dirty and returns the pixel (device coordinates) the window shows.
    CColor pixel(int x, int y)
    {
        frame->idle();
        cairo_surface_t* shot = display.snapshot(window);
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return {};
        const uint8_t* p = cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot) + x * 4;
        const CColor c(p[2], p[1], p[0], p[3]);
        cairo_surface_destroy(shot);
        return c;
    }
};

/// Records what a control tells its listener, one line each: "begin", "value 0.5", "end", "tag".
struct recorder : IControlListener {
    std::vector<std::string> log;
    void valueChanged(CControl* control) override
    {
        std::ostringstream line;
        line << "value " << control->getValue();
        log.push_back(line.str());
    }
    void controlBeginEdit(CControl*) override { log.push_back("begin"); }
    void controlEndEdit(CControl*) override { log.push_back("end"); }
    void controlTagWillChange(CControl*) override { log.push_back("tag will"); }
    void controlTagDidChange(CControl*) override { log.push_back("tag did"); }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

/// A view filled with one colour (a stand-in for any content).
class swatch : public CView {
public:
    swatch(const CRect& size, CColor color) : CView(size), color(color) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(color);
        context->drawRect(viewSize, kDrawFilled);
        setDirty(false);
        ++draws;
    }
    CColor color;
    int draws = 0;
};

} // namespace kit_test
