// The plug-ins' .cube writer, ov1::lut3d::write_cube (declared in lut3d.h). The program writes its .cube files in
// application/lut_cube.h.

#include "vexora/lut3d.h"
#include "vexora/lut_file_text.h"

#include <stdexcept>

namespace ov1 {

bool lut3d::write_cube(std::string path, uint32_t out_edge, std::string prefix, std::string author) const
{
    if (out_edge != 17 && out_edge != 32)
        throw std::logic_error("ERROR while saving CUBE LUT: Edge length must be 17 or 32");
    // header_text drops line breaks along with other control characters; one left in would start a
    // stray line in the file.
    std::string text = detail::lut_generated_line(detail::header_text(prefix), detail::header_text(author));
    text += "TITLE \"" + detail::header_text(detail::lut_title(path), "\"") + "\"\r\nLUT_3D_SIZE " +
            std::to_string(out_edge) + "\r\n";
    text.reserve(text.size() + size_t{out_edge} * out_edge * out_edge * 21);
    // Red runs innermost, as .cube requires, while entries are stored blue fastest, so the array
    // cannot be copied straight through. For an edge of 17 the second line written is node (1, 0,
    // 0), which sits at entries[(1·17 + 0)·17 + 0] = entries[289].
    for (uint64_t b = 0; b < out_edge; ++b)
        for (uint64_t g = 0; g < out_edge; ++g)
            for (uint64_t r = 0; r < out_edge; ++r) {
                const color4f c = detail::lut_output_node(*this, out_edge, r, g, b);
                detail::append_fixed(text, c.r, 4);
                text += ' ';
                detail::append_fixed(text, c.g, 4);
                text += ' ';
                detail::append_fixed(text, c.b, 4);
                text += "\r\n";
            }
    return detail::store_text(path, text);
}

} // namespace ov1
