/*
 * Exercises the continuous, integral, boolean and colour parameters through the fixed-size record
 * they exchange: its bytes, clamping, default and change tracking, normalised values and text in
 * both directions. Tests of pure value logic build a parameter with no owner, while tests of
 * notifications use an attached component and compare what its host and view have recorded. A set
 * passes through a validity check and a clamp, then a message to the host, then a view change if
 * the value really moved. The locale test alters process-wide state and restores it on exit, and
 * the last test needs a Python interpreter for its expected texts.
 */
#include "framework/parameter.h"

#include "plugin-framework/framework/framework_fakes.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace {

using ov1_test::attached;

std::string hex_bytes(const parameter_value& record)
{
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    std::string text;
    for (size_t i = 0; i < sizeof record; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
        if (i == 3 || i == 19 || i == 35 || i == 39)
            text += ' ';
    }
    return text;
}

// Nothing is clamped or checked here, so a test can build a record whose value lies outside its
// own range, or whose minimum exceeds its maximum.
parameter_value continuous_record(float value, float minimum, float maximum, float default_value = 0)
{
    parameter_value record{};
    record.kind = parameter_kind::continuous;
    record.value.continuous = value;
    record.default_value.continuous = default_value;
    record.minimum.continuous = minimum;
    record.maximum.continuous = maximum;
    return record;
}

// A parameter without owner or host, for what needs neither.
template <typename T, typename... Args>
std::shared_ptr<T> lone(Args... args)
{
    // The empty weak pointer means there is no component to notify. The arguments after the name
    // are minimum, maximum and default for the ranged kinds, and just the default for booleans and
    // colours.
    return std::make_shared<T>(std::weak_ptr<ov1::icomponent_v1>(), "lone", args...);
}

TEST(parameter, records_have_the_stored_byte_layout)
{
    // The default of 300 exceeds the maximum of 256, so value and default hold different bytes and
    // swapping the two fields would show.
    auto amount = lone<ov1::cparameter_continuous_v1>(1.0f, 256.0f, 300.0f);
    EXPECT_EQ(hex_bytes(amount->get_value()), "00000000 00008043000000000000000000000000 00009643000000000000000000000000 "
                                              "0000803f 00008043");
    // The minimum of -2 is stored in two's complement, hence feffffff. Integers take the first
    // four bytes of the 16-byte value and leave the rest zero.
    auto steps = lone<ov1::cparameter_integral_v1>(-2, 3, 1);
    EXPECT_EQ(hex_bytes(steps->get_value()), "01000000 01000000000000000000000000000000 01000000000000000000000000000000 "
                                             "feffffff 03000000");
    auto on = lone<ov1::cparameter_boolean_v1>(true);
    EXPECT_EQ(hex_bytes(on->get_value()), "02000000 01000000000000000000000000000000 01000000000000000000000000000000 "
                                          "00000000 00000000");
    // A colour fills all 16 bytes of value and default with four floats, alpha first. Like the
    // boolean, it has no range, so minimum and maximum stay zero.
    auto tint = lone<ov1::cparameter_color_v1>(ov1::color4f{1.0f, 0.0f, 0.5f, 0.25f});
    EXPECT_EQ(hex_bytes(tint->get_value()), "03000000 0000803f000000000000003f0000803e 0000803f000000000000003f0000803e "
                                            "00000000 00000000");
    // The empty record's kind has all bits set, so it matches none of the kinds 0 to 3.
    EXPECT_EQ(hex_bytes(empty_parameter_value()), "ffffffff 00000000000000000000000000000000 "
                                                  "00000000000000000000000000000000 00000000 00000000");
}

TEST(parameter, construction_clamps_the_value_but_keeps_the_default)
{
    auto amount = lone<ov1::cparameter_continuous_v1>(1.0f, 256.0f, 300.0f);
    EXPECT_EQ(amount->get(), 256.0f);
    EXPECT_EQ(amount->get_value().default_value.continuous, 300.0f);
    // The two questions differ: is_default reads a mark that holds from construction or reset
    // until a set, while equals_default compares the values, here 256 against 300.
    EXPECT_TRUE(amount->is_default());
    EXPECT_FALSE(amount->equals_default());
    EXPECT_FALSE(amount->has_changed());
    EXPECT_EQ(amount->get_id(), hash_id("lone"));
    EXPECT_EQ(amount->get_name(), "lone");
    // A minimum above the maximum: first up to the minimum, then down to the maximum.
    EXPECT_EQ(lone<ov1::cparameter_integral_v1>(5, 2, 0)->get(), 2);
    // A default of 9 is already above the minimum of 5, so only the second step acts and lowers it
    // to 2.
    EXPECT_EQ(lone<ov1::cparameter_integral_v1>(5, 2, 9)->get(), 2);
}

TEST(parameter, accepted_records_post_to_the_host_and_real_changes_reach_the_view)
{
    attached a;
    auto& amount = a.component->amount();
    const uint32_t id = hash_id("Amount");
    using message = std::pair<message_type, uint32_t>;

    amount.set(50.0f, true); // unchanged: posted, not shown
    // The flag given to set picks the message type: true posts value_changed_by_host, false posts
    // value_changed_in_plugin. The view receives the same flag.
    EXPECT_EQ(a.host->received(), (std::vector<message>{{message_type::value_changed_by_host, id}}));
    EXPECT_TRUE(a.component->the_view().changes.empty());
    EXPECT_FALSE(amount.has_changed());

    amount.set(20.0f, false);
    EXPECT_EQ(a.host->received().back(), message(message_type::value_changed_in_plugin, id));
    EXPECT_EQ(a.component->the_view().changes, (std::vector<std::pair<std::string, bool>>{{"Amount", false}}));
    EXPECT_TRUE(amount.has_changed());
    EXPECT_EQ(amount.get_previous_value().value.continuous, 50.0f);

    amount.set(1000.0f, true); // out of range: clamped, then taken
    EXPECT_EQ(amount.get(), 100.0f);
    EXPECT_EQ(a.component->the_view().changes.back(), std::make_pair(std::string("Amount"), true));

    // Ignored silently: another kind, values outside their own range once clamped, NaN, a disabled parameter.
    const size_t messages = a.host->messages.size();
    const size_t changes = a.component->the_view().changes.size();
    parameter_value wrong_kind = amount.get_value();
    wrong_kind.kind = parameter_kind::integral;
    amount.set_value(wrong_kind, false);
    // 7 is first raised to the minimum of 10, then lowered to the maximum of 5. As 5 is below the
    // minimum, the record fails its own range and is refused.
    amount.set_value(continuous_record(7.0f, 10.0f, 5.0f), false);
    amount.set(std::nanf(""), false);
    parameter_value bad_colour = a.component->tint().get_value();
    // Colour components are not clamped as numbers are: anything outside 0 to 1 makes the whole
    // record invalid.
    bad_colour.value.color.g = 1.5f;
    a.component->tint().set_value(bad_colour, false);
    // NaN compares false with both bounds, so the check has to demand that a component is inside
    // the range, not merely that it isn't outside.
    bad_colour.value.color.g = std::nanf("");
    a.component->tint().set_value(bad_colour, false);
    EXPECT_EQ(a.host->messages.size(), messages);
    EXPECT_EQ(amount.get(), 100.0f);

    amount.set_enabled(false);
    // The second call changes nothing and must stay silent, which is why the count below grows by
    // one and not two.
    amount.set_enabled(false);
    EXPECT_EQ(a.host->received().back(), message(message_type::enabled_changed, id));
    EXPECT_EQ(a.host->messages.size(), messages + 1);
    amount.set(10.0f, false);
    amount.reset();
    EXPECT_EQ(amount.get(), 100.0f);
    EXPECT_EQ(a.host->messages.size(), messages + 1);
    EXPECT_EQ(a.component->the_view().changes.size(), changes);
    EXPECT_TRUE(amount.is_default()) << "reset marks the default even when the record was refused";
    // Enabling again posts just its own message. The values refused while the parameter was
    // disabled are not applied afterwards.
    amount.set_enabled(true);
    EXPECT_EQ(a.host->messages.size(), messages + 2);
}

TEST(parameter, is_default_and_equals_default_differ_until_reset)
{
    attached a;
    auto& steps = a.component->steps();
    // Moving to 3 and back to 1 restores the default value, but the sets have cleared the mark, so
    // the two questions now disagree.
    steps.set(3, false);
    steps.set(1, false);
    EXPECT_FALSE(steps.is_default());
    EXPECT_TRUE(steps.equals_default());
    // The value has to leave the default first, or the reset would be no real change. The messages
    // are then cleared so that the one posted by the reset stands alone.
    steps.set(2, false);
    a.host->messages.clear();
    steps.reset();
    EXPECT_TRUE(steps.is_default());
    EXPECT_TRUE(steps.equals_default());
    EXPECT_EQ(steps.get(), 1);
    EXPECT_EQ(a.host->received(), (std::vector<std::pair<message_type, uint32_t>>{
                                      {message_type::value_changed_in_plugin, hash_id("Steps")}}));

    // Colours compare all four components, booleans byte 0.
    auto& tint = a.component->tint();
    tint.set({1.0f, 0.5f, 0.5f, 0.75f}, false);
    EXPECT_FALSE(tint.equals_default());
    auto& enabled = a.component->enabled();
    // A boolean occupies a single byte of the 16-byte value, so the other bytes must take no part
    // in comparisons with the default or the previous value.
    parameter_value odd = enabled.get_value();
    odd.value.bytes[1] = 9; // not byte 0: no difference
    enabled.set_value(odd, false);
    EXPECT_TRUE(enabled.equals_default());
    EXPECT_FALSE(enabled.has_changed());
}

TEST(parameter, a_record_with_a_wider_range_becomes_the_range)
{
    attached a;
    auto& amount = a.component->amount();
    // The record is judged by the range it carries, -1000 to 1000, and not by the current one,
    // whose maximum of 100 would have cut 500 down.
    amount.set_value(continuous_record(500.0f, -1000.0f, 1000.0f, 50.0f), true);
    EXPECT_EQ(amount.get(), 500.0f);
    // A plain set uses the stored range, so -900 survives only because the previous record
    // replaced that range.
    amount.set(-900.0f, false);
    EXPECT_EQ(amount.get(), -900.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite bounds are legal and are kept as they are. Only the value itself has to be an
    // ordinary number within them.
    amount.set_value(continuous_record(1e30f, -inf, inf, 50.0f), true);
    EXPECT_EQ(amount.get(), 1e30f);
    EXPECT_EQ(amount.get_value().maximum.continuous, inf);
}

TEST(parameter, normalised_values_use_the_current_range)
{
    struct integral_case {
        int minimum, maximum;
        float x;
        int expected;
    };
    // The result is minimum + x * (maximum - minimum), cut towards zero after the addition: -3 +
    // 0.4 * 6 = -0.6 becomes 0, where rounding down would give -1, and 1..2 at 0.5 gives 1.5,
    // hence 1. Huge inputs such as 1e30 must be limited before the conversion, since converting an
    // out-of-range float to an integer is undefined. The last row spans 4294967295, which
    // overflows a 32-bit signed subtraction.
    const integral_case table[] = {
        {1, 3, 0.5f, 2}, {1, 2, 0.5f, 1}, {1, 3, 0.0f, 1}, {1, 3, 1.0f, 3}, {-3, 3, 0.5f, 0}, {-3, 3, 0.4f, 0},
        {1, 3, 1e30f, 3}, {1, 3, -1e30f, 1}, {-2147483647 - 1, 2147483647, 1.0f, 2147483647},
    };
    for (const integral_case& c : table) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " at " + std::to_string(c.x));
        auto p = lone<ov1::cparameter_integral_v1>(c.minimum, c.maximum, c.minimum);
        p->set_normalized(c.x, false);
        EXPECT_EQ(p->get(), c.expected);
    }
    // The way back needs the same care: maximum minus minimum does not fit in an int here.
    auto wide = lone<ov1::cparameter_integral_v1>(-2147483647 - 1, 2147483647, 2147483647);
    EXPECT_EQ(wide->get_normalized(), 1.0f);
    auto steps = lone<ov1::cparameter_integral_v1>(1, 3, 2);
    // NaN is ignored, so the value stays 2 and reads back as (2 - 1) / (3 - 1) = 0.5.
    steps->set_normalized(std::nanf(""), false);
    EXPECT_EQ(steps->get(), 2);
    EXPECT_EQ(steps->get_normalized(), 0.5f);
    // Equal bounds would mean dividing by zero, so an empty range answers 0.
    EXPECT_EQ(lone<ov1::cparameter_integral_v1>(4, 4, 4)->get_normalized(), 0.0f);

    // With a span of 200, 50 lies at (50 + 100) / 200 = 0.75, and 0.25 leads to -100 + 50 = -50.
    auto amount = lone<ov1::cparameter_continuous_v1>(-100.0f, 100.0f, 50.0f);
    EXPECT_EQ(amount->get_normalized(), 0.75f);
    amount->set_normalized(0.25f, false);
    EXPECT_EQ(amount->get(), -50.0f);
    EXPECT_EQ(lone<ov1::cparameter_continuous_v1>(2.0f, 2.0f, 2.0f)->get_normalized(), 0.0f);

    auto on = lone<ov1::cparameter_boolean_v1>(false);
    EXPECT_EQ(on->get_normalized(), 0.0f);
    // Exactly 0.5 still counts as false; the value has to be above it.
    on->set_normalized(0.5f, false);
    EXPECT_FALSE(on->get());
    on->set_normalized(0.51f, false);
    EXPECT_TRUE(on->get());
    EXPECT_EQ(on->get_normalized(), 1.0f);
}

TEST(parameter, values_become_text)
{
    auto amount = lone<ov1::cparameter_continuous_v1>(-1000.0f, 1000.0f, 0.0f);
    auto steps = lone<ov1::cparameter_integral_v1>(-5, 5, -4);
    auto on = lone<ov1::cparameter_boolean_v1>(true);
    auto tint = lone<ov1::cparameter_color_v1>(ov1::color4f{1.0f, 0.0f, 0.5f, 1.0f});
    std::string text;
    // The text comes from the record passed in, not from the parameter, whose own value is still
    // 0. The last argument is the precision, counted in significant digits.
    EXPECT_TRUE(amount->value_to_text(continuous_record(12.5f, -1000.0f, 1000.0f), text, 3));
    EXPECT_EQ(text, "12.5");
    EXPECT_TRUE(steps->value_to_text(steps->get_value(), text, 3));
    EXPECT_EQ(text, "-4");
    EXPECT_TRUE(on->value_to_text(on->get_value(), text, 3));
    EXPECT_EQ(text, "true");
    on->set(false, false);
    EXPECT_TRUE(on->value_to_text(on->get_value(), text, 3));
    EXPECT_EQ(text, "false");
    // The digits run alpha, red, green, blue. Each component is multiplied by 255 and cut, not
    // rounded: 0.5 gives 127.5 and so 7f.
    EXPECT_TRUE(tint->value_to_text(tint->get_value(), text, 3));
    EXPECT_EQ(text, "#ff007fff");
    parameter_value small = tint->get_value();
    // Cutting shows at both ends: 0.003 * 255 = 0.765 becomes 00 and 0.999 * 255 = 254.745 becomes
    // fe.
    small.value.color = {0.0f, 0.003f, 0.999f, 1.0f / 255.0f}; // 1/255 × 255 is a hair above 1
    EXPECT_TRUE(tint->value_to_text(small, text, 3));
    EXPECT_EQ(text, "#0000fe01");

    // Invalid records are refused and leave the text alone.
    text = "kept";
    EXPECT_FALSE(amount->value_to_text(continuous_record(2000.0f, -1000.0f, 1000.0f), text, 3));
    EXPECT_FALSE(amount->value_to_text(steps->get_value(), text, 3));
    small.value.color.a = 2.0f;
    EXPECT_FALSE(tint->value_to_text(small, text, 3));
    EXPECT_EQ(text, "kept");
}

TEST(parameter, text_becomes_values)
{
    auto amount = lone<ov1::cparameter_continuous_v1>(-100.0f, 100.0f, 0.0f);
    auto steps = lone<ov1::cparameter_integral_v1>(-2147483647 - 1, 2147483647, 0);
    auto small_steps = lone<ov1::cparameter_integral_v1>(1, 3, 1);
    auto on = lone<ov1::cparameter_boolean_v1>(false);
    auto tint = lone<ov1::cparameter_color_v1>(ov1::color4f{});

    struct reading {
        std::shared_ptr<ov1::cparameter_v1> parameter;
        std::string text;
        bool ok;
        double expected; // continuous, integral or boolean value
    };
    // A number is read from the longest valid start of the text, after leading spaces. One that
    // fits the type but not the range is clamped, as 250 to 100 or 12 to 3, while one the type
    // cannot hold is refused, as 1e50 for a float or 2147483648 for a 32-bit integer. Booleans
    // accept just the lower-case words, with leading spaces allowed.
    const reading table[] = {
        {amount, "12.5", true, 12.5},      {amount, "  -7e1", true, -70},     {amount, "250", true, 100},
        {amount, "3.5abc", true, 3.5},     {amount, "", false, 0},            {amount, "abc", false, 0},
        {amount, "1e50", false, 0},        {amount, "nan", false, 0},         {steps, "12abc", true, 12},
        {steps, "-2147483648", true, -2147483648.0},                          {steps, "2147483648", false, 0},
        {steps, "99999999999", false, 0},  {steps, "letters", false, 0},      {steps, "", false, 0},
        {small_steps, "12", true, 3},      {small_steps, "-1", true, 1},      {on, "true", true, 1},
        {on, " false", true, 0},           {on, "1", false, 0},               {on, "True", false, 0},
    };
    for (const reading& r : table) {
        SCOPED_TRACE(r.text);
        // The record supplies the kind and range for the conversion, so each row starts from a
        // fresh, valid one.
        parameter_value record = r.parameter->get_value();
        ASSERT_EQ(r.parameter->text_to_value(r.text, record), r.ok);
        if (!r.ok)
            continue;
        // Only the union member that belongs to the kind may be read. The table has no colours, so
        // the default branch is the boolean one.
        switch (record.kind) {
        case parameter_kind::continuous:
            EXPECT_EQ(record.value.continuous, static_cast<float>(r.expected));
            break;
        case parameter_kind::integral:
            EXPECT_EQ(record.value.integral, static_cast<int32_t>(r.expected));
            break;
        default:
            EXPECT_EQ(record.value.boolean, static_cast<uint8_t>(r.expected));
        }
    }

    struct colour_reading {
        std::string text;
        bool ok;
        ov1::color4f expected;
    };
    // The digits form one hexadecimal number, so six of them leave the top byte, alpha, at zero:
    // #ffffff is fully transparent white. The # is optional and spaces are skipped, but more than
    // eight digits or none at all are refused.
    const colour_reading colours[] = {
        {"#FF007FFF", true, {1.0f, 0.0f, 127.0f / 255.0f, 1.0f}},
        {"ff 00 7f ff", true, {1.0f, 0.0f, 127.0f / 255.0f, 1.0f}},
        {"#ffffff", true, {0.0f, 1.0f, 1.0f, 1.0f}},
        {"#123456789", false, {}},
        {"", false, {}},
        {"#xyz", false, {}},
    };
    for (const colour_reading& c : colours) {
        SCOPED_TRACE(c.text);
        parameter_value record = tint->get_value();
        ASSERT_EQ(tint->text_to_value(c.text, record), c.ok);
        if (c.ok) {
            // The trip through text loses precision: 0.5 is written as 7f, and 7f reads back as
            // 127 / 255, slightly less than 0.5.
            EXPECT_EQ(record.value.color.a, c.expected.a);
            EXPECT_EQ(record.value.color.r, c.expected.r);
            EXPECT_EQ(record.value.color.g, c.expected.g);
            EXPECT_EQ(record.value.color.b, c.expected.b);
        }
    }

    // The record must already be a valid one of the parameter.
    parameter_value foreign = steps->get_value();
    EXPECT_FALSE(amount->text_to_value("5", foreign));
    // The old value of 500 is outside the record's range, so the call fails even though the text
    // would have replaced it with a valid 5.
    parameter_value outside = continuous_record(500.0f, -100.0f, 100.0f);
    EXPECT_FALSE(amount->text_to_value("5", outside));
}

// Restores the global C and C++ locales after a test changed them.
class locale_scope {
public:
    // Passing a null pointer only queries the C locale. The returned text may be overwritten by
    // the next setlocale call, so it is copied into a string.
    locale_scope() : cxx(std::locale()), c(std::setlocale(LC_ALL, nullptr)) {}
    ~locale_scope()
    {
        // Setting a named C++ global locale also sets the C locale, so the C one has to be
        // restored second or this call could overwrite it.
        std::locale::global(cxx);
        std::setlocale(LC_ALL, c.c_str());
    }

private:
    std::locale cxx;
    std::string c;
};

TEST(parameter, texts_ignore_a_comma_decimal_locale_set_by_the_host)
{
    // Has to exist before the first locale change. Its destructor then also runs when the test
    // leaves early through a skip or a failed assertion.
    locale_scope restore;
    try {
        // The constructor throws when the system does not know the name, before the global locale
        // is touched.
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (tools/install-deps.sh makes it)";
    }
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // A stream picks up the global locale when it is constructed, so the probe has to be made
    // after the change.
    std::ostringstream probe;
    probe << 1234.5;
    ASSERT_EQ(probe.str(), "1.234,5") << "the host's locale is really in force";

    auto amount = lone<ov1::cparameter_continuous_v1>(-1e6f, 1e6f, 0.0f);
    auto steps = lone<ov1::cparameter_integral_v1>(-1000000, 1000000, 0);
    std::string text;
    // Formatting that followed the locale would give the probe's grouped form with a decimal
    // comma.
    EXPECT_TRUE(amount->value_to_text(continuous_record(1234.5f, -1e6f, 1e6f), text, 6));
    EXPECT_EQ(text, "1234.5");
    steps->set(123456, false);
    EXPECT_TRUE(steps->value_to_text(steps->get_value(), text, 6));
    EXPECT_EQ(text, "123456");
    parameter_value record = amount->get_value();
    EXPECT_TRUE(amount->text_to_value("1234.5", record));
    EXPECT_EQ(record.value.continuous, 1234.5f);
    EXPECT_TRUE(amount->text_to_value("2,5", record));
    EXPECT_EQ(record.value.continuous, 2.0f) << "a comma ends the number";
}

TEST(parameter, continuous_texts_match_printf_g)
{
    // Covers signed zero, a subnormal, the largest floats, both sides of the switch to exponent
    // form, and values whose rounding gains a digit: 999.5 at precision 3 becomes 1e+03.
    const float values[] = {0.0f,     -0.0f,     0.5f,        1.0f / 3.0f, 100.0f,  -73.25f,  1e-5f,     0.0001f,
                            123456.789f, 1e7f,   9999999.0f,  0.1f,        -2e-38f, 1e-40f,   FLT_MAX,   -FLT_MAX,
                            999.5f,   99.95f,    1.5e15f,     7.0f};
    // With %g, precision 0 counts as 1. Nine digits are enough to identify any float, and 17 go on
    // into the digits of its exact value.
    const int precisions[] = {0, 1, 2, 3, 4, 6, 7, 9, 12, 17};
    std::string script = "import sys\nfor line in sys.stdin:\n    p, v = line.split()\n"
                         "    print('%.*g' % (int(p), float.fromhex(v)))\n";
    // Values travel as hexadecimal floats, so no decimal rounding happens on the way to the
    // interpreter. The precisions are integers and are not affected by hexfloat.
    std::ostringstream input;
    for (float v : values)
        for (int p : precisions)
            input << p << ' ' << std::hexfloat << static_cast<double>(v) << '\n';
    std::string output;
    // One process answers all 200 combinations, one line for each, instead of being started anew
    // every time.
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(), "-c", script}, &output, input.str()), 0);
    std::istringstream expected(output);

    auto amount = lone<ov1::cparameter_continuous_v1>(-FLT_MAX, FLT_MAX, 0.0f);
    // Answers are matched by position alone, so these loops have to nest in the same order as
    // those that wrote the input.
    for (float v : values) {
        for (int p : precisions) {
            std::string want;
            std::getline(expected, want);
            std::string text;
            // The record's range spans all finite floats, so the extreme values count as valid.
            ASSERT_TRUE(amount->value_to_text(continuous_record(v, -FLT_MAX, FLT_MAX), text, p));
            EXPECT_EQ(text, want) << std::hexfloat << v << " at precision " << p;
        }
    }
}

} // namespace
