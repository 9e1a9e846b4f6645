// The band kernels of both instruction sets against the scalar reference, band cuts chosen here. Built into the
// regular suite and, without sanitizers, into a program the tests run under processor emulation (a stray AVX
// instruction in an SSE2 kernel is then a crash).
#include "ov/simd_support.h"
#include "ov/window_kernels.h"
#include "window_reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace vexora_test;

namespace {

// Every call into an _avx2 kernel in these tests is gated by this check, because a processor
// without the instructions would stop the whole program instead of failing one test.
bool avx2_here()
{
    return ov::host_simd_support().avx2;
}

// A byte image laid out with a row gap and guard bytes, as the kernels see images of any store.
struct padded {
    int bytes;
    int width;
    int height;
    // Bytes from one row to the next, gap included: a 9 pixel wide one-byte image with the default
    // gap of 13 has a stride of 22.
    int64_t stride;
    // 32 guard bytes, then stride * height bytes, then 32 more guard bytes. It must stay declared
    // after stride, since members are initialised in declaration order and its size is computed
    // from stride.
    std::vector<uint8_t> storage;

    explicit padded(const byte_image& image, int gap = 13)
        : bytes(image.bytes), width(image.width), height(image.height),
          stride(int64_t(image.width) * image.bytes + gap), storage(size_t(stride * image.height + 64), 0xA5)
    {
        // The source rows are packed without a gap, so each row is copied on its own to its
        // strided place and the gap bytes keep their 0xA5.
        for (int y = 0; y < height; ++y)
            std::memcpy(first() + y * stride, image.data.data() + size_t(y) * width * bytes, size_t(width) * bytes);
    }
    uint8_t* first() { return storage.data() + 32; }
    // The plane points into storage, so this object has to outlive every kernel call that uses it.
    ov::kernel_plane plane() { return {first(), stride, width, height}; }
    byte_image image()
    {
        byte_image out(width, height, bytes);
        for (int y = 0; y < height; ++y)
            std::memcpy(out.data.data() + size_t(y) * width * bytes, first() + y * stride, size_t(width) * bytes);
        return out;
    }
    // Nothing outside the pixels was written.
    bool guards_intact()
    {
        for (int64_t i = 0; i < int64_t(storage.size()); ++i) {
            // Offset from the first pixel, hence negative inside the leading guard.
            const int64_t at = i - 32;
            // The sign is tested before the remainder is used: in C++ -1 % 22 is -1, which is
            // below any row width, so a leading guard byte would otherwise pass for a pixel and go
            // unchecked. The gap after the last row counts as guard too.
            const bool pixel = at >= 0 && at < stride * height && at % stride < int64_t(width) * bytes;
            if (!pixel && storage[size_t(i)] != 0xA5)
                return false;
        }
        return true;
    }
};

struct shape {
    int w;
    int h;
};
// Widths fall below, on and just past the 16 and 32 column groups: 33 is two groups of 16 plus one
// column, or one of 32 plus one. Heights do the same around the 8-row blocks.
const shape shapes[] = {{1, 1}, {2, 1}, {1, 9}, {7, 5}, {16, 8}, {33, 17}, {70, 23}, {100, 9}};
// Most of these windows reach past the edges of the smaller images. For INT_MAX the window length
// 2 * r + 1 is 4294967295, which needs the 64-bit type.
const int64_t radii[] = {1, 2, 5, 20, 100, ov::vector_radius_limit + 1, INT_MAX};
// Numbers of bands. 7 exceeds several heights and widths, which leaves a single band holding the
// whole extent.
const int cuts[] = {1, 2, 3, 7};

// Label for SCOPED_TRACE, so that a failure deep in the nested loops names the combination that
// caused it.
std::string where(const shape& s, int64_t r, int n, const char* member)
{
    return std::string(member) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " r=" + std::to_string(r) +
           " n=" + std::to_string(n);
}

using rows_kernel = void (*)(const ov::kernel_plane&, const ov::kernel_plane&, int64_t, int, int);
using columns_kernel = void (*)(const ov::kernel_plane&, const ov::kernel_plane&, int64_t, int, int, int, int);

// One instruction set of the test loops: avx2 picks the kernels, picks the rounding expected of
// them, and skips the entry where the processor lacks support.
struct member {
    const char* name;
    bool avx2;
};

// Runs a rows kernel band by band into a fresh destination (`initial` gives its starting pixels).
byte_image run_rows(const byte_image& src, const byte_image& initial, int64_t r, int n,
                    const std::function<void(const ov::kernel_plane&, const ov::kernel_plane&, int64_t, int, int)>& kernel,
                    bool* guards)
{
    // Source and destination get different gaps, so their strides differ (35 and 39 for 7
    // four-byte pixels) and a kernel that used one stride for both would give wrong pixels.
    padded in(src, 7);
    padded out(initial, 11);
    // Each call receives the whole planes and an inclusive row range. All bands write into the
    // same destination, so the result depends on the cut only through the kernel's own treatment
    // of band edges.
    for (const band& b : stripe_bands(src.width, src.height, n, false))
        kernel(in.plane(), out.plane(), r, b.first, b.last);
    *guards = in.guards_intact() && out.guards_intact() && in.image().data == src.data;
    return out.image();
}

// The column counterpart of run_rows: bands are ranges of x, and each call covers the full height,
// from row 0 to src.height - 1. `initial` matters for kernels that leave some pixels alone, since
// those pixels show through in the result.
byte_image run_columns(const byte_image& src, const byte_image& initial, int64_t r, int n,
                       const std::function<void(const ov::kernel_plane&, const ov::kernel_plane&, int64_t, int, int, int,
                                                int)>& kernel,
                       bool* guards)
{
    padded in(src, 5);
    padded out(initial, 9);
    for (const band& b : stripe_bands(src.width, src.height, n, true))
        kernel(in.plane(), out.plane(), r, b.first, b.last, 0, src.height - 1);
    *guards = in.guards_intact() && out.guards_intact() && in.image().data == src.data;
    return out.image();
}

// Both passes start from the same src and are not chained, so a wrong row pass cannot disturb the
// verdict on the column pass.
TEST(window_kernels, box_blur_passes_match_the_reference_for_every_member_and_band_cut)
{
    for (const member m : {member{"sse2", false}, member{"avx2", true}}) {
        if (m.avx2 && !avx2_here())
            continue;
        for (const shape s : shapes)
            for (const int64_t r : radii)
                for (const int n : cuts)
                    for (const int bytes : {1, 4}) {
                        SCOPED_TRACE(where(s, r, n, m.name) + " bytes=" + std::to_string(bytes));
                        // The remainder keeps the seed small (INT_MAX gives 647), so the int
                        // arithmetic on it in patterned cannot overflow.
                        const byte_image src = patterned(s.w, s.h, bytes, int(r % 1000) + n);
                        const byte_image blank(s.w, s.h, bytes);
                        bool guards = false;
                        // Tells the reference which rows round: every row for four-byte images,
                        // none for one-byte SSE2, and for one-byte AVX2 just the 8-row blocks that
                        // fit the bands. The band list must come from the same n that run_rows
                        // uses.
                        std::vector<bool> rounded_rows(size_t(s.h), bytes == 4);
                        if (bytes == 1 && m.avx2)
                            rounded_rows = box_row_blocks(stripe_bands(s.w, s.h, n, false), s.h);
                        // Four-byte rows go through the SSE2 kernel under both members.
                        const auto rows = bytes == 4 ? ov::box_rows_4_sse2
                                                     : (m.avx2 ? ov::box_rows_1_avx2 : ov::box_rows_1_sse2);
                        const byte_image horizontal = run_rows(src, blank, r, n, rows, &guards);
                        const byte_image expected_rows = box_rows(src, r, rounded_rows, conversion::truncated);
                        EXPECT_TRUE(horizontal.data == expected_rows.data) << differences(horizontal, expected_rows);
                        EXPECT_TRUE(guards);

                        const auto columns = m.avx2 ? ov::box_columns_avx2 : ov::box_columns_sse2;
                        // The lambda inserts the pixel size, which the box column kernels take and
                        // the signature of run_columns does not have.
                        const byte_image vertical = run_columns(
                            src, blank, r, n,
                            [&](const ov::kernel_plane& a, const ov::kernel_plane& b, int64_t radius, int x1, int x2,
                                int y1, int y2) { columns(a, b, bytes, radius, x1, x2, y1, y2); },
                            &guards);
                        // Full groups of 32 or 16 columns round, and the columns left over in each
                        // band truncate or divide. With one band of width 70, AVX2 rounds columns
                        // 0 to 63 and leaves 64 to 69 to the scalar conversion.
                        const byte_image expected_columns =
                            box_columns(src, r, column_groups(stripe_bands(s.w, s.h, n, true), s.w, m.avx2 ? 32 : 16),
                                        bytes == 1 ? conversion::truncated : conversion::divided);
                        EXPECT_TRUE(vertical.data == expected_columns.data) << differences(vertical, expected_columns);
                        EXPECT_TRUE(guards);
                    }
    }
}

// Calls the kernel once on a band that starts off a multiple of 8 and ends before the last row, so
// block placement and untouched rows both become visible.
TEST(window_kernels, one_byte_row_blocks_stay_inside_their_band)
{
    if (!avx2_here())
        GTEST_SKIP() << "no AVX2 here";
    // Rows 5 … 20 form one block (5 … 12); 13 … 20 go alone. A uniform 255 with r = 20 shows which is which:
    // rounded blocks give 255, truncated rows 254.
    byte_image src(9, 30, 1);
    // The window of 41 is wider than the 9 columns, so 255 comes out only if positions beyond the
    // edge still contribute 255: the sum is 41 * 255 = 10455.
    std::fill(src.data.begin(), src.data.end(), uint8_t(255));
    padded in(src);
    padded out(byte_image(9, 30, 1));
    ov::box_rows_1_avx2(in.plane(), out.plane(), 20, 5, 20);
    const byte_image result = out.image();
    // Rows outside the band must still hold the destination's initial 0.
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(int(result.at(4, y)), y < 5 || y > 20 ? 0 : (y <= 12 ? 255 : 254)) << "row " << y;
    EXPECT_TRUE(out.guards_intact());
}

// The passes are chained here, with the kernel's own row output feeding the column pass. The
// column reference gets that same output, so each pass is judged separately.
TEST(window_kernels, coverage_passes_match_the_reference)
{
    for (const member m : {member{"sse2", false}, member{"avx2", true}}) {
        if (m.avx2 && !avx2_here())
            continue;
        for (const shape s : shapes)
            for (const int64_t r : radii)
                for (const int n : cuts) {
                    SCOPED_TRACE(where(s, r, n, m.name));
                    bool guards = false;
                    const byte_image one = covered_shapes(s.w, s.h, 1, int(r % 1000) + n);
                    // The one-byte coverage kernels have no variant per instruction set, so this
                    // half runs the same calls for both members.
                    const byte_image temp1 = run_rows(one, byte_image(s.w, s.h, 1), r, n, ov::coverage_rows_1, &guards);
                    EXPECT_TRUE(temp1.data == coverage_rows_1(one, r).data);
                    EXPECT_TRUE(guards);
                    // The destination starts as the original image because the column pass leaves
                    // a pixel alone where the row result is zero.
                    const byte_image out1 = run_columns(temp1, one, r, n, ov::coverage_columns_1, &guards);
                    EXPECT_TRUE(out1.data == coverage_columns_1(temp1, one, r).data);
                    EXPECT_TRUE(guards);

                    const byte_image four = covered_shapes(s.w, s.h, 4, int(r % 1000) + n);
                    const auto rows = m.avx2 ? ov::coverage_rows_4_avx2 : ov::coverage_rows_4_sse2;
                    // SSE2 truncates in every row. The AVX2 blocks follow coverage_row_blocks,
                    // whose limit differs from that of box_row_blocks.
                    const std::vector<bool> rounded_rows = m.avx2
                                                               ? coverage_row_blocks(stripe_bands(s.w, s.h, n, false), s.h)
                                                               : std::vector<bool>(size_t(s.h), false);
                    const byte_image temp4 = run_rows(four, byte_image(s.w, s.h, 4), r, n, rows, &guards);
                    const byte_image expected_temp = coverage_rows_4(four, r, rounded_rows);
                    EXPECT_TRUE(temp4.data == expected_temp.data) << differences(temp4, expected_temp);
                    EXPECT_TRUE(guards);
                    const auto columns = m.avx2 ? ov::coverage_columns_4_avx2 : ov::coverage_columns_4_sse2;
                    const byte_image out4 = run_columns(temp4, four, r, n, columns, &guards);
                    const byte_image expected_out = coverage_columns_4(
                        temp4, four, r, column_groups(stripe_bands(s.w, s.h, n, true), s.w, m.avx2 ? 32 : 16));
                    EXPECT_TRUE(out4.data == expected_out.data) << differences(out4, expected_out);
                    EXPECT_TRUE(guards);
                }
    }
}

// No arithmetic is rounded here, so one reference without any band model serves both members and
// every cut. Just the end result of the two passes is compared with it.
TEST(window_kernels, shrink_passes_are_exact_on_every_member)
{
    for (const member m : {member{"sse2", false}, member{"avx2", true}}) {
        if (m.avx2 && !avx2_here())
            continue;
        for (const shape s : shapes)
            for (const int64_t r : {int64_t(1), int64_t(2), int64_t(3), int64_t(40), int64_t(INT_MAX)})
                for (const int n : cuts) {
                    SCOPED_TRACE(where(s, r, n, m.name));
                    bool guards = false;
                    const byte_image image = covered_shapes(s.w, s.h, 1, int(r % 1000) * 3 + n);
                    const byte_image temp = run_rows(image, byte_image(s.w, s.h, 1), r, n,
                                                     m.avx2 ? ov::shrink_rows_avx2 : ov::shrink_rows_sse2, &guards);
                    EXPECT_TRUE(guards);
                    // Starts from the image, as a pixel with no zero in its window must keep its
                    // original value.
                    const byte_image out = run_columns(temp, image, r, n,
                                                       m.avx2 ? ov::shrink_columns_avx2 : ov::shrink_columns_sse2,
                                                       &guards);
                    EXPECT_TRUE(guards);
                    const byte_image expected = shrink(image, r);
                    EXPECT_TRUE(out.data == expected.data) << differences(out, expected);
                }
    }
}

// Runs the three shadow steps in sequence on the same bytes, comparing with the scalar model after
// each.
TEST(window_kernels, shadow_band_steps_split_at_32_byte_boundaries)
{
    for (const member m : {member{"sse2", false}, member{"avx2", true}}) {
        if (m.avx2 && !avx2_here())
            continue;
        const auto strength = m.avx2 ? ov::shadow_strength_avx2 : ov::shadow_strength_sse2;
        const auto combine = m.avx2 ? ov::shadow_combine_avx2 : ov::shadow_combine_sse2;
        const auto apply = m.avx2 ? ov::shadow_apply_avx2 : ov::shadow_apply_sse2;
        // The arrays are 32-byte aligned, so offsets 0 to 35 cover every start position within a
        // 32-byte unit and then wrap. The furthest byte used is 35 + 1 + 257, well inside the 400.
        for (int64_t n : {0, 1, 7, 8, 31, 32, 33, 40, 63, 64, 65, 100, 257})
            for (int offset = 0; offset < 36; ++offset) {
                SCOPED_TRACE(std::string(m.name) + " n=" + std::to_string(n) + " offset=" + std::to_string(offset));
                // Guard bytes around every band: nothing outside it may change.
                alignas(32) uint8_t bytes[400];
                alignas(32) uint8_t expected[400];
                alignas(32) uint8_t mask[400];
                for (int i = 0; i < 400; ++i) {
                    bytes[i] = expected[i] = uint8_t(i * 37 + offset);
                    mask[i] = uint8_t(i * 91 + 3);
                }
                strength(bytes + offset, n, 1.37f);
                shadow_strength(expected + offset, n, 1.37f, m.avx2);
                EXPECT_EQ(std::memcmp(bytes, expected, 400), 0);
                // The extra 1 means that data and mask never share an alignment.
                combine(bytes + offset, mask + offset + 1, n);
                for (int64_t i = 0; i < n; ++i) {
                    // Subtraction stops at zero: 10 less a mask of 20 gives 0, not 246.
                    uint8_t& e = expected[offset + i];
                    e = e > mask[offset + 1 + i] ? uint8_t(e - mask[offset + 1 + i]) : 0;
                }
                EXPECT_EQ(std::memcmp(bytes, expected, 400), 0);

                alignas(32) uint8_t pixels[4 * 300];
                alignas(32) uint8_t expected_pixels[4 * 300];
                for (int i = 0; i < 4 * 300; ++i)
                    pixels[i] = expected_pixels[i] = uint8_t(i * 53 + offset * 7);
                // Pixels are 4 bytes, so offsets 0 to 7 reach each pixel position within 32 bytes
                // and 8 wraps to the first.
                const int pixel_offset = offset % 9;
                // The shadow input is the output of the previous steps, read from an odd address
                // while the pixels stay on 4-byte positions.
                apply(pixels + 4 * pixel_offset, bytes + 3, n);
                shadow_apply(expected_pixels + 4 * pixel_offset, bytes + 3, n, m.avx2);
                EXPECT_EQ(std::memcmp(pixels, expected_pixels, sizeof(pixels)), 0);
            }
    }
}

TEST(window_kernels, avx2_shadow_steps_round_where_sse2_truncates)
{
    if (!avx2_here())
        GTEST_SKIP() << "no AVX2 here";
    // 200 x 1.37 = 274 saturates on both; 100 x 1.37 = 137.0000x; 3 x 0.5 = 1.5 rounds to 2 (even) only in vectors.
    alignas(32) uint8_t a[64];
    // The alignment is needed for the expected split at index 32: from another start address the
    // single bytes would end elsewhere.
    alignas(32) uint8_t b[64];
    std::memset(a, 3, 64);
    std::memset(b, 3, 64);
    ov::shadow_strength_sse2(a, 64, 0.5f);
    ov::shadow_strength_avx2(b, 64, 0.5f);
    // Aligned start: 32 single bytes first, then one vector of 32.
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(int(a[i]), 1);
        EXPECT_EQ(int(b[i]), i < 32 ? 1 : 2) << i;
    }
}

} // namespace
