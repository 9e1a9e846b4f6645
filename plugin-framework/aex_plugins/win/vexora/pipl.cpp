/*
 * Builds the plug-in's property list property by property into a fixed array, with flags and
 * version taken from pipl.h.
 */
#include "pipl.h"

#include "resource_writer.h"

namespace ov1 {

constexpr std::array<unsigned char, pipl_size> build_pipl()
{
    pipl_writer<pipl_size> b;
    // The 12 matches the number of property calls below; keep them in step.
    b.header(12);
    b.property("kind", 4);
    b.code("eFKT");
    b.property("name", 8);
    b.counted("Vexora");
    b.property("catg", 8);
    b.counted("Orvane");
    b.property("8664", 16);
    b.text("EntryPointFunc");
    b.property("ePVR", 4);
    b.u16(2), b.u16(0);
    b.property("eSVR", 4);
    b.u16(13), b.u16(25);
    b.property("eVER", 4);
    b.u32(pack_effect_version(3, 1, 0, 0));
    b.property("eINF", 2);
    b.u16(0);
    b.property("eGLO", 4);
    b.u32(aex_out_flags);
    b.property("eGL2", 4);
    b.u32(aex_out_flags2);
    b.property("eMNA", 8);
    b.counted("Vexora");
    b.property("aeFL", 4);
    b.u32(0);
    b.finish();
    // Adding or lengthening a property moves the end, so pipl_size must change with it.
    if (b.at != pipl_size)
        throw "the property list's size";
    return b.bytes;
}

} // namespace ov1

extern "C" const std::array<unsigned char, ov1::pipl_size> PiPL = ov1::build_pipl();
