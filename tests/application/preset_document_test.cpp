/*
 * Pins how a look becomes preset text and how text becomes a look again. preset_document builds
 * the JSON array from settings and points, preset_text prints it, and read_preset_document turns a
 * parsed array into one element per object, each holding faders, switches or a point depending on
 * the keys found. The two sample builders feed the writing tests, while the test for outside input
 * starts from handwritten JSON. The reader converts types and widths but does not clamp to fader
 * ranges.
 */
#include "preset_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ov::json::parse;

// The channels mostly hold different numbers, so a swapped colour or component shows up in the
// text and in the comparison. 65535 is the largest value 16 bits can hold.
preset_point sample_point()
{
    preset_point p;
    p.source_r = 65535;
    p.source_g = 1;
    p.source_b = 257;
    p.target_r = 0;
    p.target_g = 40000;
    p.target_b = 12345;
    p.falloff = 2;
    p.radius = 262144;
    p.disabled = true;
    p.auto_radius = false;
    p.show_influence = true;
    p.selected = true;
    return p;
}

// The switches alternate because their order in the text differs from that of the sliders: chroma,
// contrast, luminance against chroma, luminance, contrast. Mixing up contrast and luminance would
// change the pinned text.
look_settings sample_settings()
{
    look_settings s;
    s.chroma = -1000;
    s.luminance = 12500;
    s.contrast = 7;
    s.chroma_x8 = true;
    s.contrast_x8 = false;
    s.luminance_x8 = true;
    s.boost = -100;
    s.protect = 100;
    s.hue = 3;
    return s;
}

// The exact text a file carries: member order, four-blank indents, ", " between objects, LF only, no final
// line break.
TEST(preset_document, text_form_is_pinned)
{
    const std::string expected = "[{\n"
                                 "    \"slider_chroma\": -1000,\n"
                                 "    \"slider_luminance\": 12500,\n"
                                 "    \"slider_contrast\": 7,\n"
                                 "    \"slider_chroma_multiplier\": true,\n"
                                 "    \"slider_contrast_multiplier\": false,\n"
                                 "    \"slider_luminance_multiplier\": true,\n"
                                 "    \"boost_skintones_amount\": -100,\n"
                                 "    \"protect_skintones_amount\": 100,\n"
                                 "    \"skintone_hue_amount\": 3\n"
                                 "}, {\n"
                                 "    \"color_original_r\": 65535,\n"
                                 "    \"color_original_g\": 1,\n"
                                 "    \"color_original_b\": 257,\n"
                                 "    \"color_modified_r\": 0,\n"
                                 "    \"color_modified_g\": 40000,\n"
                                 "    \"color_modified_b\": 12345,\n"
                                 "    \"falloff\": 2,\n"
                                 "    \"radius\": 262144,\n"
                                 "    \"disabled\": true,\n"
                                 "    \"auto_radius\": false,\n"
                                 "    \"show_influence\": true,\n"
                                 "    \"selected\": true\n"
                                 "}]";
    // The comparison is byte for byte, so renaming or reordering a member, or changing the indent,
    // fails here even if the result is still valid JSON.
    EXPECT_EQ(preset_text(preset_document(sample_settings(), {sample_point()})), expected);
}

TEST(preset_document, round_trips_through_text)
{
    preset_point second;
    second.auto_radius = true;
    const ov::json::value doc = preset_document(sample_settings(), {sample_point(), second});
    const ov::json::value reread = parse(preset_text(doc));
    EXPECT_EQ(reread, doc);

    const std::vector<preset_element> elements = read_preset_document(reread);
    ASSERT_EQ(elements.size(), 3u);
    ASSERT_TRUE(elements[0].faders);
    // The values stand in the order chroma, luminance, contrast, boost, protect, hue, which is not
    // the order the text uses for the multipliers.
    EXPECT_EQ(*elements[0].faders, (preset_faders{-1000, 12500, 7, -100, 100, 3}));
    EXPECT_EQ(elements[0].chroma_x8, true);
    EXPECT_EQ(elements[0].contrast_x8, false);
    EXPECT_EQ(elements[0].luminance_x8, true);
    EXPECT_FALSE(elements[0].point);
    ASSERT_TRUE(elements[1].point);
    EXPECT_EQ(*elements[1].point, sample_point());
    EXPECT_EQ(*elements[2].point, second);
    EXPECT_FALSE(elements[1].chroma_x8);
}

// A preset file is outside input: anything it holds gives a defined look.
TEST(preset_document, reads_outside_documents_safely)
{
    // A document whose top level is not an array gives an empty list, even if the object has a
    // known key; so do empty text and an empty array.
    EXPECT_TRUE(read_preset_document(parse("{\"slider_chroma\": 5}")).empty());
    EXPECT_TRUE(read_preset_document(parse("")).empty());
    EXPECT_TRUE(read_preset_document(parse("[]")).empty());

    // Non-objects skipped; a point with nothing but its key; ill-typed members; colours and falloff truncated.
    const auto elements = read_preset_document(parse(
        "[1, \"x\", [2], null, {\"color_original_r\": 1},"
        " {\"color_original_r\": 70000, \"color_original_g\": -1, \"color_original_b\": 1.5,"
        "  \"color_modified_r\": true, \"falloff\": 258, \"radius\": \"9\", \"disabled\": 1,"
        "  \"auto_radius\": true, \"selected\": \"yes\"},"
        " {\"slider_chroma\": 2.5, \"slider_luminance\": true, \"protect_skintones_amount\": 500},"
        " {\"slider_luminance_multiplier\": 1, \"slider_contrast_multiplier\": true},"
        " {\"unknown\": 1}]"));
    // Four of the nine array entries are not objects and are skipped. The other five each give an
    // element, including the one with only an unknown key.
    ASSERT_EQ(elements.size(), 5u);

    preset_point bare;
    bare.source_r = 1;
    EXPECT_EQ(*elements[0].point, bare) << "a missing radius is 21845, other members 0 or false";

    const preset_point& odd = *elements[1].point;
    // Colours keep their low 16 bits, so 70000 becomes 4464 and -1 becomes 65535. The real 1.5 is
    // not rounded but reads as 0.
    EXPECT_EQ(odd.source_r, 70000 & 0xFFFF);
    EXPECT_EQ(odd.source_g, 65535);
    EXPECT_EQ(odd.source_b, 0);
    EXPECT_EQ(odd.target_r, 0);
    // Only the low 8 bits count here: 258 - 256 = 2.
    EXPECT_EQ(odd.falloff, 2);
    // A radius of the wrong type reads as 0; the default 21845 applies only when the member is
    // missing.
    EXPECT_EQ(odd.radius, 0);
    EXPECT_FALSE(odd.disabled);
    EXPECT_TRUE(odd.auto_radius);
    EXPECT_FALSE(odd.selected);

    // One slider or skin-tone key is enough to produce faders, with the missing ones at 0. The 500
    // passes through unclamped; limiting it is left to whoever applies the faders.
    EXPECT_EQ(*elements[2].faders, (preset_faders{0, 0, 0, 0, 500, 0})) << "reals and booleans read as 0";
    // Multiplier keys alone set switches but produce no faders, so a reader can tell this object
    // from one that stores sliders at 0.
    EXPECT_FALSE(elements[3].faders);
    EXPECT_EQ(elements[3].luminance_x8, false) << "a switch that is no boolean reads as off";
    EXPECT_EQ(elements[3].contrast_x8, true);
    EXPECT_FALSE(elements[3].chroma_x8);
    EXPECT_FALSE(elements[4].point || elements[4].faders || elements[4].chroma_x8);
}

// Any JSON tool reads what we write.
TEST(preset_document, python_json_reads_the_text)
{
    const std::string path = testing::TempDir() + "/preset_document_check.vxpr";
    {
        // The inner block closes the stream, which flushes the text to disk before Python opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out << preset_text(preset_document(sample_settings(), {sample_point(), preset_point{}}));
    }
    // A failed assert or a parse error makes Python exit with a nonzero status, which std::system
    // passes on. The three elements are the settings and two points.
    const std::string command = "/usr/bin/python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                                "assert len(d)==3 and d[1]['radius']==262144 and d[0]['slider_chroma']==-1000\" " +
                                path;
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
