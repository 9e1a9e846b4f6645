/*
 * Converts colours between RGB and the HCL double cone, one direction per static method.
 * rgb_to_hcl works in doubles; hcl_to_rgb goes through 64-bit integers in thousandths, first
 * cutting the chroma to the cone, then placing the three channels by hue sector. The two share no
 * state, so a caller passes all values in and out.
 */
#include "vexora/controls/hcl_helper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov1 {

void HCLHelper::rgb_to_hcl(double r, double g, double b, double& hue, double& chroma, double& luminance)
{
    double k, s, h;
    if (r < b) {
        if (g > b) {
            k = g - r;
            s = r + g;
            h = (b - r) * 60000 / k + 120000;
        } else {
            const double low = std::min(r, g);
            k = b - low;
            s = low + b;
            h = (r - g) * 60000 / k + 240000;
        }
    } else if (r < g) {
        k = g - b;
        s = g + b;
        h = (b - r) * 60000 / k + 120000;
    } else if (g > b) {
        k = r - b;
        s = r + b;
        h = (g - b) * 60000 / k;
    } else {
        k = r - g;
        s = r + g;
        // Pure red lands here: g equals b, so h is 360000 and the hue comes out as 2π rather than
        // 0.
        h = (g - b) * 60000 / k + 360000;
    }
    // A grey has divided zero by zero above; the NaN is replaced by hue 0.
    if (k == 0)
        h = 0;
    hue = h * 1.7453292519943296e-05;
    chroma = k * 0.39215686274509803;
    luminance = s * 0.19607843137254902;
}

namespace {

// Truncates toward zero into 0 … 100000; NaN gives 0.
int64_t thousandths(double percent)
{
    const double t = std::trunc(percent * 1000);
    if (!(t > 0))
        return 0;
    return t >= 100000 ? 100000 : int64_t(t);
}

double channel(int64_t scaled)
{
    const double c = double(scaled) * 0.001;
    return c > 255 ? 255.0 : c;
}

} // namespace

void HCLHelper::hcl_to_rgb(double hue, double chroma, double luminance, double& red, double& green, double& blue)
{
    // A hue beyond what 64 bits hold (or NaN) names no direction: take 0 rather than overflow.
    const double turns = std::trunc(hue * 180000 / 3.141592653589793);
    int64_t hq = std::isfinite(turns) && std::fabs(turns) < 9.2e18 ? int64_t(turns) : 0;
    const int64_t lq = thousandths(luminance);
    int64_t cq = thousandths(chroma);
    const int64_t d = 2 * (lq > 50000 ? lq - 50000 : 50000 - lq);
    // At luminance 75, d is 50000, so a chroma of 100 is cut to 50 and lo and hi become 50000 and
    // 100000. The cut keeps both within 0 … 100000.
    if (cq + d > 100000)
        cq = 100000 - d;
    const int64_t half = cq / 2;
    if (hq < 0)
        hq = hq % 360000 + 360000;
    // Needed after the negative case too: -360000 becomes 360000 above and 0 here.
    hq %= 360000;
    const int64_t lo = lq - half;
    const int64_t hi = lq + half;
    const int64_t s = hq / 60000;
    const int64_t f = hq - s * 60000;
    // The middle channel rises from lo to hi in even sectors and falls back in odd ones; the
    // products reach 6e9, beyond 32 bits.
    const int64_t m = (s & 1) ? (60000 - f) * hi + f * lo : (60000 - f) * lo + f * hi;
    const int64_t Hi = hi * 256000 / 100000;
    const int64_t Lo = lo * 256000 / 100000;
    const int64_t Mid = (m / 60000) * 256000 / 100000;
    int64_t r, g, b;
    if (hq <= 60000)
        r = Hi, g = Mid, b = Lo;
    else if (hq <= 120000)
        r = Mid, g = Hi, b = Lo;
    else if (hq <= 180000)
        r = Lo, g = Hi, b = Mid;
    else if (hq <= 240000)
        r = Lo, g = Mid, b = Hi;
    else if (hq <= 300000)
        r = Mid, g = Lo, b = Hi;
    else
        r = Hi, g = Lo, b = Mid;
    red = channel(r);
    green = channel(g);
    blue = channel(b);
}

} // namespace ov1
