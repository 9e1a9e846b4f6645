#pragma once

// Sliders on a headless frame: a 110 × 26 slider at (0, 0) without a handle picture (the kit's plain 10-unit
// handle), so the handle's left edge stands at 100 × value and a drag of 1 unit moves the value by 0.01.
#include "platform/vstgui/kit_harness.h"

namespace controls_test {

using namespace VSTGUI;

/// The editor's default-value modifier (Alt) for one test, so Ctrl stays free for the partner drag.
struct alt_resets {
    int32 before = CControl::getDefaultValueModifier();
    alt_resets() { CControl::setDefaultValueModifier(kAlt); }
    ~alt_resets() { CControl::setDefaultValueModifier(before); }
};

inline CRect slider_rect(CCoord top = 0)
{
    return CRect(0, top, 110, top + 26);
}

/// The x of the handle's middle at `value`.
inline CCoord handle_x(float value)
{
    return 100 * value + 5;
}

} // namespace controls_test
