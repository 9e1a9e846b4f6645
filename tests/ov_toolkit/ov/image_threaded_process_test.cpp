#include "ov/image_threaded_process.h"

#include "ov_toolkit/ov/stripe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using vexora_test::stripe_count_scope;
using namespace std::chrono_literals;

namespace {

using grey = ov::image_unified<ov::image_simple<1>>;
using argb = ov::image_unified<ov::image_simple<4>>;
using crossbreed = ov::image_unified<ov::image_crossbreed>;

// The bands a rectangle-form call handed to its callback, in no particular order.
template <typename Impl>
std::vector<QRect> bands_of(ov::image_unified<Impl>& image, const QRect& rect, bool by_columns)
{
    std::mutex mutex;
    std::vector<QRect> bands;
    ov::image_threaded_process<Impl>(image, rect, [&](ov::image_unified<Impl>&, const QRect& band) {
        std::lock_guard lock(mutex);
        bands.push_back(band);
    }, by_columns);
    return bands;
}

// How often each row (or column) of the rectangle lies in one of the bands; every band must also span the
// rectangle in the other direction.
std::vector<int> coverage(const std::vector<QRect>& bands, const QRect& rect, bool by_columns)
{
    const int first = by_columns ? rect.left() : rect.top();
    std::vector<int> hits(size_t(by_columns ? rect.width() : rect.height()), 0);
    for (const QRect& band : bands) {
        EXPECT_FALSE(band.isEmpty());
        if (by_columns) {
            EXPECT_EQ(band.top(), rect.top());
            EXPECT_EQ(band.bottom(), rect.bottom());
        } else {
            EXPECT_EQ(band.left(), rect.left());
            EXPECT_EQ(band.right(), rect.right());
        }
        const int from = by_columns ? band.left() : band.top();
        const int to = by_columns ? band.right() : band.bottom();
        for (int i = from; i <= to; ++i)
            ++hits.at(size_t(i - first));
    }
    return hits;
}

} // namespace

TEST(image_threaded_process, band_splitting)
{
    struct split_case {
        QRect rect;
        int n;
        bool by_columns;
        std::vector<std::pair<int, int>> expected; // first and last row (or column) of each band
    };
    const split_case cases[] = {
        {QRect(0, 0, 4, 10), 1, false, {{0, 9}}},
        {QRect(0, 0, 4, 10), 3, false, {{0, 2}, {3, 5}, {6, 9}}},
        {QRect(0, 5, 4, 9), 2, false, {{5, 8}, {9, 13}}},
        // Fewer rows than bands: the first bands are empty, the last takes everything.
        {QRect(0, 0, 4, 2), 4, false, {{0, -1}, {0, -1}, {0, -1}, {0, 1}}},
        // By columns from a left edge that is not 0.
        {QRect(7, 1, 10, 3), 3, true, {{7, 9}, {10, 12}, {13, 16}}},
        {QRect(3, 0, 1, 1), 2, true, {{3, 2}, {3, 3}}},
    };
    for (const split_case& c : cases) {
        ASSERT_EQ(c.expected.size(), size_t(c.n));
        for (int k = 0; k < c.n; ++k) {
            const QRect band = ov::stripe_rect(c.rect, c.n, k, c.by_columns);
            const auto [first, last] = c.expected[size_t(k)];
            SCOPED_TRACE(testing::Message() << "band " << k << " of " << c.n);
            if (c.by_columns) {
                EXPECT_EQ(band.left(), first);
                EXPECT_EQ(band.right(), last);
                EXPECT_EQ(band.top(), c.rect.top());
                EXPECT_EQ(band.bottom(), c.rect.bottom());
            } else {
                EXPECT_EQ(band.top(), first);
                EXPECT_EQ(band.bottom(), last);
                EXPECT_EQ(band.left(), c.rect.left());
                EXPECT_EQ(band.right(), c.rect.right());
            }
            EXPECT_EQ(band.isEmpty(), last < first);
        }
    }
    EXPECT_EQ(ov::stripe_rows(10, 3, 0), std::make_pair(0, 3));
    EXPECT_EQ(ov::stripe_rows(10, 3, 2), std::make_pair(6, 10));
    EXPECT_EQ(ov::stripe_rows(2, 4, 1), std::make_pair(0, 0));
    EXPECT_EQ(ov::stripe_rows(2, 4, 3), std::make_pair(0, 2));
}

TEST(image_threaded_process, stripe_count_follows_the_setting_and_is_never_below_one)
{
    const int hardware = std::max(1, int(std::thread::hardware_concurrency()));
    EXPECT_EQ(ov::stripe_count(), hardware);
    for (auto [stored, expected] : {std::pair{5, 5}, {1, 1}, {0, 1}, {-4, 1}}) {
        stripe_count_scope scope(stored);
        EXPECT_EQ(ov::stripe_count(), expected) << stored;
    }
    // A count of 0 or less runs one band in both forms instead of dividing by zero.
    stripe_count_scope scope(0);
    grey image(3, 5, true);
    EXPECT_EQ(bands_of(image, image.rect(), false), std::vector<QRect>{image.rect()});
    std::atomic<int> calls{0};
    ov::image_threaded_process<ov::image_simple<1>>(image, [&](grey&, auto begin, auto end, uint32_t offset) {
        ++calls;
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(end.pixel - begin.pixel, 15);
    });
    EXPECT_EQ(calls, 1);
}

TEST(image_threaded_process, rectangle_form_covers_every_row_or_column_once)
{
    for (int n : {1, 2, 3, 7, 64}) {
        stripe_count_scope scope(n);
        for (int extent : {1, 9, 10, 4097, 5}) {
            for (bool by_columns : {false, true}) {
                SCOPED_TRACE(testing::Message() << n << " stripes, extent " << extent << (by_columns ? " columns" : " rows"));
                grey image(by_columns ? extent + 3 : 2, by_columns ? 2 : extent + 3, false);
                // A rectangle inside the image whose edges are not 0.
                const QRect rect = by_columns ? QRect(3, 1, extent, 1) : QRect(1, 3, 1, extent);
                const std::vector<QRect> bands = bands_of(image, rect, by_columns);
                const std::vector<int> hits = coverage(bands, rect, by_columns);
                EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; }));
                // Empty bands are not handed out: only as many calls as bands with rows in them.
                EXPECT_EQ(bands.size(), size_t(extent < n ? 1 : n));
            }
        }
    }
}

TEST(image_threaded_process, single_forms_use_one_band_and_one_worker)
{
    stripe_count_scope scope(5);
    argb image(4, 9, true);
    std::vector<QRect> bands;
    ov::image_threaded_process<ov::image_simple<4>, 1>(image, image.rect(), [&](argb&, const QRect& band) {
        bands.push_back(band);
    });
    EXPECT_EQ(bands, std::vector<QRect>{image.rect()});
    EXPECT_EQ((ov::image_threaded_pool<ov::image_simple<4>, 1>().workers.size()), 1u);

    crossbreed picture(3, 2, true);
    int calls = 0;
    ov::image_threaded_process<ov::image_crossbreed, 1>(picture, [&](crossbreed&, auto begin, auto end, uint32_t offset) {
        ++calls;
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(end.pixel - begin.pixel, 2 * picture.bytesPerLine());
    });
    EXPECT_EQ(calls, 1);
}

TEST(image_threaded_process, pixel_form_bands_begin_at_their_offsets)
{
    struct pixel_case {
        int n;
        int height;
    };
    for (const pixel_case c : {pixel_case{1, 5}, {3, 10}, {4, 9}, {7, 3}, {64, 4097}}) {
        SCOPED_TRACE(testing::Message() << c.n << " stripes, " << c.height << " rows");
        stripe_count_scope scope(c.n);
        argb image(3, c.height, true);
        std::mutex mutex;
        std::vector<std::pair<uint32_t, int64_t>> seen; // offset and bytes of each band
        std::atomic<int> calls{0};
        ov::image_threaded_process<ov::image_simple<4>>(image, [&](argb& same, auto begin, auto end, uint32_t offset) {
            ++calls;
            EXPECT_EQ(&same, &image);
            EXPECT_EQ(begin.first, reinterpret_cast<uint8_t*>(image.data));
            EXPECT_EQ(begin.width, 3);
            EXPECT_EQ(uint32_t(begin.pixel - begin.first), offset);
            std::lock_guard lock(mutex);
            seen.emplace_back(offset, end.pixel - begin.pixel);
        });
        // Every band is called, empty ones included.
        EXPECT_EQ(calls, c.n);
        std::sort(seen.begin(), seen.end());
        const int rows = c.height / c.n;
        int64_t covered = 0;
        for (int k = 0; k < c.n; ++k) {
            // Empty bands begin and end at row 0; sorting puts them first.
            const auto [offset, bytes] = seen[size_t(k)];
            if (bytes == 0)
                continue;
            EXPECT_EQ(offset, uint32_t(covered));
            covered += bytes;
        }
        EXPECT_EQ(covered, int64_t(c.height) * 3 * 4);
        EXPECT_EQ(seen.back().second, int64_t(c.height - (c.n - 1) * rows) * 12);
    }

    // A crossbreed image's bands are bytesPerLine apart.
    stripe_count_scope scope(3);
    crossbreed picture(5, 7, true);
    std::mutex mutex;
    std::vector<uint32_t> offsets;
    ov::image_threaded_process<ov::image_crossbreed>(picture, [&](crossbreed&, auto, auto, uint32_t offset) {
        std::lock_guard lock(mutex);
        offsets.push_back(offset);
    });
    std::sort(offsets.begin(), offsets.end());
    const auto line = uint32_t(picture.bytesPerLine());
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2 * line, 4 * line}));
}

TEST(image_threaded_process, an_exception_in_a_band_reaches_the_caller_after_every_band)
{
    for (int n : {1, 4}) {
        stripe_count_scope scope(n);
        grey image(2, 8, true);
        std::atomic<int> finished{0};
        // The failing band is the first; the others take longer, so a caller that left early would see fewer.
        try {
            ov::image_threaded_process<ov::image_simple<1>>(image, image.rect(), [&](grey&, const QRect& band) {
                if (band.top() == 0)
                    throw std::runtime_error("band failed");
                std::this_thread::sleep_for(20ms);
                ++finished;
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "band failed");
        }
        EXPECT_EQ(finished, n - 1);

        finished = 0;
        // The assertion check throws a std::string; it travels the same way, from the pixel form's threads.
        try {
            ov::image_threaded_process<ov::image_simple<1>>(image, [&](grey&, auto, auto, uint32_t offset) {
                if (offset == 0)
                    throw std::string("assert \"x\" failed");
                std::this_thread::sleep_for(20ms);
                ++finished;
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::string& text) {
            EXPECT_EQ(text, "assert \"x\" failed");
        }
        EXPECT_EQ(finished, n - 1);

        // The instance still works after a failed call.
        EXPECT_EQ(bands_of(image, image.rect(), false).size(), size_t(n));
    }
}

TEST(image_threaded_process, calls_of_one_instance_may_overlap)
{
    stripe_count_scope scope(4);
    // Two threads call the same instance at once; each call must return only when its own bands are done.
    auto caller = [](uint8_t mark) {
        int incomplete = 0;
        for (int round = 0; round < 20; ++round) {
            grey image(3, 16, true);
            ov::image_threaded_process<ov::image_simple<1>>(image, image.rect(), [mark](grey& target, const QRect& band) {
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (band.top() % 3)));
                for (int y = band.top(); y <= band.bottom(); ++y)
                    for (int x = band.left(); x <= band.right(); ++x)
                        target.get(x, y).v[0] = mark;
            });
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 3; ++x)
                    incomplete += image.get(x, y).v[0] != mark;
        }
        return incomplete;
    };
    auto first = std::async(std::launch::async, caller, uint8_t(1));
    auto second = std::async(std::launch::async, caller, uint8_t(2));
    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 0);
}

TEST(image_threaded_process, a_call_from_inside_a_band_of_the_same_pool_runs_inline)
{
    stripe_count_scope scope(3);
    grey image(4, 12, true);
    std::atomic<int> inner_bands{0};
    std::atomic<bool> inner_on_worker{true};
    auto work = std::async(std::launch::async, [&] {
        ov::image_threaded_process<ov::image_simple<1>>(image, image.rect(), [&](grey& same, const QRect& band) {
            const auto outer_thread = std::this_thread::get_id();
            // The same instance again, from a band of its pool, and once more from a pixel-form thread that
            // this band waits for: both would wait for workers that are busy waiting for them.
            ov::image_threaded_process<ov::image_simple<1>>(same, band, [&](grey&, const QRect&) {
                ++inner_bands;
                inner_on_worker = inner_on_worker && std::this_thread::get_id() == outer_thread;
            });
            ov::image_threaded_process<ov::image_simple<1>>(same, [&](grey& inner, auto, auto, uint32_t) {
                ov::image_threaded_process<ov::image_simple<1>>(inner, QRect(0, 0, 1, 3), [&](grey&, const QRect&) {
                    ++inner_bands;
                });
            });
        });
    });
    ASSERT_EQ(work.wait_for(30s), std::future_status::ready) << "nested call deadlocked";
    work.get();
    // Each outer band ran its 3 inner bands inline, and each of the 3 pixel-form threads 3 more.
    EXPECT_EQ(inner_bands, 3 * 3 + 3 * 3 * 3);
    EXPECT_TRUE(inner_on_worker);
}
