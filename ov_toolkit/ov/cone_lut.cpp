#include "ov/cone_lut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

struct prepared_point {
    int64_t sr, sg, sb;
    int64_t reach2; // rad²: a node at least this far (squared) gets weight 0
    int rad;
    float rad_f;
    falloff_type falloff;
    bool mark;
    float dr, dg, db; // target − source
};

float weight(const prepared_point& p, int d)
{
    switch (p.falloff) {
    case falloff_type::linear:
        return 1.0f - float(d) / p.rad_f;
    case falloff_type::constant:
        return d < (p.rad >> 1) ? 1.0f : 0.0f;
    default: {
        const float a = float(d) / p.rad_f;
        const float s = float(std::sin(double(a) * std::numbers::pi / 2.0));
        return std::clamp(1.0f - s * s * s * s, 0.0f, 1.0f);
    }
    }
}

// Below this the float form of an accumulator is exact, so a weight of 0 leaves it as it is.
constexpr int32_t exact_float_limit = 1 << 24;

} // namespace

void fill_cone_lut(lut3d& lut, const cone_point* points, size_t count, bool ignore_mask)
{
    fill_cone_lut(lut, count, [points](size_t i) -> const cone_point& { return points[i]; }, ignore_mask);
}

void fill_cone_lut(lut3d& lut, size_t count, const std::function<const cone_point&(size_t)>& point_at,
                   bool ignore_mask)
{
    lut.set_identity();
    lut.build_cells();

    prepared_point prepared[64];
    std::vector<prepared_point> many;
    prepared_point* active = prepared;
    if (count > std::size(prepared)) {
        many.resize(count);
        active = many.data();
    }
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const cone_point& p = point_at(i);
        if (p.disabled)
            continue;
        const int rad = p.radius > 0 ? p.radius : 1;
        active[n++] = {p.source.r,
                       p.source.g,
                       p.source.b,
                       int64_t(rad) * rad,
                       rad,
                       float(rad),
                       p.falloff,
                       p.show_influence && !ignore_mask,
                       float(int(p.target.r) - int(p.source.r)),
                       float(int(p.target.g) - int(p.source.g)),
                       float(int(p.target.b) - int(p.source.b))};
    }

    for_each_lattice_node(lut3d::edge, [&](int r, int g, int b, size_t i) {
        const int R = lut3d::node_value(r), G = lut3d::node_value(g), B = lut3d::node_value(b);
        int32_t acc_r = R, acc_g = G, acc_b = B;
        for (size_t k = 0; k < n; ++k) {
            const prepared_point& p = active[k];
            const int64_t er = p.sr - R, eg = p.sg - G, eb = p.sb - B;
            const int64_t dist2 = er * er + eg * eg + eb * eb;
            // Beyond the radius every falloff weighs 0; skipping is exact while the accumulators fit a float.
            if (dist2 >= p.reach2 && std::abs(acc_r) < exact_float_limit && std::abs(acc_g) < exact_float_limit &&
                std::abs(acc_b) < exact_float_limit)
                continue;
            const int dist = int(std::sqrt(double(dist2)));
            const int d = std::clamp(dist, 0, p.rad);
            const float w = weight(p, d);
            if (p.mark) {
                acc_r = int32_t(float(acc_r) + 65536.0f * w);
                acc_g = int32_t(float(acc_g) - 65536.0f * w);
                acc_b = int32_t(float(acc_b) + 65536.0f * w);
            } else {
                acc_r = int32_t(p.dr * w + float(acc_r));
                acc_g = int32_t(p.dg * w + float(acc_g));
                acc_b = int32_t(p.db * w + float(acc_b));
            }
        }
        lut.lattice[i] = {uint16_t(std::clamp(acc_b, 0, 65535)), uint16_t(std::clamp(acc_g, 0, 65535)),
                          uint16_t(std::clamp(acc_r, 0, 65535)), 65535};
    });
}

} // namespace ov
