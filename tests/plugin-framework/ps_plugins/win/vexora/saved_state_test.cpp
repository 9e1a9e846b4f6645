/*
 * Drives the plug-in in a simulated host and checks how parameter values pass between scripting
 * descriptors, the blob saved in the host's registry and the document. A typical test takes a host
 * from loaded_host(), sets doc, places faults, a registry entry or a descriptor, and calls run or
 * play; saved_blob and state_value then read back what the run stored. Document and registry both
 * live in the host object and are changed by a run. A test that compares two results on one host
 * therefore sets doc again, and a second run starts from the values the first one saved.
 */
#include "direct_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using ps_test::colour;
using ps_test::key;
using ps_test::loaded_host;
using ps_test::pattern;
using ps_test::saved_blob;
using ps_test::state_value;

// Takes the bytes from the highest down, so the text reads as the key is written: 0x51353737 gives
// "Q577".
std::string key_text(OSType k)
{
    return {char(k >> 24), char(k >> 16 & 255), char(k >> 8 & 255), char(k & 255)};
}

TEST(saved_state, scripting_keys_of_the_parameter_ids)
{
    // The hash is pinned as a number because the records of the saved blob carry these ids; with
    // another hash, blobs saved earlier would no longer match.
    EXPECT_EQ(hash_id("Enabled 0"), 0x884590BEu);
    const struct {
        const char* name;
        const char* key;
    } cases[] = {{"Enabled 0", "Q577"}, {"Fall Off 5", "9J8C"},      {"Skin Tone Hue", "R5Q3"},
                 {"Mask 0", "GR8B"},    {"Mask 5", "GMJG"},          {"Global Bypass", "MHON"},
                 {"Radius 3", "LSC9"},  {"Global Chroma x8", "4N9U"}};
    for (const auto& c : cases)
        EXPECT_EQ(key_text(key(c.name)), c.key) << c.name;
    // Every parameter of the component has a key of its own.
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    ps_test::direct_call call(host);
    // The set drops duplicates, so two of the 52 parameters sharing a key would leave 51. The 52
    // are the 45 scripted parameters and the 7 hidden ones tested further down.
    std::set<OSType> keys;
    for (int i = 0; i < call.component->get_parameter_count(); ++i)
        keys.insert(ov1::scripting_key(call.component->get_parameter(i)->get_id()));
    EXPECT_EQ(keys.size(), 52u);
}

TEST(saved_state, enumeration_codes)
{
    const struct {
        const char* code;
        // −1 means the code is refused. The last character counts 0 to 9, then A to E for 10 to
        // 14; '/' and ':' are the ASCII neighbours of the digits, which a loose range check would
        // let in.
        int32_t offset;
    } cases[] = {{"PRV0", 0}, {"PRV9", 9}, {"PRVA", 10}, {"PRVE", 14}, {"PRVF", -1}, {"PRV/", -1},
                 {"PRV:", -1}, {"PRVa", -1}, {"QRV0", -1}, {"\0\0\0\0", -1}};
    for (const auto& c : cases) {
        // The cast needs literals of exactly four characters and a terminator, five bytes in all.
        // The entry of four zero bytes has that length too.
        const OSType code = four_cc(*reinterpret_cast<const char(*)[5]>(c.code));
        EXPECT_EQ(ov1::enumeration_offset(code), c.offset) << c.code;
        // Only an accepted code has a way back: offset 10 must give PRVA again.
        if (c.offset >= 0) {
            EXPECT_EQ(ov1::enumeration_code(c.offset), code);
        }
    }
}

TEST(saved_state, carried_to_the_next_run_also_after_a_reload)
{
    auto host = loaded_host();
    const ps_host::document before = pattern(24, 8, 16);
    // Nothing registered yet: the first run starts from the defaults.
    host->doc = before;
    ASSERT_EQ(host->run(false), 0);
    const ps_host::document defaults = *host->doc;
    EXPECT_EQ(state_value(saved_blob(*host), "Global Contrast")->value.continuous, 0.0f);

    // The run before changed doc in place; the results can be compared only if each run starts
    // from the same picture.
    host->doc = before;
    ASSERT_EQ(host->play(ps_test::look()), 0);
    const ps_host::document looked = *host->doc;
    // If the look had no visible effect, the comparison after the reload would pass even with the
    // values lost.
    EXPECT_FALSE(looked == defaults);
    ASSERT_TRUE(host->unload());
    ASSERT_TRUE(host->load());
    host->doc = before;
    // Takes away the descriptor that play supplied, which could otherwise bring the same values in
    // by itself. What remains after the reload is the host's registry.
    host->set_scripting(std::nullopt);
    ASSERT_EQ(host->run(false), 0);
    EXPECT_EQ(*host->doc, looked);
    EXPECT_EQ(state_value(saved_blob(*host), "Global Contrast")->value.continuous, 40.0f);
    ps_test::expect_balanced(*host);
}

TEST(saved_state, a_damaged_saved_state_changes_nothing)
{
    // This host has nothing registered, so its result is that of the defaults, and each damaged
    // blob has to lead to the same picture.
    auto reference = loaded_host();
    reference->doc = pattern(24, 8, 8);
    ASSERT_EQ(reference->run(false), 0);
    // Cut to 8 bytes, the blob keeps its header and loses its records. The other blobs are empty,
    // shorter than a header, marked with wrong first bytes, or 2 MiB of a single repeated byte.
    std::vector<uint8_t> truncated = saved_blob(*reference);
    truncated.resize(8);
    const std::vector<std::vector<uint8_t>> blobs = {
        {}, {'s', '1', 'v'}, {'x', 'x', 'x', 'x', 1, 0, 0, 0, 9, 9, 9, 9}, truncated,
        std::vector<uint8_t>(2 << 20, 's')};
    for (const auto& blob : blobs) {
        auto host = loaded_host();
        host->doc = pattern(24, 8, 8);
        host->registry[ov1::saved_state_unique_id] = ps_test::saved_state_entry(blob);
        ASSERT_EQ(host->run(false), 0) << blob.size();
        EXPECT_EQ(*host->doc, *reference->doc) << blob.size();
        ps_test::expect_balanced(*host);
    }
}

TEST(saved_state, registry_failures_are_not_reported)
{
    for (const char* call : {"Get", "GetDataLength", "GetData", "Register", "Make", "PutData"}) {
        auto host = loaded_host();
        host->doc = pattern(8, 8, 8);
        // The last number is the error the call returns, as the cases with −42 and −43 below show.
        // Here −25 must not come out of the run, which still ends with 0.
        host->faults[call] = {0, 1 << 30, -25};
        EXPECT_EQ(host->run(false), 0) << call;
        ps_test::expect_balanced(*host, call);
    }
    auto host = loaded_host();
    host->doc = pattern(8, 8, 8);
    // Without the registry suite there is nowhere to save: the run succeeds and the registry stays
    // empty.
    host->missing_suites.insert({kPSDescriptorRegistrySuite, 1});
    EXPECT_EQ(host->run(false), 0);
    EXPECT_TRUE(host->registry.empty());
    ps_test::expect_balanced(*host);
}

TEST(saved_state, every_kind_of_parameter_is_scripted)
{
    auto host = loaded_host();
    host->doc = pattern(8, 8, 8);
    // One descriptor with the four forms of item a parameter can take: colour object, enumeration,
    // float and boolean.
    ps_host::descriptor actions;
    actions.object(key("Source Color 0"), ov1::colour_class, colour(255, 128, 0))
        .enumerated(key("Fall Off 2"), key("Fall Off 2"), four_cc("PRV1"))
        .number(key("Radius 1"), 100.5)
        .boolean(key("Enabled 3"), false)
        .boolean(key("Global Luminance x8"), true)
        .number(key("Skin Tone Hue"), -12.25);
    ASSERT_EQ(host->play(actions), 0);
    const auto blob = saved_blob(*host);
    const parameter_value source = *state_value(blob, "Source Color 0");
    EXPECT_EQ(source.value.color.a, 1.0f);
    EXPECT_EQ(source.value.color.r, 1.0f);
    // A colour integer n is read as n / 255, so 128 becomes about 0.502 and not 0.5.
    EXPECT_EQ(source.value.color.g, 128 / 255.0f);
    EXPECT_EQ(source.value.color.b, 0.0f);
    // Codes count from 0 and the parameter's value from 1: PRV1 has offset 1 and is stored as 2,
    // and PRV0 stands for 1.
    EXPECT_EQ(state_value(blob, "Fall Off 2")->value.integral, 2);
    EXPECT_EQ(state_value(blob, "Radius 1")->value.continuous, 100.5f);
    EXPECT_EQ(state_value(blob, "Enabled 3")->value.boolean, 0);
    EXPECT_EQ(state_value(blob, "Global Luminance x8")->value.boolean, 1);

    // Finish recorded all 45 scripted parameters, none of the hidden ones, each in its form.
    ASSERT_TRUE(host->recorded.has_value());
    // These are the 52 parameters less the six masks and the global bypass.
    EXPECT_EQ(host->recorded->items.size(), 45u);
    EXPECT_EQ(host->recorded->find(key("Mask 0")), nullptr);
    EXPECT_EQ(host->recorded->find(key("Global Bypass")), nullptr);
    const ps_host::item* fall_off = host->recorded->find(key("Fall Off 2"));
    ASSERT_NE(fall_off, nullptr);
    EXPECT_EQ(fall_off->type, typeEnumerated);
    // The enumeration's type is the parameter's own key, the same form in which the item was
    // supplied above.
    EXPECT_EQ(fall_off->enum_type, key("Fall Off 2"));
    EXPECT_EQ(fall_off->enum_value, four_cc("PRV1"));
    EXPECT_EQ(host->recorded->find(key("Fall Off 0"))->enum_value, four_cc("PRV0"));
    // 100.5 and −12.25 are exact as floats, so they pass through the float of the saved state and
    // back to a double unchanged.
    EXPECT_EQ(host->recorded->find(key("Radius 1"))->number, 100.5);
    EXPECT_EQ(host->recorded->find(key("Skin Tone Hue"))->number, -12.25);
    EXPECT_EQ(host->recorded->find(key("Enabled 3"))->type, typeBoolean);
    const ps_host::item* written = host->recorded->find(key("Source Color 0"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->object_class, ov1::colour_class);
    ASSERT_TRUE(written->object);
    EXPECT_EQ(written->object->find(ov1::colour_green_key)->integer, 128);
    // The default colour 127/255 is written as 127.
    const ps_host::item* target = host->recorded->find(key("Target Color 4"));
    EXPECT_EQ(target->object->find(ov1::colour_red_key)->integer, 127);
    ps_test::expect_balanced(*host);
}

// 0.5 × 255 is 127.5, which rounding half up would write as 128. Integer colours in a descriptor
// cannot give exactly 0.5, so the test patches it into the saved blob.
TEST(saved_state, a_colour_of_one_half_is_written_as_127)
{
    auto host = loaded_host();
    host->doc = pattern(8, 8, 8);
    ASSERT_EQ(host->run(false), 0);
    std::vector<uint8_t> blob = saved_blob(*host);
    const uint32_t id = hash_id("Target Color 1");
    // The blob is an 8-byte header followed by 48-byte records. A record's value starts at byte 4
    // with alpha, so red is 4 bytes further on, and its id is in the last 4 bytes, at 44. The
    // bound stops before an incomplete record.
    for (size_t at = 8; at + 48 <= blob.size(); at += 48)
        if (std::memcmp(blob.data() + at + 44, &id, 4) == 0) {
            const float half = 0.5f;
            std::memcpy(blob.data() + at + 4 + 4, &half, 4); // the value's red
        }
    host->registry[ov1::saved_state_unique_id] = ps_test::saved_state_entry(blob);
    // With no descriptor the colour comes from the patched blob; the run still records its
    // parameters, and the recording is what is read next.
    host->set_scripting(std::nullopt);
    ASSERT_EQ(host->run(false), 0);
    EXPECT_EQ(host->recorded->find(key("Target Color 1"))->object->find(ov1::colour_red_key)->integer, 127);
}

// A scripting descriptor from outside; the run ends with `code` and the parameters read as `check` says.
struct hostile {
    const char* what;
    // Fills the descriptor before the run; the host is passed along so that a case can also make
    // one of its calls fail.
    std::function<void(ps_host::descriptor&, ps_host::simulated_host&)> make;
    int16_t code;
    // Looks at the saved blob and is called only when the expected code is 0; cases that end in an
    // error leave it null.
    std::function<void(const std::vector<uint8_t>&)> check;
};

TEST(saved_state, hostile_descriptors)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case has a fresh host, whose contrast is 0 by default, so contrast_is(0) means that the
    // item was refused or never read.
    const auto contrast_is = [](float v) {
        return [v](const std::vector<uint8_t>& blob) {
            EXPECT_EQ(state_value(blob, "Global Contrast")->value.continuous, v);
        };
    };
    // For floats, the limit is what a float can hold: 1e300 does not fit and leaves the default 0,
    // as NaN and infinity do, while 1e9 fits and is held to the top of the range, 100.
    const hostile cases[] = {
        {"a float read as the wrong type", [](auto& d, auto&) { d.integer(key("Radius 0"), 50); }, ps_error_wrong_type,
         nullptr},
        {"an integer where an enumeration belongs", [](auto& d, auto&) { d.integer(key("Fall Off 0"), 2); },
         ps_error_wrong_type, nullptr},
        {"colour integers out of range",
         [](auto& d, auto&) { d.object(key("Target Color 2"), ov1::colour_class, colour(300, -5, 2147483647)); }, 0,
         [](const auto& blob) {
             // Integers are held to 0..255 before they are used: 300 counts as 255, −5 as 0 and
             // 2147483647 as 255.
             const auto c = state_value(blob, "Target Color 2")->value.color;
             EXPECT_EQ(c.r, 1.0f);
             EXPECT_EQ(c.g, 0.0f);
             EXPECT_EQ(c.b, 1.0f);
         }},
        {"NaN", [nan](auto& d, auto&) { d.number(key("Global Contrast"), nan); }, 0, contrast_is(0)},
        {"infinity", [](auto& d, auto&) { d.number(key("Global Contrast"), std::numeric_limits<double>::infinity()); },
         0, contrast_is(0)},
        {"a double beyond a float", [](auto& d, auto&) { d.number(key("Global Contrast"), 1e300); }, 0,
         contrast_is(0)},
        {"a float beyond the range", [](auto& d, auto&) { d.number(key("Global Contrast"), 1e9); }, 0,
         contrast_is(100)},
        {"unknown enumeration codes",
         [](auto& d, auto&) {
             // PRVF is no valid code, PRV3 is valid but would be value 4 where a fall-off has
             // three, and XXXX has another prefix. All three leave value 1, and the contrast of 5
             // shows that reading went on after them.
             d.enumerated(key("Fall Off 0"), key("Fall Off 0"), four_cc("PRVF"))
                 .enumerated(key("Fall Off 1"), key("Fall Off 1"), four_cc("PRV3"))
                 .enumerated(key("Fall Off 2"), key("Fall Off 2"), four_cc("XXXX"))
                 .number(key("Global Contrast"), 5);
         },
         0,
         [](const auto& blob) {
             for (const char* name : {"Fall Off 0", "Fall Off 1", "Fall Off 2"})
                 EXPECT_EQ(state_value(blob, name)->value.integral, 1) << name;
             EXPECT_EQ(state_value(blob, "Global Contrast")->value.continuous, 5.0f);
         }},
        {"a radius far below its range",
         [](auto& d, auto&) { d.boolean(key("Enabled 0"), false).number(key("Radius 0"), -1e6); }, 0,
         [](const auto& blob) { EXPECT_EQ(state_value(blob, "Radius 0")->value.continuous, 1.0f); }},
        {"unknown keys",
         [](auto& d, auto&) { d.number(four_cc("ZZZZ"), 3).integer(0, 1).number(key("Global Contrast"), 7); }, 0,
         contrast_is(7)},
        {"a null colour object",
         [](auto& d, auto&) {
             // The null object is passed over without an error, and the item after it is still
             // read.
             d.object(key("Source Color 1"), ov1::colour_class, nullptr).number(key("Global Contrast"), 9);
         },
         0, contrast_is(9)},
        {"a colour without its green ends the reading",
         [](auto& d, auto&) {
             // The missing green is no error: the run ends with 0. Red is 1 from the 255 given,
             // but the contrast stays 0 although the descriptor holds 11, because nothing after
             // the gap is applied.
             auto c = std::make_shared<ps_host::descriptor>();
             c->integer(ov1::colour_red_key, 255).integer(ov1::colour_blue_key, 255);
             d.object(key("Source Color 3"), ov1::colour_class, c).number(key("Global Contrast"), 11);
         },
         0,
         [contrast_is](const auto& blob) {
             const auto c = state_value(blob, "Source Color 3")->value.color;
             EXPECT_EQ(c.r, 1.0f);
             EXPECT_EQ(c.g, 0.0f);
             contrast_is(0)(blob);
         }},
        {"a colour object of the wrong item type",
         [](auto& d, auto&) {
             // Red is there but as a float where an integer is read, and unlike a missing item
             // this fails the run.
             auto c = std::make_shared<ps_host::descriptor>();
             c->number(ov1::colour_red_key, 255);
             d.object(key("Source Color 3"), ov1::colour_class, c);
         },
         ps_error_wrong_type, nullptr},
        {"a failing float read",
         [](auto& d, auto& h) {
             // The fault's last number, −42, has to be the code the run ends with; the failing
             // close below does the same with −43.
             d.number(key("Global Contrast"), 3), h.faults["getFloat"] = {0, 1, -42};
         },
         -42, nullptr},
        {"a failing close",
         [](auto& d, auto& h) {
             d.number(key("Global Contrast"), 3), h.faults["closeReadDescriptor"] = {0, 1, -43};
         },
         -43, nullptr},
        {"no reader",
         [](auto& d, auto& h) { d.number(key("Global Contrast"), 3), h.faults["openReadDescriptor"] = {}; }, 0,
         contrast_is(0)},
    };
    for (const auto& c : cases) {
        // A new host for each case, since values saved by one case would otherwise be the starting
        // point of the next.
        auto host = loaded_host();
        host->doc = pattern(8, 8, 8);
        const ps_host::document before = *host->doc;
        ps_host::descriptor actions;
        c.make(actions, *host);
        EXPECT_EQ(host->play(actions), c.code) << c.what;
        // A run that ends with an error must leave the picture as it was. The checks for open
        // descriptors and violations come after this branch, so they hold for failed runs too.
        if (c.code != 0) {
            EXPECT_EQ(*host->doc, before) << c.what;
        } else if (c.check) {
            SCOPED_TRACE(c.what);
            c.check(saved_blob(*host));
        }
        EXPECT_EQ(host->descriptors_alive(), 0) << c.what;
        EXPECT_EQ(host->violations(), std::vector<std::string>{}) << c.what;
    }
}

// Only the 45 scripted parameters are read from a descriptor. One from outside that carries the key of a hidden
// parameter (a point's influence mask, the global bypass) changes neither the document nor that parameter.
TEST(saved_state, hidden_parameters_are_not_read_from_a_descriptor)
{
    // Every point enabled on the colour of the document's first pixel, so that a mask would paint its influence.
    const auto enabled_look = [] {
        ps_host::descriptor d = ps_test::look();
        // A std::string, because "Enabled " + n would not compile with two character pointers.
        for (const std::string n : {"0", "1", "2", "3", "4", "5"})
            d.boolean(key("Enabled " + n), true).object(key("Source Color " + n), ov1::colour_class, colour(0, 5, 255));
        return d;
    };
    // The same look without a hidden key, so any difference in the picture comes from the added
    // item.
    auto reference = loaded_host();
    reference->doc = pattern(24, 8, 8);
    ASSERT_EQ(reference->play(enabled_look()), 0);
    for (const char* hidden : {"Mask 0", "Mask 1", "Mask 2", "Mask 3", "Mask 4", "Mask 5", "Global Bypass"}) {
        auto host = loaded_host();
        host->doc = pattern(24, 8, 8);
        ps_host::descriptor actions = enabled_look();
        actions.boolean(key(hidden), true);
        ASSERT_EQ(host->play(actions), 0) << hidden;
        EXPECT_EQ(*host->doc, *reference->doc) << hidden;
        EXPECT_EQ(state_value(saved_blob(*host), hidden)->value.boolean, 0) << hidden;
        // The look's contrast of 40 shows that the descriptor was read and only the hidden item
        // was left out.
        EXPECT_EQ(state_value(saved_blob(*host), "Global Contrast")->value.continuous, 40.0f) << hidden;
        ps_test::expect_balanced(*host, hidden);
    }
}

TEST(saved_state, a_missing_item_keeps_the_saved_value)
{
    auto host = loaded_host();
    host->doc = pattern(8, 8, 8);
    ps_host::descriptor first;
    first.number(key("Global Chroma"), 25).number(key("Global Contrast"), 10);
    ASSERT_EQ(host->play(first), 0);
    // This descriptor has no chroma, so the 25 checked below can only come from what the first run
    // saved, while its contrast of 20 replaces the saved 10.
    ps_host::descriptor second;
    second.number(key("Global Contrast"), 20);
    ASSERT_EQ(host->play(second), 0);
    const auto blob = saved_blob(*host);
    EXPECT_EQ(state_value(blob, "Global Chroma")->value.continuous, 25.0f);
    EXPECT_EQ(state_value(blob, "Global Contrast")->value.continuous, 20.0f);
}

TEST(saved_state, recording_failures_do_not_fail_finish)
{
    // Each of these calls belongs to writing the descriptor at the end of a run. When one fails
    // the run still ends with 0, and no descriptor, nested colour objects included, may be left
    // alive.
    for (const char* call : {"openWriteDescriptor", "putFloat", "putInteger", "closeWriteDescriptor", "putObject"}) {
        auto host = loaded_host();
        host->doc = pattern(8, 8, 8);
        host->faults[call] = {};
        EXPECT_EQ(host->run(false), 0) << call;
        EXPECT_EQ(host->descriptors_alive(), 0) << call;
        EXPECT_EQ(host->violations(), std::vector<std::string>{}) << call;
    }
}

} // namespace
