#pragma once

#include <QString>

#include <optional>

// The numbers of the global faders and the fields beside them, in integers: the Luminance field's n is the
// fader position 125·n exactly, which a floating-point trunc(n / 100 · 12500) misses for some n.

/// Contrast and Chroma: the field shows position / 10, truncated.
inline int tenth_field_value(int position) { return position / 10; }
/// Luminance: the field shows position · 100 / 12500, truncated.
inline int luminance_field_value(int position) { return position * 100 / 12500; }
/// The Contrast or Chroma fader position of a field value, clamped to −1000..1000.
int tenth_position(int field);
/// The Luminance fader position of a field value (125 per step), clamped to −12500..12500.
int luminance_position(int field);
/// The integer a field holds, or nothing when its text is no integer ("", "abc").
std::optional<int> field_integer(const QString& text);
