#pragma once
// Shared by the tests of the striped kernels: the worker counts and picture shapes every threaded kernel is
// run over, and a scope that sets the stripe count of the calls made inside it.

#include "ov/image_threaded_process.h"
#include "ov/named_registry.h"

#include <gtest/gtest.h>

#include <utility>
#include <string>
#include <vector>

namespace vexora_test {

/// Sets "custom_core_count" for the calls made while it lives; removes it again afterwards. The rectangle
/// form's pools are made first, with the unset count (one worker per hardware thread), so that no pool is
/// stuck with the one worker that an early test's count of 1 would give it.
class stripe_count_scope {
public:
    explicit stripe_count_scope(int count)
    {
        ov::image_threaded_pool<ov::image_simple<1>, 0>();
        ov::image_threaded_pool<ov::image_simple<3>, 0>();
        ov::image_threaded_pool<ov::image_simple<4>, 0>();
        ov::image_threaded_pool<ov::image_freeimage, 0>();
        ov::image_threaded_pool<ov::image_crossbreed, 0>();
        ov::set_named_int("custom_core_count", count);
    }
    ~stripe_count_scope() { ov::erase_named_int("custom_core_count"); }
    stripe_count_scope(const stripe_count_scope&) = delete;
    stripe_count_scope& operator=(const stripe_count_scope&) = delete;
};

/// The stripe counts every threaded kernel is run with: 1, 2, 3, 7 and 64.
inline std::vector<int> stripe_counts()
{
    return {1, 2, 3, 7, 64};
}

/// The picture shapes (width, height) each count is run over: 1, 9, 10 and 4097 rows (and columns), and
/// shapes with fewer rows than most counts. The rectangle form's pool keeps the worker count of its first
/// call; the count set for a run is the number of bands each call cuts, which is what could change a result.
inline std::vector<std::pair<int, int>> stripe_shapes()
{
    return {{3, 1}, {9, 9}, {10, 10}, {5, 4097}, {4097, 2}, {6, 5}};
}

/// A readable name for a count, for parameterised test names.
inline std::string stripe_count_name(const testing::TestParamInfo<int>& info)
{
    return "n" + std::to_string(info.param);
}

} // namespace vexora_test
