#pragma once

namespace ov1 {

/// A colour of four floats in the order A, R, G, B, each nominally 0..1: the value of colour parameters, the
/// pixel of process_pixel and the entry of the plug-in's LUT. A plain aggregate (trivial, so it can sit in the
/// parameter record's union; `color4f{}` is all zeros), 16 bytes with the alignment of a float, as it sits at
/// offset 4 of a parameter record; a table that wants 16-byte rows aligns its own storage.
struct color4f {
    float a;
    float r;
    float g;
    float b;

    /// Component-wise, alpha included.
    friend constexpr color4f operator+(const color4f& x, const color4f& y)
    {
        return {x.a + y.a, x.r + y.r, x.g + y.g, x.b + y.b};
    }
    friend constexpr color4f operator-(const color4f& x, const color4f& y)
    {
        return {x.a - y.a, x.r - y.r, x.g - y.g, x.b - y.b};
    }
    /// All four components times `f`.
    friend constexpr color4f operator*(const color4f& x, float f) { return {x.a * f, x.r * f, x.g * f, x.b * f}; }
};

static_assert(sizeof(color4f) == 16 && alignof(color4f) == 4);

} // namespace ov1
