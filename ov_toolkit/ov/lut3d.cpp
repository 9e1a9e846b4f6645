// The program's look-up table (lut3d.h); the plug-ins' twin is plugin-framework/vexora/lut3d.cpp.

#include "ov/lut3d.h"

namespace ov {

lut3d::lut3d() : lattice(entry_count), cells(cell_edge * cell_edge * cell_edge) {}

void lut3d::set_identity()
{
    for_each_lattice_node(edge, [this](int r, int g, int b, size_t i) {
        lattice[i] = {uint16_t(node_value(b)), uint16_t(node_value(g)), uint16_t(node_value(r)), 65535};
    });
}

void lut3d::build_cells()
{
    for_each_lattice_node(cell_edge, [this](int r, int g, int b, size_t i) {
        for (int k = 0; k < 8; ++k)
            cells[i].corner[k] = lattice[index(r + (k >> 2), g + ((k >> 1) & 1), b + (k & 1))];
    });
}

// A line break in a title, a program or an author name would start a line of its own, which readers take for
// another header line or for data.
QString lut_header_text(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            kept += c;
    return kept;
}

} // namespace ov
