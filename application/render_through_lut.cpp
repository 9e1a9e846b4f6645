/*
 * Renders image pixels through a 3D colour table, interpolating between the eight nodes around
 * each source colour. The window functions describe which part of the source is shown and at what
 * scale; render_image limits that window to the source and splits the destination among threads,
 * and each part goes through render_through_lut to the AVX2 or SSE2 renderer. The scalar renderer
 * does the same job one pixel at a time.
 */
#include "render_through_lut.h"

#include "render_through_lut_pixel.h"

#include "ov/image_threaded_process.h"
#include "ov/simd_support.h"

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <iostream>

namespace {

// c0 + round(t/65536 · (c1 − c0)): the fraction and the product in single precision (an integer product would
// differ once it passes 2²⁴), rounded half to even. Adding and taking away 1.5·2²³ rounds a float below 2²² in
// magnitude to a whole number, ties to even, as the vector members' conversion does.
int lerp(int c0, int c1, float t)
{
    // With t = 0.5, a difference of 3 gives 1.5 and adds 2, while a difference of 5 gives 2.5 and
    // also adds 2. Floating-point options that let the compiler cancel the two constants would
    // lose this rounding.
    const float product = t * float(c1 - c0);
    const float rounded = (product + 12582912.0f) - 12582912.0f;
    return c0 + int(rounded);
}

} // namespace

void render_through_lut_scalar(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width)
{
    const render_pixel::finishing f = render_pixel::finishing_of(job);
    const ov::pixel_argb16* const lut = job.lut;
    const bool original = job.show_original;
    render_pixel::walk(job, out, first, count, width, [lut, original, f](int x, int y, const uint8_t* s) {
        const int b = s[0], g = s[1], r = s[2];
        const uint32_t alpha = s[3];
        if (original)
            return render_pixel::finish(f, render_pixel::unchanged(f, x, y, r, g, b), alpha);
        const render_pixel::axis_table& axes = render_pixel::axes;
        const float tr = axes.fraction[r], tg = axes.fraction[g], tb = axes.fraction[b];
        const ov::pixel_argb16* base = lut + ov::lut3d::index(axes.node[r], axes.node[g], axes.node[b]);
        int result[3];
        // Blue along the four edges, red across the two faces, then green; channels R, G, B.
        for (int c = 0; c < 3; ++c) {
            auto channel = [c](const ov::pixel_argb16& p) { return c == 0 ? p.r : c == 1 ? p.g : p.b; };
            // Neighbouring blue nodes lie side by side, hence e[0] and e[1]. Every step rounds:
            // 100 and 105 at half give 102, and that 102, not 102.5, enters the face. Another
            // order of axes could therefore change the result.
            auto edge = [&](int dr, int dg) {
                const ov::pixel_argb16* e = base + dr * ov::lut3d::red_stride + dg * ov::lut3d::green_stride;
                return lerp(channel(e[0]), channel(e[1]), tb);
            };
            const int face0 = lerp(edge(0, 0), edge(1, 0), tr);
            const int face1 = lerp(edge(0, 1), edge(1, 1), tr);
            result[c] = lerp(face0, face1, tg);
        }
        return render_pixel::finish(f,
                                    f.hatch ? render_pixel::hatched(x, y, result[0], result[1], result[2])
                                            : render_pixel::colour_of(result[0], result[1], result[2]),
                                    alpha);
    });
}

render_window view_render_window(QPointF top_left, QPointF bottom_right, QSize image, double m11)
{
    // Rounds outwards so that partly visible pixels count, and the edges are inclusive: x from
    // 10.25 to 20.5 gives columns 10 to 20.
    const QRect shown = QRectF(top_left, bottom_right).toAlignedRect() & QRect(QPoint(0, 0), image);
    render_window w;
    if (!shown.isEmpty())
        w = {shown.left(), shown.top(), shown.right(), shown.bottom(), 0, 0, 1};
    // The offset keeps the fraction that the window edges lost and may be negative when the view
    // starts left of or above the image.
    w.offset_x = float(top_left.x());
    w.offset_y = float(top_left.y());
    w.scale = float(1 / m11);
    return w;
}

render_window whole_image_window(QSize image, float scale)
{
    return {0, 0, image.width() - 1, image.height() - 1, 0, 0, scale};
}

void render_through_lut(const render_job& job, ov::pixel_argb* out, int64_t first, int64_t count, int width)
{
    if (ov::use_avx2())
        render_through_lut_avx2(job, out, first, count, width);
    else
        render_through_lut_sse2(job, out, first, count, width);
}

bool render_image(ov::image_unified<ov::image_crossbreed>& destination, render_job job)
{
    if (job.source.bytes_per_pixel != 4) {
        std::cerr << render_bpp_message << std::endl;
        return false;
    }
    if (destination.isNull())
        return true;
    // A window reaching past the source would read outside it.
    render_window& w = job.window;
    // Only this call's copy of the job is changed. The last column and row are inclusive: over a
    // source 640 wide, an x1 of 700 becomes 639.
    w.x0 = std::max(w.x0, 0);
    w.y0 = std::max(w.y0, 0);
    w.x1 = std::min(w.x1, job.source.width - 1);
    w.y1 = std::min(w.y1, job.source.height - 1);
    const int width = destination.pixel_width();
    // The job is captured by reference, which relies on the call returning only after every part
    // is done.
    ov::image_threaded_process<ov::image_crossbreed>(
        destination, [&job, width](ov::image_unified<ov::image_crossbreed>&,
                                   ov::unified_pixel_iterator<ov::image_crossbreed> begin,
                                   ov::unified_pixel_iterator<ov::image_crossbreed> end, uint32_t) {
            // `out` points at the pixel numbered `first`, not at the start of the image: a part
            // from index 640 to 1280 passes first 640 and count 640.
            render_through_lut(job, &begin.as<ov::pixel_argb>(), begin.index(), end.index() - begin.index(), width);
        });
    return true;
}
