#pragma once

namespace ov {

/// Where an HCL colour lies in the cone editor's 440 × 338 scene (single precision): the cone axis is x = 220,
/// the middle plane's chroma ellipse has half-axes 215 and 41 around (220, 172), white lies 165 units above
/// the plane and black 165 below; hue 0 (red) points to the top of the ellipse, hues grow clockwise.
struct cone_position {
    float x;   ///< horizontal position
    float y0;  ///< vertical position of the colour's place on the middle plane (luminance ignored)
    float y;   ///< vertical position of the colour itself
    float lum; ///< height of the colour above the middle plane: −165 for black, +165 for white
};

/// Projects hue (thousandths of a degree), chroma and luminance (0..100000). Pure; any thread.
cone_position cone_projection(int hue, int chroma, int luminance);

} // namespace ov
