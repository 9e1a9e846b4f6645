#pragma once

#include "ov/image_unified.h"
#include "ov/lut3d.h"
#include "ov/pixel.h"

#include <QPointF>
#include <QSize>

#include <cstdint>

/// The part of the loaded image a render shows and how it maps onto the destination: the inclusive source
/// bounds x0..x1, y0..y1 and, per destination pixel (x, y), the source position (x·scale + offset_x,
/// y·scale + offset_y), taken down to whole pixels.
struct render_window {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    float offset_x = 0, offset_y = 0;
    float scale = 1; ///< source pixels per destination pixel
};

/// The window of a view that shows the loaded image: the view widget's corners (0, 0) and (width, height)
/// mapped to image coordinates give the rectangle on show, whose aligned integer rectangle cut to the image is
/// the source bounds (empty, so all transparent, when the view shows none of it); the scale is 1/m11 of the
/// view's transform and the offsets are the mapped top-left corner.
render_window view_render_window(QPointF top_left, QPointF bottom_right, QSize image, double m11);

/// The whole image at `scale` source pixels per destination pixel, from its top-left corner: saving and copying
/// (scale 1) and the histogram thumbnail.
render_window whole_image_window(QSize image, float scale = 1);

/// Everything a render reads, sampled on the GUI thread before any band starts; nothing in it changes while
/// bands run.
struct render_job {
    const ov::pixel_argb16* lut = nullptr; ///< the 17³ lattice (blue fastest), read only
    ov::pixel_rows source;                 ///< the loaded image: bytes B, G, R, A, rows top first
    render_window window;
    const uint32_t* display_lut = nullptr; ///< 2²⁴ screen colours indexed by R << 16 | G << 8 | B; may be null
    bool final = false;                    ///< saving or copying: no hatching, no screen mapping
    bool show_original = false;            ///< skip the look
    bool hatching = false;                 ///< stripes over clipped colours (live view only)
    int pick_mode = 0;                     ///< while a colour pick runs (≠ 0) the screen mapping is skipped
};

/// Renders `count` destination pixels from pixel `first` (counted from the destination image's first pixel)
/// of an image `width` pixels wide into `out`: source pixels outside the window become 0x00000000; others
/// go through the look (trilinear on the lattice, rounding half to even after each of the blue, red and green
/// steps) or stay as they are with show-original, then get the hatching and the screen mapping when asked
/// for; alpha is the source's. The source must hold 4 bytes a pixel and the window lie inside it. Any thread;
/// bands write disjoint ranges.
void render_through_lut(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width);

/// The members, bit-identical: plain C++ (the reference), SSE2 and AVX2. `render_through_lut` runs AVX2 when
/// `ov::use_avx2()` says so, else SSE2. The AVX2 member needs a processor with AVX2.
void render_through_lut_scalar(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width);
void render_through_lut_sse2(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width);
void render_through_lut_avx2(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width);

/// The message of a loaded image of another pixel size.
inline constexpr const char* render_bpp_message = "anything besides BPP 4 is currently not supported";

/// Renders the whole of `destination` on the striped pixel form. The window is first limited to the source
/// image. When the source does not hold 4 bytes a pixel nothing is drawn, the message above goes to
/// std::cerr and the result is false. GUI thread.
bool render_image(ov::image_unified<ov::image_crossbreed>& destination, render_job job);
