#pragma once

#include <lcms2.h>

#include <cstdint>

/// A display table maps every 24-bit image colour (index R << 16 | G << 8 | B) to the screen colour shown for
/// it, as 32-bit words in the pixels' byte order B, G, R, A: 2²⁴ words, a 4096 × 4096 picture.
inline constexpr int display_lut_side = 4096;
inline constexpr int64_t display_lut_entries = int64_t(display_lut_side) * display_lut_side;

/// Fills `table` with the identity, entry i = 0xFF000000 + i.
void set_identity_display_lut(uint32_t* table);

/// The display table of a colour transform towards the screen: the identity, then `transform` run over it in
/// place as one 4096 × 4096 8-bit BGRA picture (alpha untouched). Without a transform, or with one that does
/// not take and give 8-bit BGRA, the table stays the identity and "apply_icc_profile No icc_profile_transform"
/// goes to std::cerr. An ov::timer named `label` reports the time. GUI thread.
void update_icc_lut(uint32_t* table, cmsHTRANSFORM transform, const char* label = "update_icc_lut");
