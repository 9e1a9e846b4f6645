// The program's LUT computation (cone_lut.h); the plug-ins' twin is plugin-framework/vexora/cone_lut.cpp.

#include "ov/cone_lut.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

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
    bool exact;       // every accumulator fits a float exactly when this point is applied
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

// The identity with its cells, made once and copied: rebuilding the cells corner by corner costs more than
// the whole computation of a small look.
const lut3d& identity_lut()
{
    static const lut3d identity = [] {
        lut3d lut;
        lut.set_identity();
        lut.build_cells();
        return lut;
    }();
    return identity;
}

int64_t squared(int64_t e) { return e * e; }

// The first lattice node at or above the input value v, and the last at or below it (17 and −1 when none).
int first_node_from(int64_t v)
{
    if (v <= 0)
        return 0;
    const int64_t i = (v + 4095) / 4096;
    return i < lut3d::cell_edge ? int(i) : v <= 65535 ? lut3d::cell_edge : lut3d::edge;
}

int last_node_to(int64_t v)
{
    if (v >= 65535)
        return lut3d::cell_edge;
    return v < 0 ? -1 : int(v / 4096);
}

} // namespace

void fill_cone_lut(lut3d& lut, const cone_point* points, size_t count, bool ignore_mask)
{
    fill_cone_lut(lut, count, [points](size_t i) -> const cone_point& { return points[i]; }, ignore_mask);
}

void fill_cone_lut(lut3d& lut, size_t count, const std::function<const cone_point&(size_t)>& point_at,
                   bool ignore_mask)
{
    const lut3d& identity = identity_lut();
    lut.lattice = identity.lattice;
    lut.cells = identity.cells;

    std::vector<prepared_point> prepared;
    prepared.reserve(count);
    // A bound on every |accumulator|: a point moves one by at most its largest channel step, since rounding
    // to float is monotonic and the bound itself is exact while below the limit. While it holds, a point's
    // weight of 0 beyond its radius leaves a node as it is, and the node need not be visited at all; past
    // it every node is visited, as a weight of 0 may then still round an accumulator.
    int64_t bound = 65535;
    for (size_t i = 0; i < count; ++i) {
        const cone_point& c = point_at(i);
        if (c.disabled)
            continue;
        const int rad = c.radius > 0 ? c.radius : 1;
        const int dr = int(c.target.r) - int(c.source.r), dg = int(c.target.g) - int(c.source.g),
                  db = int(c.target.b) - int(c.source.b);
        const bool mark = c.show_influence && !ignore_mask;
        prepared.push_back({c.source.r, c.source.g, c.source.b, int64_t(rad) * rad, rad, float(rad), c.falloff, mark,
                            float(dr), float(dg), float(db), bound < exact_float_limit});
        bound += mark ? 65536 : std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    }

    // Row by row (red and green fixed), each point in order over the blue nodes it reaches: the nodes of a row
    // are independent, so their square roots and weights overlap.
    for (int r = 0; r < lut3d::edge; ++r) {
        const int R = lut3d::node_value(r);
        for (int g = 0; g < lut3d::edge; ++g) {
            const int G = lut3d::node_value(g);
            int32_t acc_r[lut3d::edge], acc_g[lut3d::edge], acc_b[lut3d::edge];
            int touched_low = lut3d::edge, touched_high = -1;
            for (const prepared_point& p : prepared) {
                const int64_t rg2 = squared(p.sr - R) + squared(p.sg - G);
                int low = 0, high = lut3d::edge - 1;
                if (p.exact) {
                    if (rg2 >= p.reach2)
                        continue;
                    // Blue within the radius: |sb − B|² < reach2 − rg2.
                    const int64_t span = int64_t(std::sqrt(double(p.reach2 - rg2))) + 1;
                    low = first_node_from(p.sb - span);
                    high = last_node_to(p.sb + span);
                }
                if (touched_high < 0)
                    for (int b = 0; b < lut3d::edge; ++b) {
                        acc_r[b] = R;
                        acc_g[b] = G;
                        acc_b[b] = lut3d::node_value(b);
                    }
                touched_low = std::min(touched_low, low);
                touched_high = std::max(touched_high, high);
                for (int b = low; b <= high; ++b) {
                    const int64_t dist2 = rg2 + squared(p.sb - lut3d::node_value(b));
                    if (dist2 >= p.reach2 &&
                        (p.exact || (std::abs(acc_r[b]) < exact_float_limit && std::abs(acc_g[b]) < exact_float_limit &&
                                     std::abs(acc_b[b]) < exact_float_limit)))
                        continue;
                    const int dist = int(std::sqrt(double(dist2)));
                    const float w = weight(p, std::clamp(dist, 0, p.rad));
                    if (p.mark) {
                        acc_r[b] = int32_t(float(acc_r[b]) + 65536.0f * w);
                        acc_g[b] = int32_t(float(acc_g[b]) - 65536.0f * w);
                        acc_b[b] = int32_t(float(acc_b[b]) + 65536.0f * w);
                    } else {
                        acc_r[b] = int32_t(p.dr * w + float(acc_r[b]));
                        acc_g[b] = int32_t(p.dg * w + float(acc_g[b]));
                        acc_b[b] = int32_t(p.db * w + float(acc_b[b]));
                    }
                }
            }
            pixel_argb16* out = lut.lattice.data() + lut3d::index(r, g, 0);
            for (int b = touched_low; b <= touched_high; ++b)
                out[b] = {uint16_t(std::clamp(acc_b[b], 0, 65535)), uint16_t(std::clamp(acc_g[b], 0, 65535)),
                          uint16_t(std::clamp(acc_r[b], 0, 65535)), 65535};
        }
    }
}

} // namespace ov
