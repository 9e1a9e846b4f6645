/*
 * Checks the plug-in's two resources, PiPL and AETE, from both ends. The bytes exported by the
 * loaded module must equal those the Python script builds, and their contents must agree with the
 * adapter's own constants and parameters. The PiPL is read by the simulated host's parser, the
 * AETE by read_terminology below, which walks the bytes with a single cursor and so depends on
 * reading each field in its stored order.
 */
#include "direct_call.h"

#include "filter_resources.h"
#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(filter_resources, module_exports_the_bytes_built_from_the_tables)
{
    const std::string out = vexora_test::make_temp_dir("resources");
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(),
                                        vexora_test::source_dir() +
                                            "/tests/plugin-framework/ps_plugins/win/vexora/make_filter_resources.py",
                                        out}),
              0);
    auto host = ps_test::loaded_host();
    for (const char* name : {"PiPL", "AETE"}) {
        size_t size = 0;
        const unsigned char* exported = host->module_data(name, size);
        ASSERT_NE(exported, nullptr) << name;
        // The size is passed explicitly because the data contains zero bytes, at which a plain C
        // string would end.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(exported), size),
                  vexora_test::read_file(out + "/" + name + ".bin"))
            << name;
    }
    // The 418 bytes are 10 before the first property, 12 property heads of 16 bytes and the 216
    // bytes of data listed in the next test.
    EXPECT_EQ(ov1::pipl_size, 418u);
    EXPECT_EQ(ov1::aete_size, 1444u);
}

TEST(filter_resources, pipl_properties_in_order_with_their_lengths)
{
    const ps_host::pipl_info info = ps_host::read_pipl(PiPL.data(), PiPL.size());
    ASSERT_TRUE(info.valid);
    const std::vector<std::pair<const char*, size_t>> expected = {
        {"kind", 4}, {"name", 12}, {"catg", 8}, {"vers", 4},  {"cmpt", 12}, {"8664", 12},
        {"hstm", 56}, {"mode", 4}, {"enbl", 68}, {"flly", 4}, {"wnsc", 4},  {"fici", 28}};
    ASSERT_EQ(info.properties.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // four_cc wants an array of five characters, but the table holds plain pointers. The cast
        // holds because each name is a literal of four characters and its closing zero.
        EXPECT_EQ(info.properties[i].first, four_cc(*reinterpret_cast<const char(*)[5]>(expected[i].first)));
        EXPECT_EQ(info.properties[i].second.size(), expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(info.entry_point, "PluginMain");
    EXPECT_EQ(info.terminology_id, ov1::resource_id);
    EXPECT_EQ(info.unique_id, ov1::saved_state_unique_id);
    // Codes are stored reversed.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PiPL.data()) + 10, 8), "MIB8dnik");
}

// Reads the terminology's parameters and enumerations.
struct terminology {
    struct parameter {
        std::string name;
        OSType key, type;
        uint16_t flags;
    };
    std::vector<parameter> parameters;
    std::vector<std::pair<OSType, std::vector<std::pair<std::string, OSType>>>> enumerations;
    // Offset just after the last field read; equal to the resource's size when the layout was
    // followed to the end.
    size_t end = 0;
};

// Fields that no test needs are still read, because reading is what moves the cursor. The comma
// operator evaluates left to right, so the chained calls keep the stored order.
terminology read_terminology(const unsigned char* b, size_t size)
{
    terminology t;
    size_t at = 0;
    // Low byte first: the bytes 01 00 give 1. The cursor moves before the read, hence the negative
    // offsets.
    const auto u16 = [&] { return at += 2, uint16_t(b[at - 2] | b[at - 1] << 8); };
    const auto u32 = [&] {
        // The top byte is widened before the shift, since 0x80 or more shifted by 24 would not fit
        // a signed int.
        return at += 4, uint32_t(b[at - 4] | b[at - 3] << 8 | b[at - 2] << 16 | uint32_t(b[at - 1]) << 24);
    };
    // A length byte followed by that many characters, with no padding: 3 and three letters move
    // the cursor by 4.
    const auto text = [&] {
        const size_t n = b[at];
        at += 1 + n;
        return std::string(reinterpret_cast<const char*>(b) + at - n, n);
    };
    at = 2 + 2 + 2 + 2 + 2; // prefix, versions, language, script, suite count
    text(), text(), u32(), u16(), u16();
    EXPECT_EQ(u16(), 1); // one event
    text(), text(), u32(), u32(), u32(), text(), u16(), u32(), text(), u16();
    const uint16_t count = u16();
    // The second condition ends the loop at the end of the data when a misread count is too large.
    for (uint16_t i = 0; i < count && at < size; ++i) {
        terminology::parameter p;
        p.name = text();
        p.key = u32();
        p.type = u32();
        text();
        p.flags = u16();
        t.parameters.push_back(p);
    }
    // The counts of classes and of comparison operators, which stand between the events and the
    // enumerations.
    u16(), u16();
    const uint16_t enumerations = u16();
    for (uint16_t i = 0; i < enumerations && at < size; ++i) {
        auto& e = t.enumerations.emplace_back();
        e.first = u32();
        const uint16_t n = u16();
        for (uint16_t j = 0; j < n; ++j) {
            std::string name = text();
            const OSType code = u32();
            text();
            e.second.emplace_back(name, code);
        }
    }
    t.end = at;
    return t;
}

TEST(filter_resources, terminology_names_every_scripted_parameter_by_its_key)
{
    const terminology t = read_terminology(AETE.data(), AETE.size());
    EXPECT_EQ(t.end, AETE.size());
    ASSERT_EQ(t.parameters.size(), 45u);
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    ps_test::direct_call call(host);
    std::set<std::string> scripted;
    // Bit 0 of the flags keeps a parameter out of scripting, so such parameters are not expected
    // in the terminology.
    for (int i = 0; i < call.component->get_parameter_count(); ++i)
        if (const auto p = call.component->get_parameter(i); (p->get_flags() & 1) == 0)
            scripted.insert(p->get_name());
    std::set<std::string> named;
    std::vector<OSType> fall_off_keys;
    for (const auto& p : t.parameters) {
        named.insert(p.name);
        const auto parameter = call.component->get_parameter_by_name(p.name);
        ASSERT_TRUE(parameter) << p.name;
        EXPECT_EQ(p.key, ov1::scripting_key(parameter->get_id())) << p.name;
        // True only when the name begins with the words, as rfind may match at position 0 alone.
        const bool enumeration = p.name.rfind("Fall Off", 0) == 0;
        EXPECT_EQ(p.flags, enumeration ? 0x2000 : 0) << p.name;
        if (enumeration) {
            EXPECT_EQ(p.type, p.key);
            fall_off_keys.push_back(p.key);
        }
    }
    // Equal sets rule out both a scripted parameter without an entry and an entry without a
    // parameter.
    EXPECT_EQ(named, scripted);
    ASSERT_EQ(t.enumerations.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // The enumerations stand in the order of the parameters that use them, each under its
        // parameter's key.
        EXPECT_EQ(t.enumerations[i].first, fall_off_keys[i]);
        const std::vector<std::pair<std::string, OSType>> curves = {
            {"Smooth", four_cc("PRV0")}, {"Steep", four_cc("PRV1")}, {"Strong", four_cc("PRV2")}};
        EXPECT_EQ(t.enumerations[i].second, curves);
    }
}

} // namespace
