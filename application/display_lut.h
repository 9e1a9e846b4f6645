#pragma once

#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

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

/// Frees a display table's storage.
struct display_lut_free {
    void operator()(uint32_t* table) const { std::free(table); }
};
/// A display table's storage, or none: no table shows every colour as the identity table would.
using display_lut_table = std::unique_ptr<uint32_t[], display_lut_free>;

/// Storage for one display table (contents not set), on huge pages where the system gives them, since a fresh
/// table is written whole at once; null when the memory cannot be had. Any thread.
display_lut_table make_display_lut();

/// `table` made the display table of `transform` as update_icc_lut makes it, its storage taken on first need.
/// A transform that does not serve leaves no table (the identity's colours without 64 MiB to write) and the
/// same line on std::cerr; so does a table whose memory cannot be had. GUI thread.
void update_display_lut(display_lut_table& table, cmsHTRANSFORM transform, const char* label);
