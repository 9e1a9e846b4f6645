/*
 * Builds the two byte blocks that describe the filter to Photoshop: the property list, which names
 * the entry point and the supported images, and the scripting terminology, which gives each
 * recordable parameter a key and a type. Two constexpr builders append fields in the exact order
 * of the resource formats and check the final length against the sizes in the header. The blocks
 * depend on each other: the property list's 'hstm' entry carries the same class and event codes
 * and the id under which the terminology is found.
 */
#include "filter_resources.h"

#include "saved_state.h"
#include "framework/hash_id.h"
#include "resource_writer.h"

#include <string_view>

namespace ov1 {

namespace {

constexpr std::array<unsigned char, pipl_size> build_pipl()
{
    // Each property states its data length by hand, padding included: "name" is one length byte
    // plus nine characters, rounded up to 12. A longer text needs a new length here and a new
    // pipl_size.
    pipl_writer<pipl_size> b;
    b.header(12);
    b.property("kind", 4);
    b.code("8BFM");
    b.property("name", 12);
    b.counted("Vexora...");
    b.property("catg", 8);
    b.counted("Orvane");
    b.property("vers", 4);
    b.u32(0x00040000);
    b.property("cmpt", 12);
    b.u32(0x00160002);
    b.text("Vexora");
    b.property("8664", 12);
    b.text("PluginMain");
    // The registry id written into this entry is also the key under which the saved state is
    // stored, so both have to stay the same string.
    b.property("hstm", 56);
    b.u32(0);
    b.code("ovps");
    b.code("ovps");
    b.u16(resource_id);
    b.text(saved_state_unique_id);
    b.property("mode", 4);
    b.u8(0x10);
    b.property("enbl", 68);
    b.text("in (PSHOP_ImageMode, RGBMode, RGB48Mode) ||PSHOP_ImageDepth == 16");
    b.property("flly", 4);
    b.u32(0x80);
    b.property("wnsc", 4);
    b.u32(1);
    b.property("fici", 28);
    // Flat image, its selection, a floating selection, editable and protected transparency without and with a
    // selection: white matting in and out; the cases with a selection also write outside it.
    for (const bool selection : {false, true, true, false, true, false, true}) {
        b.u8(4), b.u8(4), b.u8(selection ? 0x0F : 0x07), b.u8(0);
    }
    b.finish();
    // Twelve properties with 16-byte heads, 216 bytes of data and a 10-byte header make 418. A
    // mismatch throws, so no block of the wrong length is produced.
    if (b.at != pipl_size)
        throw "the property list's size";
    return b.bytes;
}

// The scripted parameters in terminology order: the six of each point, then the nine globals.
struct terminology_parameter {
    std::string_view name;
    OSType type; // 0: the parameter's own key (an enumeration)
};

constexpr std::string_view point_names[6][6] = {
    {"Enabled 0", "Source Color 0", "Target Color 0", "Auto Radius 0", "Radius 0", "Fall Off 0"},
    {"Enabled 1", "Source Color 1", "Target Color 1", "Auto Radius 1", "Radius 1", "Fall Off 1"},
    {"Enabled 2", "Source Color 2", "Target Color 2", "Auto Radius 2", "Radius 2", "Fall Off 2"},
    {"Enabled 3", "Source Color 3", "Target Color 3", "Auto Radius 3", "Radius 3", "Fall Off 3"},
    {"Enabled 4", "Source Color 4", "Target Color 4", "Auto Radius 4", "Radius 4", "Fall Off 4"},
    {"Enabled 5", "Source Color 5", "Target Color 5", "Auto Radius 5", "Radius 5", "Fall Off 5"},
};
// Indexed by the column of point_names, so the two must keep the same order; the 0 marks Fall Off
// as an enumeration.
constexpr OSType point_types[6] = {four_cc("bool"), four_cc("Clr "), four_cc("Clr "),
                                   four_cc("bool"), four_cc("doub"), 0};
constexpr terminology_parameter globals[9] = {
    {"Protect Skin Tones", four_cc("doub")}, {"Boost Skin Tones", four_cc("doub")},
    {"Global Contrast", four_cc("doub")},    {"Global Contrast x8", four_cc("bool")},
    {"Global Chroma", four_cc("doub")},      {"Global Chroma x8", four_cc("bool")},
    {"Global Luminance", four_cc("doub")},   {"Global Luminance x8", four_cc("bool")},
    {"Skin Tone Hue", four_cc("doub")},
};

constexpr void terminology_entry(resource_writer<aete_size>& b, std::string_view name, OSType type)
{
    // The key comes from the name's hash, so renaming a parameter changes its key and breaks
    // actions recorded under the old one.
    const OSType key = scripting_key(hash_id(name));
    b.counted(name);
    b.code(key);
    b.code(type == 0 ? key : type);
    b.counted("");
    b.u16(type == 0 ? 0x2000 : 0);
}

constexpr std::array<unsigned char, aete_size> build_aete()
{
    resource_writer<aete_size> b;
    b.u16(1);
    b.u8(1), b.u8(0);
    b.u16(0), b.u16(0);
    b.u16(1);
    b.counted("Orvane");
    b.counted("Orvane plug-ins");
    b.code("ovps");
    b.u16(1), b.u16(1);
    b.u16(1);
    b.counted("Vexora");
    b.counted("Vexora Plugin - Photoshop");
    b.code("ovps");
    b.code("ovps");
    b.code("null");
    b.counted("");
    b.u16(0);
    b.code("#ImR");
    b.counted("");
    b.u16(0xB000);
    // The parameter count: 6 points of 6 plus 9 globals. It must match the entries that the next
    // two loops write, as a reader finds the following counts only by stepping over that many.
    b.u16(45);
    for (const auto& point : point_names)
        for (int i = 0; i < 6; ++i)
            terminology_entry(b, point[i], point_types[i]);
    for (const auto& g : globals)
        terminology_entry(b, g.name, g.type);
    b.u16(0);
    b.u16(0);
    // One enumeration for each point, its type code being the key of that point's Fall Off
    // parameter, as terminology_entry wrote it.
    b.u16(6);
    for (const auto& point : point_names) {
        b.code(scripting_key(hash_id(point[5])));
        b.u16(3);
        int n = 0;
        for (const std::string_view curve : {"Smooth", "Steep", "Strong"}) {
            b.counted(curve);
            // The codes follow list order from 0, so reordering the curves changes what a recorded
            // value selects.
            b.code(enumeration_code(n++));
            b.counted("");
        }
    }
    if (b.at != aete_size)
        throw "the terminology's size";
    return b.bytes;
}

} // namespace

} // namespace ov1

extern "C" const std::array<unsigned char, ov1::pipl_size> PiPL = ov1::build_pipl();
extern "C" const std::array<unsigned char, ov1::aete_size> AETE = ov1::build_aete();
