#include "ov/color_conversion.h"
#include "ov/image_unified.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ov {

namespace {

// The spans of an even-odd scan-line fill: for every row that edges cross, the crossings sorted and taken in
// pairs, clamped to the picture; `span(left, right, y)` gets columns left … right − 1. Crossing columns are
// truncated, or rounded half away from zero for the soft line's quad. The columns written, counted.
template <typename Span>
int64_t fill_spans(const std::vector<QPoint>& points, int width, int height, bool rounded, Span span)
{
    const size_t n = points.size();
    int64_t count = 0;
    std::vector<int> crossings;
    crossings.reserve(n);
    for (int y = 0; y < height; ++y) {
        crossings.clear();
        for (size_t j = 0; j < n; ++j) {
            const QPoint& a = points[j];
            const QPoint& b = points[j == 0 ? n - 1 : j - 1];
            if (!((a.y() < y && y <= b.y()) || (b.y() < y && y <= a.y())))
                continue;
            const double x = double(a.x()) + (double(y) - a.y()) / (double(b.y()) - a.y()) * (double(b.x()) - a.x());
            crossings.push_back(int(rounded ? std::round(x) : std::trunc(x)));
        }
        // Gnome sort: the lists are a handful of crossings, mostly in order already.
        for (size_t i = 1; i < crossings.size();) {
            if (i == 0 || crossings[i - 1] <= crossings[i]) {
                ++i;
            } else {
                std::swap(crossings[i - 1], crossings[i]);
                --i;
            }
        }
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            int left = crossings[i];
            int right = crossings[i + 1];
            if (left >= width)
                break;
            if (right <= 0)
                continue;
            left = std::max(left, 0);
            right = std::min(right, width);
            span(left, right, y);
            count += right - left;
        }
    }
    return count;
}

// The colour as the bytes of one pixel of the store.
template <int N>
struct colour_bytes {
    uint8_t v[N];
    template <typename Colour>
    explicit colour_bytes(const Colour& colour)
    {
        static_assert(sizeof(Colour) == N);
        std::memcpy(v, &colour, N);
    }
};

// Blends the colour into one pixel with a coverage e of 0 … 1024.
template <int N>
void blend(uint8_t* p, const colour_bytes<N>& c, int e)
{
    if constexpr (N == 1) {
        p[0] = uint8_t(((1024 - e) * p[0] + e * c.v[0]) / 1024);
    } else if constexpr (N == 3) {
        const int grey = (c.v[0] + c.v[1] + c.v[2]) / 3;
        for (int i = 0; i < 3; ++i)
            p[i] = uint8_t((e * grey + (1024 - e) * p[i]) / 1024);
    } else {
        const int colour_alpha = c.v[3];
        if (colour_alpha == 0) {
            // A transparent colour rubs out: only the alpha goes down.
            p[3] = uint8_t(((1024 - e) * p[3]) / 1024);
            return;
        }
        const int s = int(float(e) / 1024.0f * float(colour_alpha));
        const float y = float(s) / 255.0f;
        if (y > 0.999f) {
            std::memcpy(p, c.v, 3);
            p[3] = uint8_t(s);
            return;
        }
        if (y < 0.001f)
            return;
        const float z = float(p[3]) / 255.0f * (1.0f - y);
        const float k = 1.0f / (y + z);
        // Each a weighted mean of bytes; the limit only keeps a rounding step above 255 from wrapping.
        for (int i = 0; i < 3; ++i)
            p[i] = uint8_t(std::min(255, int((float(p[i]) * z + float(c.v[i]) * y) * k)));
        p[3] = uint8_t(std::min(255, int((y + z) * 255.0f)));
    }
}

// The part of a pixel outside the soft band, 1024ths: below 0 inside the hard core, 1024 or more outside.
// `along` is the distance to the segment divided by the width. A hardness of 1 or more (or NaN) is a hard edge
// at half the width.
int outside_share(float along, float hardness)
{
    if (!(hardness < 1.0f))
        return along - 0.5f > 0.0f ? 1024 : 0;
    const float t = along - hardness / 2.0f;
    const float q = t > 0.0f ? t / (1.0f - hardness) : t;
    // Far outside the band is simply outside; the limit keeps the conversion defined.
    return int(std::clamp(q * 1024.0f, -2097152.0f, 2097152.0f));
}

// A corner coordinate of the soft line's quad, rounded half away from zero and held to a range that any
// picture lies well inside of.
int quad_coordinate(float value)
{
    if (!(value == value))
        return 0;
    return int(std::lround(std::clamp(value, -1073741824.0f, 1073741824.0f)));
}

// A crossbreed QImage of another depth is drawn into as ARGB32.
template <typename Impl>
void make_argb32(image_unified<Impl>& image)
{
    if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        if (!image.isNull() && image.depth() != 32)
            image.assign(image.convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace

template <typename Impl>
int image_unified<Impl>::fill_polygon(const std::vector<QPoint>& points, const typename fill_pixel<Impl>::type& colour,
                                      bool alpha_only)
{
    // Checked before anything is drawn: the drawing writes 32-bit pixels.
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        const int bpp_ = this->bitmap != nullptr ? this->bytes_per_pixel() : 4;
        OV_ASSERT(bpp_==4);
    }
    make_argb32(*this);
    const pixel_rows rows = writable_rows();
    if (rows.first == nullptr)
        return 0;
    constexpr int N = int(sizeof(colour));
    const colour_bytes<N> c(colour);
    return int(fill_spans(points, rows.width, rows.height, false, [&](int left, int right, int y) {
        uint8_t* p = rows.at(left, y);
        for (int x = left; x < right; ++x, p += N) {
            if constexpr (N == 4) {
                if (alpha_only) {
                    p[3] = c.v[3];
                    continue;
                }
            }
            std::memcpy(p, c.v, N);
        }
    }));
}

template <typename Impl>
void image_unified<Impl>::draw_line(int x0, int y0, int x1, int y1, const typename fill_pixel<Impl>::type& colour)
{
    const int w = pixel_width();
    const int h = pixel_height();
    if (w <= 0 || h <= 0 || clip_line(x0, y0, x1, y1, w - 1, h - 1) != 0)
        return;
    make_argb32(*this);
    const pixel_rows rows = writable_rows();
    constexpr int N = int(sizeof(colour));
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    for (int x = x0, y = y0;;) {
        // FreeImage pixels go through the accessor, whose check refuses other depths at the first pixel.
        if constexpr (std::is_same_v<Impl, image_freeimage>)
            std::memcpy(&this->get(x, y), &colour, 4);
        else
            std::memcpy(rows.at(x, y), &colour, N);
        if (x == x1 && y == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

template <typename Impl>
void image_unified<Impl>::draw_line_aa(int x0, int y0, int x1, int y1, const typename fill_pixel<Impl>::type& colour,
                                       float width, float hardness, int join_x, int join_y, float join_width,
                                       float join_hardness)
{
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        const int bpp_ = this->bitmap != nullptr ? this->bytes_per_pixel() : 4;
        OV_ASSERT(bpp_==4);
    }
    make_argb32(*this);
    const pixel_rows rows = writable_rows();
    if (rows.first == nullptr || clip_line(x0, y0, x1, y1, rows.width - 1, rows.height - 1) != 0)
        return;
    constexpr int N = int(sizeof(colour));
    const colour_bytes<N> c(colour);

    if (width > 1.0f) {
        const int64_t ex = int64_t(x1) - x0, ey = int64_t(y1) - y0;
        const float length = float(std::sqrt(double(ex * ex + ey * ey)));
        const float ux = length == 0.0f ? 1.0f : float(ex) / length;
        const float uy = length == 0.0f ? 0.0f : float(ey) / length;
        // The quad of a width beyond any picture covers it all the same; held there, its corners stay finite.
        const float m = std::min(width, 16777216.0f) + 1.0f;
        const float a = m * ux, b = m * uy;
        const std::vector<QPoint> quad{
            {quad_coordinate(float(x0) + b - a), quad_coordinate(float(y0) - a - b)},
            {quad_coordinate(float(x1) + b + a), quad_coordinate(float(y1) - a + b)},
            {quad_coordinate(float(x1) - b + a), quad_coordinate(float(y1) + a + b)},
            {quad_coordinate(float(x0) - b - a), quad_coordinate(float(y0) + a - b)},
        };
        const bool joined = join_x != 0 || join_y != 0;
        const float jw = join_width >= 0.0f ? join_width : width;
        const float jh = join_hardness >= 0.0f ? join_hardness : hardness;
        fill_spans(quad, rows.width, rows.height, true, [&](int left, int right, int y) {
            for (int x = left; x < right; ++x) {
                const float d = distance_to_segment(x, y, x0, y0, x1, y1);
                const int o = outside_share(std::clamp(d / width, 0.0f, 1.0f), hardness);
                if (o >= 1024)
                    continue;
                const int g = std::max(o, 0);
                int coverage = 1024 - g;
                if (joined && coverage < 1024 && jw > 1.0f) {
                    // The neighbouring segment's band covers part of the overlap; only what it leaves is added.
                    const float d2 = distance_to_segment(x, y, x0, y0, join_x, join_y);
                    const int o2 = std::clamp(outside_share(d2 / jw, jh), 0, 1024);
                    if (o2 == 0)
                        continue;
                    const int v = int(float(o2 - g) / float(o2) * 1024.0f);
                    if (v <= 0)
                        continue;
                    coverage = v;
                }
                blend<N>(rows.at(x, y), c, coverage);
            }
        });
    }

    if (width < 4.0f) {
        // The one-pixel core, in the plain colour, stepping along the major axis.
        const bool y_major = std::abs(x1 - x0) < std::abs(y1 - y0);
        const int major = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        const int minor = std::min(std::abs(x1 - x0), std::abs(y1 - y0));
        const int step_x = x1 >= x0 ? 1 : -1, step_y = y1 >= y0 ? 1 : -1;
        int d = 2 * minor - major;
        int x = x0, y = y0;
        for (int i = 0; i <= major; ++i) {
            std::memcpy(rows.at(x, y), c.v, N);
            if (d >= 0) {
                x += step_x;
                y += step_y;
                d += 2 * minor - 2 * major;
            } else {
                if (y_major)
                    y += step_y;
                else
                    x += step_x;
                d += 2 * minor;
            }
        }
    }
}

template <typename Impl>
void image_unified<Impl>::draw_polyline(const std::vector<QPoint>& points,
                                        const typename fill_pixel<Impl>::type& colour, float width, float hardness,
                                        bool closed)
{
    if (points.size() < 2)
        return;
    for (size_t i = 1; i < points.size(); ++i)
        draw_line_aa(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), colour, width, hardness, 0,
                     0, -1, -1);
    if (closed)
        draw_line_aa(points.back().x(), points.back().y(), points.front().x(), points.front().y(), colour, width,
                     hardness, 0, 0, -1, -1);
}

#define OV_DRAWING(IMPL, COLOUR)                                                                                  \
    template int image_unified<IMPL>::fill_polygon(const std::vector<QPoint>&, const COLOUR&, bool);             \
    template void image_unified<IMPL>::draw_line(int, int, int, int, const COLOUR&);                             \
    template void image_unified<IMPL>::draw_line_aa(int, int, int, int, const COLOUR&, float, float, int, int,   \
                                                    float, float);                                               \
    template void image_unified<IMPL>::draw_polyline(const std::vector<QPoint>&, const COLOUR&, float, float, bool);

OV_DRAWING(image_simple<1>, pixel<1>)
OV_DRAWING(image_simple<3>, pixel<3>)
OV_DRAWING(image_simple<4>, pixel<4>)
OV_DRAWING(image_freeimage, pixel_argb)
OV_DRAWING(image_crossbreed, pixel_argb)

} // namespace ov
