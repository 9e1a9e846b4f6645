#pragma once

// The program's look-up table: a fixed 17³ lattice of 16-bit colours with its cells. The plug-ins' LUT of any
// edge length in floats, with their file writers, is plugin-framework/vexora/lut3d.h.

#include "ov/lut_grid.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

/// One lattice entry: four unsigned 16-bit channels in memory order blue, green, red, alpha; full scale 65535.
struct pixel_argb16 {
    uint16_t b = 0, g = 0, r = 0, a = 0;
    bool operator==(const pixel_argb16&) const = default;
};
static_assert(sizeof(pixel_argb16) == 8);

/// The program's colour look-up table: a 17×17×17 lattice of 16-bit colours (entry order of lattice_index),
/// plus the 16³ cells of eight corners each. Users read the lattice and interpolate themselves. Written on
/// the GUI thread; render stripes only read it while the GUI thread waits.
class lut3d {
public:
    static constexpr int edge = 17;
    static constexpr int entry_count = edge * edge * edge;
    static constexpr int cell_edge = edge - 1;
    /// Entries between neighbours along red and along green (blue neighbours sit side by side).
    static constexpr int red_stride = edge * edge;
    static constexpr int green_stride = edge;

    /// The eight lattice entries around one cell; corner k sits at (r + (k >> 2), g + ((k >> 1) & 1), b + (k & 1)).
    struct cell {
        std::array<pixel_argb16, 8> corner;
    };

    /// The 16-bit input value of node i of an axis: i·4096, and 65535 for the top node 16.
    static constexpr int node_value(int i) { return i == cell_edge ? 65535 : i * 4096; }
    /// Lattice position of red node r, green node g, blue node b (each 0..16).
    static constexpr size_t index(int r, int g, int b) { return lattice_index(r, g, b, edge); }

    /// Every channel of every entry and cell zero, alpha included.
    lut3d();

    /// The identity lattice: entry (r, g, b) holds (node(b), node(g), node(r), 65535). Cells are untouched.
    void set_identity();
    /// Copies the current lattice into the cells.
    void build_cells();

    /// Reads a .3dl file of any edge length and resamples it to this lattice (trilinear when the edge is not
    /// 17). Throws ov::exception when the file cannot be opened or is malformed; the LUT is then unchanged.
    void load_3dl(const QString& file);
    /// Writes the lattice as a 10-bit .3dl text with "\r\n" line ends. Program, author and title are UTF-8 and
    /// lose their control characters; an empty title becomes the file's base name. The file is replaced whole (the
    /// one a link at the name names): false when it cannot be written, and then a file already there is left as
    /// it was.
    bool write_3dl(const QString& file, const std::string& program, const std::string& author, std::string title) const;
    /// Renders the 4096 × 4096 filter image of all 2²⁴ 8-bit colours through the lattice and saves it (format
    /// from the suffix). When the image cannot be allocated the out-of-memory box has been shown and nothing
    /// is written. The file is replaced whole (the one a link at the name names): false when it could not be written,
    /// and then a file already there is left as it was. GUI thread.
    bool write_zl_filter_png(const QString& file) const;

    std::vector<pixel_argb16> lattice;
    std::vector<cell> cells;
};

/// `text` without its control characters (line breaks included), for a line of a LUT file's header. Any thread.
QString lut_header_text(const QString& text);

} // namespace ov
