/*
 * Checks that a live console_capture gathers what is written to std::cout and std::cerr, and that
 * take() hands over the text gathered so far. One test drains it while eight threads write, then
 * parses the joined text back. The other nests two captures and expects the outer one to hold the
 * text written during and after the inner one's life.
 */
#include "console_capture.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Eight writers on both streams while the reader keeps taking: every line arrives once and whole.
TEST(console_capture, concurrent_writers_lose_and_tear_nothing)
{
    constexpr int threads = 8, lines = 10000;
    std::string all;
    {
        console_capture capture;
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([t] {
                // Each line is built first and written by a single insertion, so a line found in
                // pieces was split in the capture.
                std::ostream& out = t % 2 ? std::cerr : std::cout;
                for (int i = 0; i < lines; ++i)
                    out << ("w" + std::to_string(t) + " line " + std::to_string(i) + " end\n");
            });
        // Take while they write, as the log window's timer does.
        while (all.size() < size_t(threads) * lines * 10)
            all += capture.take();
        for (auto& w : writers)
            w.join();
        // The loop above stops at 800,000 characters. The shortest line has 14, so the writers
        // always pass that mark, and the rest is fetched here once they have ended.
        all += capture.take();
        EXPECT_TRUE(capture.empty());
    }
    std::vector<int> next(threads, 0);
    std::istringstream in(all);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        int t = -1, i = -1;
        // Room for the three characters of %3s and the terminator.
        char end[4] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "w%d line %d %3s", &t, &i, end), 3) << line;
        ASSERT_EQ(std::string(end), "end") << line;
        ASSERT_TRUE(t >= 0 && t < threads);
        EXPECT_EQ(i, next[size_t(t)]++) << "each writer's lines in order";
        ++count;
    }
    EXPECT_EQ(count, threads * lines);
}

TEST(console_capture, streams_get_their_buffers_back)
{
    std::streambuf* before_out = std::cout.rdbuf();
    std::streambuf* before_err = std::cerr.rdbuf();
    {
        console_capture outer;
        {
            console_capture inner;
            std::cout << "a";
        }
        std::cerr << "b";
        std::cout << 12 << '\n';
        EXPECT_EQ(outer.take(), "ab12\n") << "both streams, in the order written, while any capture lives";
    }
    EXPECT_EQ(std::cout.rdbuf(), before_out);
    EXPECT_EQ(std::cerr.rdbuf(), before_err);
}

} // namespace
