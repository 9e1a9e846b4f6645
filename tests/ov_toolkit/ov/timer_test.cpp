/*
 * Checks the text that ov::timer writes to std::cout for disabled, unnamed and named timers. Each
 * timer lives in an inner block, so its destructor has run before the captured text is read.
 * Durations differ from run to run, so lines are counted and matched by pattern, not by value.
 */
#include "ov/split.h"
#include "ov/timer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <regex>

using vexora_test::capture_stream;

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines = ov::split(text, '\n', 0);
    // Text that ends in a newline splits into a last empty piece: "a\nb\n" gives "a", "b" and "".
    // Dropping it makes the size the number of printed lines.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Also matches exponent forms such as 1.2e-05, which very short times can take.
const std::string number = "[0-9.e+-]+";

} // namespace

TEST(timer, disabled_timer_prints_nothing)
{
    capture_stream out(std::cout);
    {
        ov::timer t("blur", false, 100);
        t.checkpoint("init", 10);
        t.checkpoint("rows", 10);
        // Being disabled silences the output only; the checkpoints are still recorded.
        EXPECT_EQ(t.checkpoints().size(), 2u);
    }
    EXPECT_EQ(out.text(), "");
}

TEST(timer, unnamed_timer_prints_one_line_without_throughput)
{
    capture_stream out(std::cout);
    { ov::timer t("", true, 1u << 30); }
    // A byte count was given, yet the whole-line match leaves no room for a throughput.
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
    // One line for the total, three for the checkpoints and one for the time after the last of
    // them. A checkpoint without a name shows just its index.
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
        // Spins for at least 3 ms, so that the times the throughput is divided by are clearly
        // above zero.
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
    // The total and each checkpoint decide on their own: the first checkpoint got 0 bytes and
    // shows no throughput, although the timer itself and the next checkpoint do.
    ASSERT_EQ(lines.size(), 4u) << out.text();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(number + " \t<- copy \t" + number + " GB/s"))) << lines[0];
    EXPECT_EQ(lines[1].find("GB/s"), std::string::npos) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("  " + number + " \t<- 1 bytes \t" + number + " GB/s")))
        << lines[2];
}
