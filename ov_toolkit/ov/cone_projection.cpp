/*
 * Projects by sine and cosine: hue 90000, chroma 100000 and luminance 50000 give sine 1 and cosine
 * 0, hence x 435, y0 and y 172, lum 0.
 */
#include "ov/cone_projection.h"

#include <cmath>
#include <numbers>

namespace ov {

cone_position cone_projection(int hue, int chroma, int luminance)
{
    const double angle = double(float(hue) / 1000.0f / 180.0f) * std::numbers::pi;
    const float k = float(chroma) / 100000.0f;
    const float x = float(std::sin(angle)) * 215.0f * k + 220.0f;
    const float y0 = -float(std::cos(angle)) * 41.0f * k + 172.0f;
    const float lum = (float(luminance) / 50.0f - 1000.0f) * 165.0f / 1000.0f;
    return {x, y0, y0 - lum, lum};
}

} // namespace ov
