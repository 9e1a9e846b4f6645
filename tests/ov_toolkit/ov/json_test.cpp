/*
 * Pins down the JSON value type, its writer and its lenient reader: value semantics first, then
 * the exact bytes written, then what well-formed and malformed texts read as. Two small builders
 * make the expected values, and the equality operator, checked by its own table, carries the
 * comparisons in the reading tests. Round trips tie writer and reader together, using random
 * documents from fixed seeds. The last test hands the written text to jq and Python, so both
 * programs must be installed.
 */
#include "ov/exception.h"
#include "ov/json.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <fstream>
#include <random>

using ov::json::elements;
using ov::json::kind;
using ov::json::members;
using ov::json::value;

namespace {

// An empty list gives an empty object here and an empty array from `arr`; both differ from
// `value()`, which is null.
value obj(members m) { return value(std::move(m)); }
value arr(elements e) { return value(std::move(e)); }

// Holds an integer, a real, a boolean, a null, a string, an array and a nested object, so tests
// that copy, assign, write or cut it meet each kind.
value worked_document()
{
    value doc = obj({});
    doc.add("a", 1);
    doc.add("b", 0.5, "c", arr({true, value()}), "d", ov::json::make_object("e", std::string("x")));
    return doc;
}

} // namespace

// ---- value ----

TEST(json_value, duplicate_names_are_kept_in_order_and_lookup_finds_the_first)
{
    value o = obj({});
    o.add("a", 1);
    o.add("a", 2);
    o.add("flag", true);
    ASSERT_EQ(o.as_object().size(), 3u);
    EXPECT_EQ(o.as_object()[0].first, "a");
    EXPECT_EQ(o.as_object()[1].first, "a");
    EXPECT_TRUE(o.contains("a"));
    EXPECT_FALSE(o.contains("A"));
    EXPECT_EQ(o["a"].as_int(), 1);
    EXPECT_EQ(o["a"].type(), kind::integer);
    // A bool converts silently to int, so the kind is checked to show that `add` did not store the
    // number 1.
    EXPECT_EQ(o["flag"].type(), kind::boolean);
}

TEST(json_value, make_object_keeps_argument_order_and_literals_are_strings)
{
    value o = ov::json::make_object("name", "Warm", "uuid", std::string("1234"), "version", 3);
    ASSERT_EQ(o.as_object().size(), 3u);
    EXPECT_EQ(o.as_object()[0].first, "name");
    // A string literal converts to bool more readily than to std::string, so this guards against
    // "Warm" being stored as true.
    EXPECT_EQ(o.as_object()[0].second.type(), kind::string);
    EXPECT_EQ(o.as_object()[0].second.as_string(), "Warm");
    EXPECT_EQ(o.as_object()[1].first, "uuid");
    EXPECT_EQ(o.as_object()[2].second.as_int(), 3);
}

TEST(json_value, equality_table)
{
    auto ab = [](int x, int y, const char* n1, const char* n2) {
        value o = obj({});
        o.add(n1, x);
        o.add(n2, y);
        return o;
    };
    const value nan(std::nan(""));
    const value nested = arr({arr({1}), value("x")});
    struct row {
        value a, b;
        bool equal;
    };
    // Objects compare as ordered sequences: the same pairs in another order are unequal. Kinds
    // must match too, so 1, 1.0 and true all differ. Reals follow floating point rules, where NaN
    // differs even from its own copy and 0.0 equals -0.0. Strings compare by full length, so a
    // trailing null character counts.
    const std::vector<row> rows = {
        {ab(1, 2, "a", "b"), ab(2, 1, "b", "a"), false},
        {ab(1, 2, "a", "a"), ab(2, 1, "a", "a"), false},
        {ab(1, 2, "a", "b"), ab(1, 2, "a", "b"), true},
        {obj({}), obj({}), true},
        {obj({}), arr({}), false},
        {value(), value(), true},
        {nan, value(nan), false},
        {value(0.0), value(-0.0), true},
        {value(1), value(1.0), false},
        {value(1), value(true), false},
        {value(1.0), value(true), false},
        {arr({1, 2}), arr({1, 2, 3}), false},
        {nested, value(nested), true},
        {value("ab"), value(std::string("ab\0", 3)), false},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].a == rows[i].b, rows[i].equal) << "row " << i;
        EXPECT_EQ(rows[i].b == rows[i].a, rows[i].equal) << "row " << i;
    }
}

TEST(json_value, copies_are_deep)
{
    value doc = worked_document();
    const value before = doc;
    value copy = doc;
    // Edits go deep inside the copy; if it shared any payload with `doc`, the comparison with
    // `before` would fail.
    copy["d"]["e"].as_string() = "changed";
    copy["c"].as_array().push_back(value(7));
    EXPECT_EQ(doc, before);
    EXPECT_NE(copy, before);
}

TEST(json_value, moved_from_values_keep_their_kind)
{
    value s("text");
    value t(std::move(s));
    // A moved-from std::string has unspecified content, but a moved-from value promises more: it
    // keeps its kind with an empty payload, so the accessors still work on it.
    EXPECT_EQ(s.type(), kind::string);
    EXPECT_EQ(s.as_string(), "");
    EXPECT_EQ(t.as_string(), "text");

    value a = arr({1, 2});
    value b = std::move(a);
    EXPECT_EQ(a.type(), kind::array);
    EXPECT_TRUE(a.as_array().empty());

    value i(5);
    value j(std::move(i));
    // A number has no payload to hand over, so the source keeps 5.
    EXPECT_EQ(i.as_int(), 5);
}

TEST(json_value, assigning_a_part_of_a_value_to_the_value_itself)
{
    // The source lives inside the target's payload, which assignment frees.
    value doc = worked_document();
    doc = std::move(doc["d"]);
    EXPECT_EQ(doc, ov::json::make_object("e", "x"));

    value list = arr({arr({1, value("two")}), value(3)});
    list = std::move(list.as_array()[0]);
    EXPECT_EQ(list, arr({1, value("two")}));

    // Copy assignment has the same hazard as the two moves above: the part must be taken out
    // before the old payload goes.
    value copied = worked_document();
    copied = copied["c"];
    EXPECT_EQ(copied, arr({true, value()}));
}

TEST(json_value, misuse_is_a_clear_error_not_undefined_behaviour)
{
    testing::internal::CaptureStderr();
    value o = obj({});
    // Looking up a missing name throws; it does not insert a member as std::map would.
    EXPECT_THROW(o["missing"], ov::exception);
    EXPECT_THROW(value(1).as_string(), ov::exception);
    value n;
    EXPECT_THROW(n.add("a", 1), ov::exception);
    // On a null, `contains` simply answers false, while `add` throws: a null never turns into an
    // object by itself.
    EXPECT_FALSE(n.contains("a"));
    testing::internal::GetCapturedStderr();
}

// ---- writing ----

TEST(json_text, worked_examples_byte_for_byte)
{
    const value doc = worked_document();
    // A nested object starts on a line of its own, after the space that follows the colon, while
    // an array of plain values stays on one line.
    EXPECT_EQ(doc.to_json(true, 0, "%f"), "{\n"
                                          "    \"a\": 1,\n"
                                          "    \"b\": 0.500000,\n"
                                          "    \"c\": [true, null],\n"
                                          "    \"d\": \n"
                                          "    {\n"
                                          "        \"e\": \"x\"\n"
                                          "    }\n"
                                          "}");
    // Compact text drops the line breaks, but the closing brace of a nested object keeps its four
    // spaces of indentation.
    EXPECT_EQ(doc.to_json(false, 0, "%f"), "{\"a\":1,\"b\":0.500000,\"c\":[true,null],\"d\":{\"e\":\"x\"    }}");

    value a = ov::json::make_object("a", 1);
    value b = ov::json::make_object("b", false);
    // Objects inside an array open right after the bracket or comma and are not indented further.
    EXPECT_EQ(arr({a, b}).to_json(true, 0, "%f"), "[{\n    \"a\": 1\n}, {\n    \"b\": false\n}]");
}

TEST(json_text, empty_containers_and_numbers)
{
    EXPECT_EQ(obj({}).to_json(true, 0, "%f"), "{\n}");
    EXPECT_EQ(obj({}).to_json(false, 0, "%f"), "{}");
    EXPECT_EQ(arr({}).to_json(true, 0, "%f"), "[]");
    EXPECT_EQ(arr({}).to_json(false, 0, "%f"), "[]");
    EXPECT_EQ(ov::json::make_object("m", obj({})).to_json(true, 0, "%f"), "{\n    \"m\": \n    {\n    }\n}");
    EXPECT_EQ(value(0).to_json(true, 0, "%f"), "0");
    EXPECT_EQ(value(-7).to_json(true, 0, "%f"), "-7");
    // INT_MIN has no positive counterpart in int, so writing it by negating first would overflow.
    EXPECT_EQ(value(INT_MIN).to_json(true, 0, "%f"), "-2147483648");
    EXPECT_EQ(value(0.5).to_json(true, 0, "%f"), "0.500000");
    EXPECT_EQ(value(0.5).to_json(true, 0, "%.2f"), "0.50");
    // The number format reaches only a real written on its own: 0.5 with "%.2f" gives 0.50, but
    // 2.5 as a member still gets six decimals.
    EXPECT_EQ(ov::json::make_object("r", 2.5).to_json(false, 0, "%.2f"), "{\"r\":2.500000}");
    // JSON has no notation for NaN or infinity, so both become null and do not read back as reals.
    EXPECT_EQ(value(std::nan("")).to_json(true, 0, "%f"), "null");
    EXPECT_EQ(value(-INFINITY).to_json(true, 0, "%f"), "null");
    // Fixed notation spells out some 200 digits before the point, which a small fixed buffer could
    // not hold.
    const std::string huge = value(1e200).to_json(true, 0, "%f");
    EXPECT_GT(huge.size(), 200u);
    EXPECT_EQ(ov::json::parse(huge), value(1e200));
}

TEST(json_text, comma_decimal_locale_still_writes_a_point)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string the pointer refers
    // to.
    const std::string saved = previous ? previous : "C";
    bool found = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) {
            found = true;
            break;
        }
    // A failed setlocale changes nothing, so there is no locale to restore before skipping.
    if (!found)
        GTEST_SKIP() << "no comma-decimal locale installed";
    // The C number functions follow LC_NUMERIC: under a comma locale plain printf would write
    // 0,500000 and strtod would stop at the point in 0.25.
    EXPECT_EQ(value(0.5).to_json(true, 0, "%f"), "0.500000");
    EXPECT_EQ(ov::json::parse("[0.25]"), arr({0.25}));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(json_text, strings_escape_exactly_the_table)
{
    const std::string special = "\\'\"\n\r\v\b\f";
    EXPECT_EQ(value(special).to_json(true, 0, "%f"), "\"\\\\\\'\\\"\\n\\r\\v\\b\\f\"");
    // A tab, the control byte 1 and the two bytes of a UTF-8 letter are not in the table and pass
    // through unchanged.
    EXPECT_EQ(value("\t\x01\xc3\xa4").to_json(true, 0, "%f"), "\"\t\x01\xc3\xa4\"");
    EXPECT_EQ(ov::json::parse(value(special).to_json(true, 0, "%f")), value(special));

    // x, backslash, n stays three characters; a trailing backslash survives.
    EXPECT_EQ(value("x\\n").to_json(true, 0, "%f"), "\"x\\\\n\"");
    // Escapes have to be resolved in one pass from the left. Replacing the doubled backslash first
    // and looking for backslash-n afterwards would turn these characters into x and a line break.
    EXPECT_EQ(ov::json::parse("\"x\\\\n\""), value("x\\n"));
    EXPECT_EQ(ov::json::parse(value("end\\").to_json(true, 0, "%f")), value("end\\"));
    // Unknown escapes stay as written.
    EXPECT_EQ(ov::json::parse("\"a\\tb\\/c\\u0041\""), value("a\\tb\\/c\\u0041"));
}

TEST(json_text, member_names_are_not_escaped)
{
    // The quote inside the name ends it early on reading, so only names without characters that
    // need escaping survive a round trip.
    const value o = ov::json::make_object("a\"b", 1);
    EXPECT_EQ(o.to_json(false, 0, "%f"), "{\"a\"b\":1}");
    EXPECT_NE(ov::json::parse(o.to_json(true, 0, "%f")), o);
}

// ---- reading ----

TEST(json_text, reader_table)
{
    auto one = [](const char* n, value v) {
        value o = obj({});
        o.add(n, std::move(v));
        return o;
    };
    auto two = [](const char* n1, value v1, const char* n2, value v2) {
        value o = obj({});
        o.add(n1, std::move(v1), n2, std::move(v2));
        return o;
    };
    // Malformed text has a defined result as well: `expected` is what could be read, or null, and
    // no row expects an exception.
    struct row {
        std::string text;
        value expected;
    };
    // A number ends where its characters stop fitting, so 1.2.3 gives 1.2 and 12-3 gives 12, and
    // integers beyond the int range are clamped. Text that starts no value gives null. An unclosed
    // array keeps the elements read so far, while an unclosed object loses its member. A doubled
    // comma ends the reading of an object, but leaves a null as the last element of an array. Text
    // after the first complete value is ignored.
    const std::vector<row> rows = {
        {"", value()},
        {"nul", value()},
        {"null", value()},
        {"+1", value()},
        {"-", value(0)},
        {".5", value()},
        {"1.2.3", value(1.2)},
        {"12-3", value(12)},
        {"99999999999", value(INT_MAX)},
        {"-99999999999", value(INT_MIN)},
        {"[1.5e3,2]", arr({1500.0, 3, 2})},
        {"{\"a\":1.5e3,\"b\":2}", one("a", 1500.0)},
        {"{\"a\":1 \"b\":2}", two("a", 1, "b", 2)},
        {"{\"a\":1,,\"b\":2}", one("a", 1)},
        {"[1,,2]", arr({1, value()})},
        {"[x,1]", arr({value()})},
        {"{\"a\":1", obj({})},
        {"[1,2", arr({1, 2})},
        {"{\"\":1}", obj({})},
        {"{\"a\":1,\"a\":2}", two("a", 1, "a", 2)},
        {"{\"a\":tru}", one("a", value())},
        {"{\"a\":true,\"b\":fals}", two("a", true, "b", value())},
        {"{'a b': 1}", obj({})},
        {"{\"a\":1}xyz", one("a", 1)},
        {"1,2", value(1)},
        {"{ \"a\" :\r\n\t[ 1 , 2 ] }", one("a", arr({1, 2}))},
        {"\"keep  inner\tspace\"", value("keep  inner\tspace")},
        {"5.", value(5.0)},
        // A bracket or brace inside a string does not end its container.
        {"{\"k\":[\"a]b\"],\"z\":1}", two("k", arr({"a]b"}), "z", 1)},
        {"{\"n}\":{\"x\":\"}{\"},\"z\":2}", two("n}", one("x", "}{"), "z", 2)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ov::json::parse(r.text), r.expected)
            << '"' << r.text << "\" read as " << ov::json::parse(r.text).to_json(false, 0, "%f");
}

TEST(json_text, malformed_text_always_ends_inside_the_input)
{
    // Unterminated strings, bare openers and cut documents: every prefix of a real document must read.
    const std::string doc = worked_document().to_json(true, 0, "%f") + "\"tail";
    // Runs up to and including the full length, so both the empty text and the whole one with its
    // unterminated tail are read. The results are dropped, since returning at all is what counts.
    for (size_t n = 0; n <= doc.size(); ++n)
        (void)ov::json::parse(doc.substr(0, n));
    for (const char* text : {"\"", "\"abc", "{\"", "{\"a", "{\"a\":\"", "[\"", "[[[[", "{{{{", "\\", "{\"a\\\":1}"})
        (void)ov::json::parse(text);
    EXPECT_EQ(ov::json::parse("\"abc"), value("abc"));
}

// Reading recurses once per container: text nested far deeper than any document is refused whole, with a
// line on std::cerr, instead of running the stack out. The bound itself still reads.
TEST(json_text, nesting_is_bounded)
{
    auto nested = [](int depth, char open, char close, const std::string& inner) {
        return std::string(size_t(depth), open) + inner + std::string(size_t(depth), close);
    };
    const int limit = ov::json::max_depth;
    value deepest = value(1);
    // Builds the expected value from the inside out, one array per turn, to exactly the allowed
    // depth.
    for (int i = 0; i < limit; ++i)
        deepest = arr({deepest});
    EXPECT_EQ(ov::json::parse(nested(limit, '[', ']', "1")), deepest);

    const std::string objects = [] {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += "{\"a\":";
        return text + "1" + std::string(20000, '}');
    }();
    // One level too many is enough, and closing brackets do not matter: a run of bare openers is
    // refused too. The last text shows that the outer object is not kept when only its member is
    // too deep.
    for (const std::string& text : {nested(limit + 1, '[', ']', "1"), nested(100000, '[', ']', ""), objects,
                                    std::string(20000, '['), "{\"k\":" + nested(20000, '[', ']', "") + "}"}) {
        // Created anew for each text, so every refusal must print its own single line.
        vexora_test::capture_stream err(std::cerr);
        EXPECT_EQ(ov::json::parse(text), value()) << text.substr(0, 20);
        // The message spells out 256, so a change of `max_depth` has to be matched here.
        EXPECT_EQ(err.text(), "JSON text nested deeper than 256 levels: not read.\n");
    }
    // The next text reads normally.
    EXPECT_EQ(ov::json::parse("[[1]]"), arr({arr({1})}));
}

TEST(json_text, a_real_written_without_a_point_reads_back_as_an_integer)
{
    // "%.0f" writes 3.0 as "3". The reader chooses the kind from the text alone, so an integer
    // comes back, which does not equal the real 3.0.
    EXPECT_EQ(ov::json::parse(value(3.0).to_json(true, 0, "%.0f")), value(3));
}

namespace {

value random_document(std::mt19937& rng, int depth)
{
    // Below depth 3 the choices 5 and 6, the two containers, drop out, so the recursion ends after
    // at most four nested containers.
    std::uniform_int_distribution<int> pick(0, depth > 3 ? 4 : 6);
    const std::string chars = "abcXYZ 019_-.:,[]{}'\"\\\n\r\t\v\b\f\xc3\xa4";
    auto text = [&](bool name) {
        std::string s;
        // A name gets at least one character, because a member with an empty name is not read
        // back.
        const int n = std::uniform_int_distribution<int>(name ? 1 : 0, 8)(rng);
        for (int i = 0; i < n; ++i) {
            char c = chars[std::uniform_int_distribution<size_t>(0, chars.size() - 1)(rng)];
            // Names are written without escaping, so each character that would need it is replaced
            // by a harmless letter.
            if (name && (c == '"' || c == '\\' || c == '\'' || c == '\n' || c == '\r' || c == '\v' || c == '\b' ||
                         c == '\f'))
                c = 'n';
            s += c;
        }
        return s;
    };
    switch (pick(rng)) {
    case 0: return value();
    case 1: return value(std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(rng));
    case 2: return value(std::uniform_int_distribution<int>(0, 1)(rng) == 1);
    case 3: return value(text(false));
    // Every multiple of 1/64 fits in six decimals (1/64 is 0.015625), so "%f" writes the value
    // exactly and the round trip can demand equality.
    case 4: return value(std::uniform_int_distribution<int>(-1000000, 1000000)(rng) / 64.0);
    case 5: {
        value a = arr({});
        const int n = std::uniform_int_distribution<int>(0, 4)(rng);
        for (int i = 0; i < n; ++i)
            a.as_array().push_back(random_document(rng, depth + 1));
        return a;
    }
    default: {
        value o = obj({});
        const int n = std::uniform_int_distribution<int>(0, 4)(rng);
        // Both arguments draw from `rng` in an order the language leaves open, so one seed may
        // give different documents with different compilers.
        for (int i = 0; i < n; ++i)
            o.as_object().emplace_back(text(true), random_document(rng, depth + 1));
        return o;
    }
    }
}

} // namespace

TEST(json_text, written_documents_read_back_equal)
{
    // A fixed seed lets a failure be repeated with the same build.
    std::mt19937 rng(20261217);
    for (int i = 0; i < 400; ++i) {
        const value doc = random_document(rng, 0);
        EXPECT_EQ(ov::json::parse(doc.to_json(true, 0, "%f")), doc) << doc.to_json(true, 0, "%f");
        EXPECT_EQ(ov::json::parse(doc.to_json(false, 0, "%f")), doc) << doc.to_json(false, 0, "%f");
    }
}

namespace {

size_t values_in(const value& v)
{
    // Counts the value itself and then everything below it, but not member names: [1,[2]] gives 4.
    size_t count = 1;
    if (v.type() == kind::array)
        for (const value& e : v.as_array())
            count += values_in(e);
    if (v.type() == kind::object)
        for (const auto& m : v.as_object())
            count += values_in(m.second);
    return count;
}

// At every level an array P holds an array C whose end, found from C's own start, lies past P's end: the two
// searches take different quotes for the opening ones, and P's reader skips P's first quote (it steps over "x"abc"
// as a null of four characters). The text after P's end is then C's content, which P's parent reads once more if
// reading goes back to P's end: twice the work per level.
std::string read_twice_per_level(int levels)
{
    std::string text = "1";
    for (int i = 0; i < levels; ++i)
        text = "[x\"abc[\"]\"\\\"\",1,111," + text + "]";
    return "[" + text + "]";
}

} // namespace

// Each value read takes at least one character of the text. Going back would read 2^40 values from the 843 bytes
// of 40 levels (hours; this test would time out).
TEST(json_text, reading_never_goes_back_and_stays_linear_in_the_text)
{
    for (int levels : {1, 10, 40, 120}) {
        const std::string text = read_twice_per_level(levels);
        // Bounds only how much was read, not what: a null result counts as one value and would
        // pass too.
        EXPECT_LE(values_in(ov::json::parse(text)), text.size()) << levels << " levels";
    }
    // Each level adds 21 characters, so 40 levels make 840; the innermost 1 and the outer brackets
    // add three more.
    EXPECT_EQ(read_twice_per_level(40).size(), 843u);

    // A large document nested almost as deep as allowed (random documents nest up to four containers) still reads
    // back whole.
    std::mt19937 rng(32);
    value document = arr({});
    for (int i = 0; i < 3000; ++i)
        document.as_array().push_back(random_document(rng, 0));
    // Leaves room for the list itself and the four containers a random document may nest: 251 + 1
    // + 4 is exactly the limit of 256.
    for (int level = 0; level < ov::json::max_depth - 5; ++level)
        document = ov::json::make_object("level", document);
    const std::string text = document.to_json(false, 0, "%f");
    EXPECT_GT(text.size(), 200000u);
    EXPECT_EQ(ov::json::parse(text), document);
}

// Presets are plain JSON for other tools: what we write, jq and Python read to the same values, and their
// re-indented output reads back to an equal value here.
TEST(json_text, standard_parsers_agree_with_our_text)
{
    value preset = obj({});
    // The bracket and braces in the name check that characters inside a string are not taken for
    // structure.
    preset.add("name", std::string("Warm ] {look}"), "version", 2, "ratio", 0.25, "on", true, "nothing", value());
    value points = arr({});
    for (int i = 0; i < 3; ++i) {
        value p = obj({});
        // The last point, i = 2, has hue 240000, chroma -2 and disabled false, which are the
        // values the Python script asserts.
        p.add("hue", i * 120000, "chroma", -i, "disabled", i == 1);
        points.as_array().push_back(p);
    }
    preset.add("points", points, "empty", obj({}), "list", arr({}));
    const std::string text = preset.to_json(true, 0, "%f");
    const std::string dir = vexora_test::make_temp_dir("json");
    const std::string file = dir + "/preset.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before jq
    // opens the file.
    std::ofstream(file) << text;

    std::string from_jq;
    ASSERT_EQ(vexora_test::run_program({"jq", ".", file}, &from_jq), 0);
    EXPECT_EQ(ov::json::parse(from_jq), preset) << from_jq;
    ASSERT_EQ(vexora_test::run_program({"jq", "-c", ".", file}, &from_jq), 0);
    EXPECT_EQ(ov::json::parse(from_jq), preset) << from_jq;

    std::string from_python;
    // A failed assert ends Python with a non-zero status, which the check on run_program's result
    // catches. The script then prints the document in Python's own layout for reading back.
    const std::string script = "import json,sys\n"
                               "d=json.load(open(sys.argv[1]))\n"
                               "assert d['name']=='Warm ] {look}' and d['ratio']==0.25 and d['on'] is True\n"
                               "assert d['nothing'] is None and d['points'][2]=={'hue':240000,'chroma':-2,'disabled':False}\n"
                               "print(json.dumps(d, indent=2))\n";
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(), "-c", script, file}, &from_python), 0);
    EXPECT_EQ(ov::json::parse(from_python), preset) << from_python;
}
