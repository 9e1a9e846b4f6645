// Renders the cone editor's picture of the HCL bicone: every pixel shows the colour of the cone surface seen
// there, found by inverting the editor's cone projection and coloured with hcl_to_rgb8. Edges are antialiased
// by 3 × 3 supersampling; outside the cone the picture is transparent.
//
// usage: make_cone_picture OUTPUT.png
#include "ov/cone_projection.h"
#include "ov/hcl_to_rgb.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace {

constexpr int width = 440, height = 338, sub = 3;

struct geometry {
    double cx, cy;  // cone axis at the middle plane
    double rx, ry;  // half-axes of the full-chroma ellipse on the middle plane
    double top;     // height of white above the plane
};

geometry measure()
{
    const ov::cone_position centre = ov::cone_projection(0, 0, 50000);
    const ov::cone_position white = ov::cone_projection(0, 0, 100000);
    const ov::cone_position side = ov::cone_projection(90000, 100000, 50000);
    const ov::cone_position back = ov::cone_projection(0, 100000, 50000);
    return {centre.x, centre.y, side.x - centre.x, centre.y0 - back.y0, centre.y - white.y};
}

// Larger root of a·t² + b·t + c inside [lo, hi], if any.
std::optional<double> larger_root(double a, double b, double c, double lo, double hi)
{
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return std::nullopt;
    const double s = std::sqrt(disc);
    std::optional<double> best;
    for (double t : {(-b - s) / (2 * a), (-b + s) / (2 * a)})
        if (t >= lo && t <= hi && (!best || t > *best))
            best = t;
    return best;
}

// The visible surface point under a scene position: the ray runs up and towards the viewer as t (luminance,
// −1 black .. 1 white) grows, so the surface seen is the largest t at which the ray is inside the bicone.
std::optional<ov::pixel_argb> surface_colour(const geometry& g, double px, double py)
{
    const double x = (px - g.cx) / g.rx;
    const double q = (py - g.cy) / g.ry, h = g.top / g.ry;
    // Inside: x² + (q + h·t)² ≤ (1 − |t|)².
    const double a = 1 - h * h, c = 1 - x * x - q * q;
    std::optional<double> t = larger_root(a, -2 * (1 + q * h), c, 0, 1);
    if (!t)
        t = larger_root(a, 2 * (1 - q * h), c, -1, 0);
    if (!t)
        return std::nullopt;
    const double k = 1 - std::abs(*t);
    const double y = q + h * *t;
    double degrees = std::atan2(x, -y) * 180 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360;
    const int hue = int(std::lround(degrees * 1000)) % 360000;
    const int chroma = int(std::lround(std::clamp(k, 0.0, 1.0) * 100000));
    const int luminance = int(std::lround((*t + 1) * 50000));
    uint8_t r, gr, b;
    ov::hcl_to_rgb8(hue, chroma, luminance, r, gr, b);
    return ov::pixel_argb(r, gr, b, 255);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const geometry g = measure();
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int sum_r = 0, sum_g = 0, sum_b = 0, hits = 0;
            for (int sy = 0; sy < sub; ++sy)
                for (int sx = 0; sx < sub; ++sx) {
                    const auto c = surface_colour(g, x + (sx + 0.5) / sub, y + (sy + 0.5) / sub);
                    if (!c)
                        continue;
                    sum_r += c->r;
                    sum_g += c->g;
                    sum_b += c->b;
                    ++hits;
                }
            if (hits == 0) {
                row[x] = 0;
                continue;
            }
            const ov::pixel_argb p(uint8_t((sum_r + hits / 2) / hits), uint8_t((sum_g + hits / 2) / hits),
                                   uint8_t((sum_b + hits / 2) / hits), uint8_t(hits * 255 / (sub * sub)));
            row[x] = p.argb();
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_cone_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
