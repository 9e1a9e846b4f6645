/*
 * Runs sliding windows along image rows and columns in scalar code, giving box means, a coverage
 * blur and a shrink that spreads zeros. A loop starts from a primed sum of the 2r samples i - r to
 * i + r - 1, then for each output i adds sample i + r, writes, and subtracts sample i - r. The
 * blur and the shrink run in two passes: rows into a temporary plane, then columns from it into
 * the destination. A column band reads up to r rows beyond itself, so those rows must be finished
 * first. Running sums are local, so bands with separate outputs share no state.
 */
#include "ov/window_kernels.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Lines of a column band are walked row by row, this many lanes at a time, so that every step reads one
// contiguous row segment.
constexpr int chunk = 64;

// Repeats the end samples: with n = 5, index -2 becomes 0 and index 7 becomes 4. n must be at
// least 1, as an empty line has no sample to repeat.
int64_t clamp_index(int64_t k, int64_t n)
{
    return k < 0 ? 0 : (k >= n ? n - 1 : k);
}

uint8_t clamp_byte(int value)
{
    return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Follows the current floating-point rounding mode, which by default sends ties to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int round_even(float value)
{
    return int(std::nearbyint(value));
}

// Edge repetition turns the window's samples beyond the ends into counts of the end samples, so priming costs
// at most one pass over the line, whatever the radius.
template <typename Value>
void prime_lanes(const uint8_t* base, int64_t sample_step, int64_t lane_step, int lanes, int64_t n, int64_t i0,
                 int64_t r, int64_t* out, Value value)
{
    // The window stops one short of i0 + r because the caller's loop adds that sample itself
    // before its first output. With r = 0 the range is empty and the result is 0.
    const int64_t lo = i0 - r;
    const int64_t hi = i0 + r - 1;
    // Counts the positions before the line, as the next line does for those after it. With n = 3,
    // i0 = 0 and r = 10 the window is -10 to 9: below is 10, above is 7 and the loop adds the 3
    // real samples, 20 in total.
    const int64_t below = lo < 0 ? std::min<int64_t>(hi, -1) - lo + 1 : 0;
    const int64_t above = hi > n - 1 ? hi - std::max<int64_t>(lo, n) + 1 : 0;
    for (int l = 0; l < lanes; ++l) {
        const uint8_t* line = base + l * lane_step;
        // This assignment also initialises the lane, so callers may pass an array that was never
        // set.
        out[l] = below * value(line[0]) + above * value(line[(n - 1) * sample_step]);
    }
    const int64_t to = std::min(hi, n - 1);
    for (int64_t k = std::max<int64_t>(lo, 0); k <= to; ++k)
        for (int l = 0; l < lanes; ++l)
            out[l] += value(base[l * lane_step + k * sample_step]);
}

struct byte_value {
    int64_t operator()(uint8_t v) const { return v; }
};
// Turns the same priming code into a counter: each zero sample contributes 1, so a repeated end
// sample that is zero counts once per repetition.
struct zero_value {
    int64_t operator()(uint8_t v) const { return v == 0 ? 1 : 0; }
};

// For a sum of 13 with r = 2 (d = 5) the mean is 2.6: rounded gives 3, truncated and divided give
// 2. The truncated path needs no clamp, because a sum of at most 255 * d times s cannot reach 256
// even with float error.
template <box_conversion C>
uint8_t convert(int64_t sum, float s, int64_t d)
{
    if constexpr (C == box_conversion::rounded)
        return clamp_byte(round_even(float(sum) * s));
    else if constexpr (C == box_conversion::truncated)
        return uint8_t(int(float(sum) * s));
    else
        return uint8_t(sum / d);
}

// The source and destination samples must not overlap: sample i - r is subtracted after output i -
// r has been written, so working in place would take a blurred value out of the sum.
template <box_conversion C>
void box_line_as(const uint8_t* p, int64_t ps, uint8_t* q, int64_t qs, int64_t n, int64_t first, int64_t last,
                 int64_t r)
{
    int64_t sum = 0;
    prime_lanes(p, ps, 0, 1, n, first, r, &sum, byte_value{});
    const int64_t d = 2 * r + 1;
    const float s = 1.0f / float(d);
    // The middle stretch needs no clamping; both ends do.
    const int64_t middle_from = std::max(first, r);
    // With n = 10 and r = 2 the middle is 2 to 7. When the window is wider than the line, as with
    // r = 6, the middle is empty and the two clamped loops split the outputs at index 6.
    const int64_t middle_to = std::min(last, n - 1 - r);
    int64_t i = first;
    for (; i <= last && i < middle_from; ++i) {
        sum += p[clamp_index(i + r, n) * ps];
        q[i * qs] = convert<C>(sum, s, d);
        sum -= p[clamp_index(i - r, n) * ps];
    }
    for (; i <= middle_to; ++i) {
        sum += p[(i + r) * ps];
        q[i * qs] = convert<C>(sum, s, d);
        sum -= p[(i - r) * ps];
    }
    for (; i <= last; ++i) {
        sum += p[clamp_index(i + r, n) * ps];
        q[i * qs] = convert<C>(sum, s, d);
        sum -= p[clamp_index(i - r, n) * ps];
    }
}

// Each byte is its own lane, so a chunk may cut through a pixel without harm: the channels never
// mix. Columns 0 to 19 of four bytes cover bytes 0 to 79, done as one chunk of 64 lanes and one of
// 16.
template <box_conversion C>
void box_columns_as(const kernel_plane& src, const kernel_plane& dst, int bytes, int x1, int x2, int y1, int y2,
                    int64_t r)
{
    const int64_t h = src.height;
    const int64_t d = 2 * r + 1;
    const float s = 1.0f / float(d);
    int64_t sums[chunk];
    for (int64_t from = int64_t(x1) * bytes; from < int64_t(x2 + 1) * bytes; from += chunk) {
        const int lanes = int(std::min<int64_t>(chunk, int64_t(x2 + 1) * bytes - from));
        // Priming at y1 instead of row 0 lets a band start anywhere and still get the same exact
        // sums as a pass over the full height.
        prime_lanes(src.first + from, src.stride, 1, lanes, h, y1, r, sums, byte_value{});
        for (int64_t y = y1; y <= y2; ++y) {
            const uint8_t* in = src.first + clamp_index(y + r, h) * src.stride + from;
            const uint8_t* out = src.first + clamp_index(y - r, h) * src.stride + from;
            uint8_t* target = dst.first + y * dst.stride + from;
            for (int l = 0; l < lanes; ++l) {
                sums[l] += in[l];
                target[l] = convert<C>(sums[l], s, d);
                sums[l] -= out[l];
            }
        }
    }
}

} // namespace

void prime_window_sums(const uint8_t* base, int64_t sample_step, int64_t lane_step, int lanes, int64_t n, int64_t i0,
                       int64_t r, int64_t* sums)
{
    prime_lanes(base, sample_step, lane_step, lanes, n, i0, r, sums, byte_value{});
}

void prime_zero_counts(const uint8_t* base, int64_t sample_step, int64_t lane_step, int lanes, int64_t n, int64_t i0,
                       int64_t r, int64_t* counts)
{
    prime_lanes(base, sample_step, lane_step, lanes, n, i0, r, counts, zero_value{});
}

// The conversion is picked once per line and becomes a template argument, which keeps the choice
// out of the per-sample loop.
void box_line(const uint8_t* p, int64_t p_step, uint8_t* q, int64_t q_step, int64_t n, int64_t first, int64_t last,
              int64_t r, box_conversion conversion)
{
    switch (conversion) {
    case box_conversion::rounded: box_line_as<box_conversion::rounded>(p, p_step, q, q_step, n, first, last, r); break;
    case box_conversion::truncated:
        box_line_as<box_conversion::truncated>(p, p_step, q, q_step, n, first, last, r);
        break;
    case box_conversion::divided: box_line_as<box_conversion::divided>(p, p_step, q, q_step, n, first, last, r); break;
    }
}

void box_columns_scalar(const kernel_plane& src, const kernel_plane& dst, int bytes, int x1, int x2, int y1, int y2,
                        int64_t r, box_conversion conversion)
{
    switch (conversion) {
    case box_conversion::rounded: box_columns_as<box_conversion::rounded>(src, dst, bytes, x1, x2, y1, y2, r); break;
    case box_conversion::truncated:
        box_columns_as<box_conversion::truncated>(src, dst, bytes, x1, x2, y1, y2, r);
        break;
    case box_conversion::divided: box_columns_as<box_conversion::divided>(src, dst, bytes, x1, x2, y1, y2, r); break;
    }
}

void box_rows_1_sse2(const kernel_plane& src, const kernel_plane& dst, int64_t r, int y1, int y2)
{
    for (int y = y1; y <= y2; ++y)
        box_line(src.first + y * src.stride, 1, dst.first + y * dst.stride, 1, src.width, 0, src.width - 1, r,
                 box_conversion::truncated);
}

// D is the largest window sum, 255 * (2r + 1). For r = 1 it is 765, giving f1 = 1/3, h1 = 382.5,
// f2 = 2/3, h4 = 382 and f4 = 255/383. The factors with an offset map sums from about half of D up
// to D onto 0 to 255; sums below that come out negative and are clamped to 0 by the users.
coverage_factors make_coverage_factors(int64_t r)
{
    coverage_factors f;
    const int64_t d = 255 * (2 * r + 1);
    f.f1 = 255.0f / float(d);
    f.h1 = 0.5f * float(d);
    f.f2 = 255.0f / (float(d) - f.h1);
    // Half the largest sum, rounded down (D is odd); exact for every radius, unlike a float product.
    f.h4 = (d - 1) / 2;
    f.f4 = 255.0f / float(d - f.h4);
    return f;
}

void coverage_rows_1(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2)
{
    const coverage_factors f = make_coverage_factors(r);
    const int64_t w = src.width;
    for (int64_t y = y1; y <= y2; ++y) {
        const uint8_t* p = src.first + y * src.stride;
        uint8_t* q = temp.first + y * temp.stride;
        int64_t sum = 0;
        prime_lanes(p, 1, 0, 1, w, 0, r, &sum, byte_value{});
        for (int64_t x = 0; x < w; ++x) {
            sum += p[clamp_index(x + r, w)];
            // With r = 1, a 200 between 0 and 255 has the sum 455 and becomes 151. A zero pixel
            // stays zero whatever its neighbours hold, yet it still takes part in the running sum.
            q[x] = p[x] == 0 ? 0 : clamp_byte(int(float(sum) * f.f1));
            sum -= p[clamp_index(x - r, w)];
        }
    }
}

// A window half full or less gives 0: with r = 1, a sum of 300 goes negative and is clamped, 601
// gives 145 and 765 gives 255. Pixels that are skipped still pass through the sums, which must
// advance on every row to stay aligned with the window.
void coverage_columns_1(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1, int y2)
{
    const coverage_factors f = make_coverage_factors(r);
    const int64_t h = temp.height;
    int64_t sums[chunk];
    for (int64_t from = x1; from <= x2; from += chunk) {
        const int lanes = int(std::min<int64_t>(chunk, x2 + 1 - from));
        prime_lanes(temp.first + from, temp.stride, 1, lanes, h, y1, r, sums, byte_value{});
        for (int64_t y = y1; y <= y2; ++y) {
            const uint8_t* in = temp.first + clamp_index(y + r, h) * temp.stride + from;
            const uint8_t* out = temp.first + clamp_index(y - r, h) * temp.stride + from;
            const uint8_t* here = temp.first + y * temp.stride + from;
            uint8_t* target = dst.first + y * dst.stride + from;
            for (int l = 0; l < lanes; ++l) {
                sums[l] += in[l];
                // The test is on the rows pass's value: a pixel that came out 0 there keeps its old value.
                if (here[l] != 0)
                    target[l] = clamp_byte(int((float(sums[l]) - f.h1) * f.f2));
                sums[l] -= out[l];
            }
        }
    }
}

namespace {

// The offset is subtracted in integers before the conversion to float, which keeps large sums
// exact up to that point. With r = 1, a sum of 601 gives 219 * 255 / 383, about 145.8: 146 when
// rounded, 145 when truncated.
uint8_t ramp(int64_t sum, const coverage_factors& f, bool rounded)
{
    const float value = float(sum - f.h4) * f.f4;
    return clamp_byte(rounded ? round_even(value) : int(value));
}

} // namespace

void coverage_rows_4_scalar(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y_from, int y_to,
                            bool rounded)
{
    const coverage_factors f = make_coverage_factors(r);
    const int64_t w = src.width;
    for (int64_t y = y_from; y <= y_to; ++y) {
        const uint8_t* p = src.first + y * src.stride;
        uint8_t* q = temp.first + y * temp.stride;
        int64_t sum = 0;
        // Starting at byte 3 with a step of 4 sums alpha alone; the colour bytes never enter the
        // window.
        prime_lanes(p + 3, 4, 0, 1, w, 0, r, &sum, byte_value{});
        for (int64_t x = 0; x < w; ++x) {
            sum += p[clamp_index(x + r, w) * 4 + 3];
            const uint8_t* pixel = p + 4 * x;
            uint8_t* out = q + 4 * x;
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
            // A nonzero alpha can also become 0 here when its row window is at most about half
            // covered; the columns pass then leaves that destination pixel as it was.
            out[3] = pixel[3] == 0 ? 0 : ramp(sum, f, rounded);
            sum -= p[clamp_index(x - r, w) * 4 + 3];
        }
    }
}

void coverage_columns_4_scalar(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x_from, int x_to,
                               int y1, int y2, bool rounded)
{
    const coverage_factors f = make_coverage_factors(r);
    const int64_t h = temp.height;
    int64_t sums[chunk];
    for (int64_t from = x_from; from <= x_to; from += chunk) {
        const int lanes = int(std::min<int64_t>(chunk, x_to + 1 - from));
        // Lanes are whole pixels here, 4 bytes apart, so a full chunk spans 256 bytes of each row.
        prime_lanes(temp.first + 4 * from + 3, temp.stride, 4, lanes, h, y1, r, sums, byte_value{});
        for (int64_t y = y1; y <= y2; ++y) {
            const uint8_t* in = temp.first + clamp_index(y + r, h) * temp.stride + 4 * from;
            const uint8_t* out = temp.first + clamp_index(y - r, h) * temp.stride + 4 * from;
            const uint8_t* here = temp.first + y * temp.stride + 4 * from;
            uint8_t* target = dst.first + y * dst.stride + 4 * from;
            for (int l = 0; l < lanes; ++l) {
                sums[l] += in[4 * l + 3];
                // The test uses the temporary alpha, not the destination's. Colour comes unchanged
                // from the same temporary pixel; the window affects alpha alone.
                if (here[4 * l + 3] != 0) {
                    target[4 * l] = here[4 * l];
                    target[4 * l + 1] = here[4 * l + 1];
                    target[4 * l + 2] = here[4 * l + 2];
                    target[4 * l + 3] = ramp(sums[l], f, rounded);
                }
                sums[l] -= out[4 * l + 3];
            }
        }
    }
}

// No vector block handles rows here, so the ramp truncates for every radius.
void coverage_rows_4_sse2(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2)
{
    coverage_rows_4_scalar(src, temp, r, y1, y2, false);
}

void shrink_rows_scalar(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y_from, int y_to)
{
    const int64_t w = src.width;
    for (int64_t y = y_from; y <= y_to; ++y) {
        const uint8_t* p = src.first + y * src.stride;
        uint8_t* q = temp.first + y * temp.stride;
        int64_t zeros = 0;
        prime_lanes(p, 1, 0, 1, w, 0, r, &zeros, zero_value{});
        for (int64_t x = 0; x < w; ++x) {
            zeros += p[clamp_index(x + r, w)] == 0 ? 1 : 0;
            // One zero anywhere in the window clears the output: with r = 1, the row 9 9 0 9 9
            // becomes 255 0 0 0 255. Edges repeat their own sample, so the border of the image
            // does not count as zero by itself.
            q[x] = zeros == 0 ? 255 : 0;
            zeros -= p[clamp_index(x - r, w)] == 0 ? 1 : 0;
        }
    }
}

// Counting zeros of the rows pass's result extends its reach to a square: a destination pixel is
// cleared when a zero lies within r columns and r rows of it. Counts are read from temp, never
// from dst, so zeros written here cannot spread further.
void shrink_columns_scalar(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x_from, int x_to, int y1,
                           int y2)
{
    const int64_t h = temp.height;
    int64_t zeros[chunk];
    for (int64_t from = x_from; from <= x_to; from += chunk) {
        const int lanes = int(std::min<int64_t>(chunk, x_to + 1 - from));
        prime_lanes(temp.first + from, temp.stride, 1, lanes, h, y1, r, zeros, zero_value{});
        for (int64_t y = y1; y <= y2; ++y) {
            const uint8_t* in = temp.first + clamp_index(y + r, h) * temp.stride + from;
            const uint8_t* out = temp.first + clamp_index(y - r, h) * temp.stride + from;
            uint8_t* target = dst.first + y * dst.stride + from;
            for (int l = 0; l < lanes; ++l) {
                zeros[l] += in[l] == 0 ? 1 : 0;
                // Only zeros are written, so surviving pixels keep the destination's own values
                // and not the 255 of the temporary plane.
                if (zeros[l] != 0)
                    target[l] = 0;
                zeros[l] -= out[l] == 0 ? 1 : 0;
            }
        }
    }
}

void shrink_rows_sse2(const kernel_plane& src, const kernel_plane& temp, int64_t r, int y1, int y2)
{
    shrink_rows_scalar(src, temp, r, y1, y2);
}

void shrink_columns_sse2(const kernel_plane& temp, const kernel_plane& dst, int64_t r, int x1, int x2, int y1, int y2)
{
    shrink_columns_scalar(temp, dst, r, x1, x2, y1, y2);
}

} // namespace ov
