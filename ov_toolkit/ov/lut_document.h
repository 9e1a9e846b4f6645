#pragma once

#include "ov/lut_float.h"

#include <QString>

#include <cstdint>

namespace ov {

/// Writes `table` as a LUT JSON document: name, a fresh "{uuid}", title, program and author names, the edge
/// length, then either "values" (one [blue, green, red, alpha] array per entry) or, for a complete 256-edge
/// table, "values_full" (base64 PNG of the 4096 × 4096 full table). The file is replaced whole (the one a link at
/// the name names): false when it cannot be written, and then a file already there is left as it was.
bool save_as_ovlut(const lut_float& table, const QString& file, const QString& name, const QString& program_name,
                   const QString& author_name);

/// Largest LUT document read, in bytes: the values of the largest edge length written as numbers take about 720 MB.
constexpr uint64_t max_ovlut_file_bytes = uint64_t(1) << 30;

/// Reads a LUT JSON document into `table`. A file that cannot be read, is not a regular file (a FIFO, a device),
/// holds more than max_ovlut_file_bytes or holds no object leaves the table as it was. A document that does not
/// describe a whole LUT throws ov::exception naming the fault and leaves the table as it was: an edge length that
/// is missing, not an integer or outside 2 … 256; edges below 256 need exactly one "values" array of edge³ entries
/// of four numbers within float range; edge 256 needs exactly one "values_full" picture of 4096 × 4096 ARGB32
/// pixels. Throws std::bad_alloc when the full table cannot be had.
void load_ovlut(lut_float& table, const QString& file);

} // namespace ov
