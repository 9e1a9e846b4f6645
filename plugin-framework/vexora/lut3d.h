#pragma once

// The LUT the plug-ins hand around: any edge length, floats, a title, and its .3dl and .cube writers
// (lut_3dl.cpp, lut_cube.cpp). The program's own fixed 17³ lattice of 16-bit colours is ov_toolkit/ov/lut3d.h.

#include "framework/color4f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov1 {

/// A LUT as the plug-ins hand it around: edge³ entries (A, R, G, B), entry (i, j, k) of red index i, green j and
/// blue k at (i·edge + j)·edge + k (blue fastest), and a title. A plain value; one thread at a time.
class lut3d {
public:
    /// edge³ zero entries and an empty title. Throws std::logic_error("Edge length must be at least 2") for an
    /// edge below 2, std::bad_alloc when edge³ entries cannot be held.
    explicit lut3d(uint64_t edge);

    /// A copy of entry (i, j, k); each index below edge.
    color4f at(uint64_t i, uint64_t j, uint64_t k) const { return entries[(i * edge + j) * edge + k]; }

    /// Writes a 17-node .3dl (10-bit integers, red slowest), resampling trilinearly when edge is not 17. The title
    /// is taken from the path's file name; prefix and author go into the header when not empty. Header texts leave
    /// out control characters. "\r\n" line ends. The file is replaced whole: false when the text is not stored
    /// completely, and then a file already there is left as it was.
    bool write_3dl(const std::string& path, const std::string& prefix, const std::string& author) const;

    /// Writes a .cube of `out_edge` 17 or 32 nodes (four decimals, red fastest), resampling when the LUT's edge
    /// differs. Header texts leave out control characters, the title also quotes. Throws
    /// std::logic_error("ERROR while saving CUBE LUT: Edge length must be 17 or 32") for another edge, before
    /// creating anything. The file is replaced whole: false when the text is not stored completely, and then a file
    /// already there is left as it was.
    bool write_cube(std::string path, uint32_t out_edge, std::string prefix, std::string author) const;

    uint64_t edge;
    std::vector<color4f> entries;
    std::string title;
};

} // namespace ov1
