#pragma once

// The program's LUT computation: how the cone points move the nodes of its 17³ lattice (ov::lut3d), in
// integer steps. The plug-ins compute their effect's lattice in plugin-framework/vexora/cone_lut.h, in floats. The
// "smooth" fall-off here is 1 − sin⁴(π/2 · d/r); the plug-ins' "Smooth" is 1 − x (this side's "linear") and
// their "Steep" is 1 − sin⁴.

#include "ov/lut3d.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ov {

/// How a point's weight falls off with the distance d (limited to the radius r) from its source colour.
enum class falloff_type : uint8_t {
    linear = 0,   ///< 1 − d/r
    constant = 1, ///< 1 while d < r div 2, else 0
    smooth = 2,   ///< 1 − sin⁴(π/2 · d/r); any value above 2 acts the same
};

/// What the LUT computation needs of one cone point. Colours are 16-bit blue, green, red (the fourth word is
/// unused); the radius is a Euclidean distance in 16-bit RGB units, 0 or less acting as 1.
struct cone_point {
    pixel_argb16 source{};
    pixel_argb16 target{};
    int32_t radius = 21845;
    falloff_type falloff = falloff_type::linear;
    bool show_influence = false;
    bool disabled = false;
};

/// Writes the identity into `lut` (lattice and cells), then moves every lattice node by each enabled point in
/// order, (target − source) weighted by the node's distance to the source, or pushes it towards magenta for a
/// point that shows its influence unless `ignore_mask` is set. Channels are clamped to 0..65535 once, at the
/// end; alpha is 65535. Pure apart from `lut`; any thread.
void fill_cone_lut(lut3d& lut, const cone_point* points, size_t count, bool ignore_mask);

/// The same for points held elsewhere: point_at(i) gives the i-th of `count` points, each asked for once.
void fill_cone_lut(lut3d& lut, size_t count, const std::function<const cone_point&(size_t)>& point_at,
                   bool ignore_mask);

} // namespace ov
