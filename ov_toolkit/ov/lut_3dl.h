#pragma once

// The program's .3dl files: reading any edge length into an ov::lut_float and writing 10-bit text. The plug-ins
// write theirs in plugin-framework/vexora/lut_3dl.cpp (they read none).

#include "ov/lut_float.h"

#include <QString>

#include <cstdint>
#include <string>

namespace ov {

/// Largest edge length a .3dl file may declare; longer shaper lines are refused before anything is reserved.
constexpr int max_3dl_edge_length = 256;
/// Longest line a .3dl file may hold, in characters; a longer one is refused as soon as it is met.
constexpr int max_3dl_line_length = 65536;
/// Largest .3dl file read, in bytes: a lattice of the largest edge length at 64 characters a line.
constexpr uint64_t max_3dl_file_bytes = uint64_t(1) << 30;

/// Parses a .3dl file of any edge length into `table`: entries normalised so that the shaper's range maps to
/// 0..1, alpha 1; the title is cleared. Numbers beyond float range count as the largest float. Throws
/// ov::exception when the file cannot be opened, declares fewer than 2 or more than max_3dl_edge_length nodes,
/// holds a line longer than max_3dl_line_length, or holds fewer values than the lattice needs. A file other than
/// a resource (":/…") is read only when it is a regular file of at most max_3dl_file_bytes (a FIFO or a device
/// is refused without waiting). Any thread.
void read_3dl(lut_float& table, const QString& file);

/// Reads a number token from right to left: ',' or '.' as decimal point (a repeated one marks a grouped
/// integer, the other one left of the point is ignored), '-' anywhere, "e"/"E" exponent; other characters are
/// ignored. `fallback` when the token holds neither a digit nor an exponent.
double parse_number(const std::string& text, double fallback);

} // namespace ov
