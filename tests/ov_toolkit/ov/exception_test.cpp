/*
 * Pins down how failures are raised and turned into text. A failed assertion throws a plain
 * std::string and prints nothing, whereas ov::exception writes its message to std::cerr as soon as
 * it is constructed. exception_text takes a std::exception_ptr and gives one string for either
 * kind, with a fixed text for a thrown int.
 */
#include "ov/exception.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

using vexora_test::capture_stream;

namespace {

template <typename T>
void assertion_site(T value)
{
    // The macro quotes the condition as it is spelled here, so adding spaces around the operators
    // would break the text expected below.
    OV_ASSERT(value==1||value==4);
}

} // namespace

TEST(check_assertion, true_condition_neither_throws_nor_prints)
{
    capture_stream out(std::cout), err(std::cerr);
    EXPECT_NO_THROW(ov::check_assertion(true, "f", 1, "fn", "x"));
    EXPECT_EQ(out.text() + err.text(), "");
}

TEST(check_assertion, false_condition_throws_the_text_as_std_string)
{
    capture_stream out(std::cout), err(std::cerr);
    try {
        ov::check_assertion(false, "../../ov_toolkit/ov/image_simple", 1021,
                            "ov::pixel_argb& ov::image_freeimage::get(int, int) const", "bpp_==4");
        FAIL() << "no throw";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "assert \"bpp_==4\" failed at ../../ov_toolkit/ov/image_simple:1021 in "
                        "ov::pixel_argb& ov::image_freeimage::get(int, int) const\n");
    }
    EXPECT_EQ(out.text() + err.text(), "");
}

TEST(check_assertion, macro_passes_expression_and_pretty_function)
{
    try {
        assertion_site(3);
        FAIL() << "no throw";
    } catch (const std::string& text) {
        EXPECT_TRUE(text.starts_with("assert \"value==1||value==4\" failed at ")) << text;
        EXPECT_TRUE(
            text.ends_with(std::string(" in ") +
                           vexora_test::pretty_function("void {anonymous}::assertion_site(T) [with T = int]",
                                                        "void (anonymous namespace)::assertion_site(T) [T = int]") +
                           "\n"))
            << text;
        // Only the file name and some digits are matched, so the test does not depend on the
        // build's path or on where the assertion stands.
        EXPECT_TRUE(std::regex_search(text, std::regex("exception_test\\.cpp:[0-9]+ in "))) << text;
    }
    EXPECT_NO_THROW(assertion_site(4));
}

TEST(exception, constructor_writes_the_message_even_when_never_thrown)
{
    capture_stream err(std::cerr);
    ov::exception e("ERROR: no such layout");
    EXPECT_EQ(err.text(), "ERROR: no such layout\n");
    EXPECT_STREQ(e.what(), "ERROR: no such layout");
    const std::exception& base = e;
    EXPECT_STREQ(base.what(), "ERROR: no such layout");
}

TEST(throw_bad_alloc, throws_std_bad_alloc)
{
    EXPECT_THROW(ov::throw_bad_alloc(), std::bad_alloc);
}

TEST(exception_text, each_kind_of_thrown_value)
{
    // Turns whatever is thrown into an exception_ptr, which keeps the object alive after the
    // handler ends; it is null if nothing was thrown.
    const auto caught = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    };
    // Keeps the message that ov::exception prints on construction out of the test's output.
    capture_stream err(std::cerr);
    EXPECT_EQ(ov::exception_text(caught([] { throw ov::exception("ERROR: bad band"); })), "ERROR: bad band");
    EXPECT_EQ(ov::exception_text(caught([] { OV_ASSERT(1 == 2); })).substr(0, 25), "assert \"1 == 2\" failed at");
    EXPECT_EQ(ov::exception_text(caught([] { throw 5; })), "unknown exception");
    EXPECT_EQ(ov::exception_text(nullptr), "");
}
