#include "ov/exception.h"
#include "ov/split.h"
#include "ov/timer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

using vexora_test::capture_stream;

namespace {

template <typename T>
void assertion_site(T value)
{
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
        EXPECT_TRUE(text.ends_with(" in void {anonymous}::assertion_site(T) [with T = int]\n")) << text;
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
    const auto caught = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    };
    capture_stream err(std::cerr);
    EXPECT_EQ(ov::exception_text(caught([] { throw ov::exception("ERROR: bad band"); })), "ERROR: bad band");
    EXPECT_EQ(ov::exception_text(caught([] { OV_ASSERT(1 == 2); })).substr(0, 25), "assert \"1 == 2\" failed at");
    EXPECT_EQ(ov::exception_text(caught([] { throw 5; })), "unknown exception");
    EXPECT_EQ(ov::exception_text(nullptr), "");
}

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines = ov::split(text, '\n', 0);
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

const std::string number = "[0-9.e+-]+";

} // namespace

TEST(timer, disabled_timer_prints_nothing)
{
    capture_stream out(std::cout);
    {
        ov::timer t("blur", false, 100);
        t.checkpoint("init", 10);
        t.checkpoint("rows", 10);
        EXPECT_EQ(t.checkpoints().size(), 2u);
    }
    EXPECT_EQ(out.text(), "");
}

TEST(timer, unnamed_timer_prints_one_line_without_throughput)
{
    capture_stream out(std::cout);
    { ov::timer t("", true, 1u << 30); }
    const auto lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), 1u) << out.text();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("timer time: " + number))) << lines[0];
}

TEST(timer, named_timer_reports_each_checkpoint_and_the_rest)
{
    capture_stream out(std::cout);
    {
        ov::timer t("gamma");
        t.checkpoint("init", 0);
        t.checkpoint("rows", 0);
        t.checkpoint("", 0);
    }
    const auto lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), 5u) << out.text();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(number + " \t<- gamma"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("  " + number + " \t<- 0 init"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("  " + number + " \t<- 1 rows"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("  " + number + " \t<- 2"))) << lines[3];
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("  " + number + " to end"))) << lines[4];
}

TEST(timer, throughput_only_where_bytes_were_given)
{
    capture_stream out(std::cout);
    {
        ov::timer t("copy", true, uint64_t(1) << 40);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
        while (std::chrono::steady_clock::now() < until) {
        }
        t.checkpoint("no bytes", 0);
        const auto until2 = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
        while (std::chrono::steady_clock::now() < until2) {
        }
        t.checkpoint("bytes", 1 << 30);
    }
    const auto lines = lines_of(out.text());
    ASSERT_EQ(lines.size(), 4u) << out.text();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(number + " \t<- copy \t" + number + " GB/s"))) << lines[0];
    EXPECT_EQ(lines[1].find("GB/s"), std::string::npos) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("  " + number + " \t<- 1 bytes \t" + number + " GB/s")))
        << lines[2];
}

TEST(split, table)
{
    struct row {
        std::string text;
        char separator;
        int max_splits;
        std::vector<std::string> expected;
    };
    const std::vector<row> rows = {
        {"", ' ', 0, {""}},
        {"", ':', 3, {""}},
        {"one two  three", ' ', 0, {"one", "two", "", "three"}},
        {"name: a:b", ':', 1, {"name", " a:b"}},
        {"a b ", ' ', 0, {"a", "b", ""}},
        {"plain", ' ', 0, {"plain"}},
        {"a b c d", ' ', 2, {"a", "b", "c d"}},
        {"a b c", ' ', -1, {"a", "b", "c"}},
        {"  ", ' ', 0, {"", "", ""}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ov::split(r.text, r.separator, r.max_splits), r.expected) << '"' << r.text << '"';
}
