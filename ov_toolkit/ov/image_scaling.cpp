/*
 * Moves and resizes images of every store by computing, for each result pixel, which source pixels
 * feed it. Each operation settles its sizes and early returns first, takes raw row views of source
 * and result on the calling thread, and then lets bands run in parallel, each writing only its own
 * rows or columns. Crossbreed sources that are not 32 bits deep are first copied to ARGB32, and
 * the copy must live until the bands are done. Nearest-pixel work is done per store, while smooth
 * resizing either blends neighbouring pixels or averages through an intermediate image.
 */
#include "ov/image_kind_name.h"
#include "ov/image_threaded_process.h"
#include "ov/pixel_size.h"
#include "ov/timer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ov {

namespace {

// A sampling position truncated toward zero, when it falls on one of `count` pixels: positions between −1 and 0
// sample pixel 0. Positions beyond int range, and NaN, fall on none.
bool sample_index(float position, int count, int& index)
{
    // Written as a negated range so that NaN, which fails both comparisons, is rejected before the
    // cast to int. count must be at least 1: with 0, a position of −0.5 would pass and give index
    // −1. The callers return before sampling an empty source.
    if (!(position > -1.0f && position < float(count)))
        return false;
    index = std::min(int(position), count - 1);
    return true;
}

// A float truncated toward zero and held to int range (NaN gives 0), for offsets computed from outside values.
int saturated_int(float value)
{
    // Only NaN differs from itself.
    if (!(value == value))
        return 0;
    // 2^31 is exact as a float while INT_MAX is not, so the test must include equality: casting
    // 2147483648.0f to int is undefined.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return int(value);
}

// Crossbreed images the toolkit makes hold ARGB32 pixels; one made from another QImage keeps that image's
// format, while these kernels read four bytes a pixel. Such a source is read through an ARGB32 copy.
template <typename Impl>
const image_unified<Impl>& four_byte_source(const image_unified<Impl>& source, image_unified<Impl>& holder)
{
    if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        if (!source.isNull() && source.depth() != 32) {
            // The copy is stored in the caller's holder because the returned reference points at
            // it; the holder must outlive every row view taken from the result.
            holder = image_unified<Impl>(source.convertToFormat(QImage::Format_ARGB32));
            return holder;
        }
    }
    return source;
}

// Bytes per pixel of a store, known at compile time except for FreeImage bitmaps.
template <typename Impl>
int pixel_bytes(const image_unified<Impl>& image)
{
    // Crossbreed counts as 4 even for a source of another depth, because four_byte_source converts
    // it before any pixel is read.
    if constexpr (std::is_same_v<Impl, image_crossbreed>)
        return 4;
    else
        return image.bytes_per_pixel();
}

// The FreeImage result of a resize: `width` × `height` zeros of the source's depth, without profile or tags.
image_unified<image_freeimage> freeimage_result(int width, int height, int bytes_per_pixel)
{
    image_unified<image_freeimage> result(width, height, false);
    if (bytes_per_pixel != 4)
        result.convert_to_bytes_per_pixel(bytes_per_pixel);
    // Thrown here so that callers can take row pointers of the result without a null check of
    // their own.
    if (result.bitmap == nullptr && width > 0 && height > 0)
        throw_bad_alloc();
    return result;
}

// One line of `n` inputs (each `stride` bytes after the last) averaged into `m` outputs, one channel: every
// input weighs m budget units and every output covers n of them; an input split between two outputs gives each
// its share.
void average_line(const uint8_t* in, int64_t in_stride, int n, uint8_t* out, int64_t out_stride, int m)
{
    auto input = [&](int j) { return float(in[int64_t(std::min(j, n - 1)) * in_stride]); };
    // Budget is what the current output still needs, in units of 1/m input. For n = 3 and m = 2,
    // output 0 starts with 3: it takes input 0 whole (2 units) and half of input 1, giving (in0 +
    // in1/2) · 2/3. The budget is then −1, so the other half of input 1 opens output 1, which adds
    // input 2 and ends at exactly 0.
    int budget = n;
    float sum = 0;
    int j = 0;
    for (int k = 0; k < m; ++k) {
        while (budget >= m) {
            sum += input(j);
            budget -= m;
            ++j;
        }
        // Too little is left for a whole input, so only that fraction is added; the budget goes
        // negative by the part of the input not yet used. j stays put because the same input is
        // needed again below.
        if (budget > 0) {
            sum += input(j) * (float(budget) / float(m));
            budget -= m;
        }
        // The weights in sum add up to n/m, so multiplying by m/n makes it a mean. The clamp keeps
        // a rounding excess from wrapping in the byte.
        out[int64_t(k) * out_stride] = uint8_t(std::clamp(int(std::roundf(sum * (float(m) / float(n)))), 0, 255));
        sum = 0;
        // A negative budget is the unused share of input j, which belongs to the next output. Only
        // now is the input used up and j moved on.
        if (budget != 0) {
            sum = input(j) * (float(-budget) / float(m));
            ++j;
        }
        budget += n;
    }
}

// Per result row (or column) of a pixel-form band of `image`: its rows [first, last). The rows of 8-bit
// FreeImage bitmaps are padded, so the band's pixel pointers are turned back into rows, never stepped through.
template <typename Impl>
std::pair<int, int> band_rows(const pixel_rows& rows, unified_pixel_iterator<Impl> begin,
                              unified_pixel_iterator<Impl> end)
{
    // A view without pixels gives an empty row range, which also keeps the divisions below from
    // dividing by zero.
    if (rows.first == nullptr || rows.stride == 0)
        return {0, 0};
    return {int((begin.pixel - rows.first) / rows.stride), int((end.pixel - rows.first) / rows.stride)};
}

// Result pixel (x, y) takes source pixel (x · scale + offset_x, y · scale + offset_y), each truncated, where
// that lies on the source; the others are left as they are. Row stripes.
template <typename Impl>
void sample_scaled(image_unified<Impl>& result, const pixel_rows& from, const pixel_rows& to, float scale,
                   int offset_x, int offset_y)
{
    // The scale counts source pixels per result pixel, so values below 1 enlarge: at 0.5 with no
    // offset, result columns 0 and 1 take source column 0, and columns 2 and 3 take column 1.
    const int w_s = from.width, h_s = from.height, w_t = to.width;
    // The copy length comes from the result, so source and result must have the same pixel size.
    const size_t n = size_t(to.bytes_per_pixel);
    image_threaded_process<Impl>(result, result.rect(), [=](image_unified<Impl>&, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            int sy;
            // A row that misses the source is skipped whole and keeps what the result held before,
            // so callers must hand over a result that is already filled.
            if (!sample_index(float(y) * scale + float(offset_y), h_s, sy))
                continue;
            for (int x = 0; x < w_t; ++x) {
                int sx;
                if (sample_index(float(x) * scale + float(offset_x), w_s, sx))
                    std::memcpy(to.at(x, y), from.at(sx, sy), n);
            }
        }
    });
}

} // namespace

// Result pixel (x, y) takes source pixel (x + dx, y − dy): a positive dy moves the picture down, a
// positive dx moves it left. The size stays the same, and pixels with no source keep the fill
// colour.
template <typename Impl>
image_unified<Impl> image_unified<Impl>::translated(int dx, int dy, const typename fill_pixel<Impl>::type& fill) const
{
    if (dx == 0 && dy == 0)
        return *this;
    // The fill is a four-byte pixel and rows are copied at the result's pixel size, so a FreeImage
    // source has to be 32-bit.
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        const int bpp_ = this->bytes_per_pixel();
        OV_ASSERT(bpp_==4);
    }
    image_unified holder;
    const image_unified& source = four_byte_source(*this, holder);
    const int w = pixel_width();
    const int h = pixel_height();
    image_unified result(w, h, false);
    if (result.readable_rows().first == nullptr)
        return result;
    // The whole result is filled first; the bands then overwrite only the part the moved picture
    // still covers.
    result.fill(fill);
    // In 64 bits: an offset of INT_MIN must not wrap when negated.
    const int64_t first_row = std::max<int64_t>(0, dy);
    const int64_t last_row = std::min<int64_t>(h - 1, int64_t(h) - 1 + dy);
    // For a width of 10 and dx = 3 the columns written are 0 to 6, read from source columns 3 to
    // 9. With dx = −3 they are 3 to 9, read from 0 to 6.
    const int64_t first_column = std::max<int64_t>(0, -int64_t(dx));
    const int64_t last_column = std::min<int64_t>(w - 1, int64_t(w) - 1 - dx);
    // The picture has moved off completely, and the result is the plain fill. Returning here also
    // keeps the unsigned byte count below from being computed from a negative width.
    if (first_row > last_row || first_column > last_column)
        return result;
    const pixel_rows from = source.readable_rows();
    const pixel_rows to = result.writable_rows();
    const size_t bytes = size_t(last_column - first_column + 1) * size_t(to.bytes_per_pixel);
    const int top = int(first_row), bottom = int(last_row), column = int(first_column);
    const int source_column = int(first_column + dx);
    image_threaded_process<Impl>(result, result.rect(), [=](image_unified&, const QRect& band) {
        // Each band is cut down to the covered rows; a band wholly outside them gets an empty
        // loop.
        for (int y = std::max(band.top(), top); y <= std::min(band.bottom(), bottom); ++y)
            std::memcpy(to.at(column, y), from.at(source_column, int(y - int64_t(dy))), bytes);
    });
    return result;
}

// Picks one source pixel per result pixel without blending. The position rule differs by store:
// 8-bit FreeImage bitmaps round to the nearest index, 32-bit ones sample 1.5 pixels further on,
// and the other stores truncate. The same picture can therefore give slightly different results in
// different stores.
template <typename Impl>
image_unified<Impl> image_unified<Impl>::scaled_fast(int width, int height) const
    requires(!std::same_as<Impl, image_simple<3>>)
{
    const int w_s = pixel_width();
    const int h_s = pixel_height();
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        const int w_t = width <= 0 ? 10 : width;
        const int h_t = height <= 0 ? 10 : height;
        // A source of two pixels or fewer in either direction comes back unscaled, so the result
        // does not always have the requested size.
        if (w_s <= 2 || h_s <= 2)
            return *this;
        const int bpp = this->bytes_per_pixel();
        // Refused here, before any band runs: the kernel addresses 1- and 4-byte pixels only.
        if (bpp != 1 && bpp != 4)
            throw exception("ERROR: only 1 and 4 BPP supported");
        image_unified result = freeimage_result(w_t, h_t, bpp);
        const pixel_rows from = readable_rows();
        const pixel_rows to = result.writable_rows();
        if (bpp == 1) {
            const float rx = float(w_s) / float(w_t);
            const float ry = float(h_s) / float(h_t);
            auto index = [](int t, float ratio, int limit) {
                // Adding a half before truncation rounds the position: shrinking 100 columns to 40
                // gives a ratio of 2.5, so column 1 reads source column 3. The clamp holds the
                // last positions on the picture.
                const double position = double(float(t) * ratio) + 0.5;
                return int(std::clamp(position, 0.0, double(limit - 1)));
            };
            image_threaded_process<Impl>(result, [=](image_unified&, unified_pixel_iterator<Impl> begin,
                                                     unified_pixel_iterator<Impl> end, uint32_t) {
                const auto [first, last] = band_rows(to, begin, end);
                for (int y = first; y < last; ++y) {
                    const uint8_t* in = from.row(index(y, ry, h_s));
                    uint8_t* out = to.row(y);
                    for (int x = 0; x < w_t; ++x)
                        out[x] = in[index(x, rx, w_s)];
                }
            });
        } else {
            // 1024ths of a source pixel; the sample sits 1.5 source pixels right of and below the scaled position.
            const int64_t rx = int64_t(w_s) * 1024 / w_t;
            const int64_t ry = int64_t(h_s) * 1024 / h_t;
            auto index = [](int t, int64_t ratio, int limit) {
                // For 100 columns to 50 the ratio is 2048, and column 10 gives 20480 + 1536 =
                // 22016, which is source column 21. At equal sizes column 99 would reach 100,
                // hence the limit to the last pixel.
                const int64_t f = int64_t(double(t * ratio) + 1536.0);
                return f < -1023 ? 0 : int(std::min<int64_t>(f / 1024, limit - 1));
            };
            image_threaded_process<Impl>(result, [=](image_unified&, unified_pixel_iterator<Impl> begin,
                                                     unified_pixel_iterator<Impl> end, uint32_t) {
                const auto [first, last] = band_rows(to, begin, end);
                for (int y = first; y < last; ++y) {
                    const int sy = index(y, ry, h_s);
                    auto* out = reinterpret_cast<uint32_t*>(to.row(y));
                    for (int x = 0; x < w_t; ++x)
                        std::memcpy(out + x, from.at(index(x, rx, w_s), sy), 4);
                }
            });
        }
        return result;
    } else {
        // An empty source is returned as it is, since there would be no last pixel to hold the
        // positions to.
        if (w_s <= 0 || h_s <= 0)
            return *this;
        image_unified holder;
        const image_unified& source = four_byte_source(*this, holder);
        const int w_r = std::max(width, 1);
        const int h_r = std::max(height, 1);
        image_unified result(w_r, h_r, false);
        if (result.readable_rows().first == nullptr)
            return result;
        const pixel_rows from = source.readable_rows();
        const pixel_rows to = result.writable_rows();
        const int n = to.bytes_per_pixel;
        const float rx = float(w_s) / float(w_r);
        const float ry = float(h_s) / float(h_r);
        image_threaded_process<Impl>(result, result.rect(), [=](image_unified&, const QRect& band) {
            for (int y = band.top(); y <= band.bottom(); ++y) {
                // The product can round up to h_s in float, so it is held to the last row.
                // Enlarging 4 rows to 8 reads rows 0, 0, 1, 1, 2, 2, 3, 3.
                const int sy = std::min(int(ry * float(y)), h_s - 1);
                uint8_t* out = to.row(y);
                for (int x = 0; x < w_r; ++x)
                    std::memcpy(out + int64_t(x) * n, from.at(std::min(int(rx * float(x)), w_s - 1), sy), size_t(n));
            }
        });
        return result;
    }
}

// Samples the source at a given scale and offset into a result of a chosen size, leaving pixels
// that fall outside the source blank. The meaning of the four ints depends on the store, so
// generic code cannot pass them in one order for all of them.
template <typename Impl>
image_unified<Impl> image_unified<Impl>::scaled_and_translated_fast(int a, int b, int c, int d, float scale,
                                                                    bool flag) const
    requires(!std::same_as<Impl, image_simple<3>>)
{
    const int w_s = pixel_width();
    const int h_s = pixel_height();
    int offset_x, offset_y, w_t, h_t;
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        // (width, height, offset_x, offset_y) here, (offset_x, offset_y, width, height) in the other stores.
        const int width = a, height = b;
        offset_x = c;
        offset_y = d;
        const int bpp = this->bytes_per_pixel();
        timer watch(image_operation_text<Impl>("scaled_and_translated_fast(int, int, int, int, float, bool) const") +
                        " " + std::to_string(width) + "x" + std::to_string(height),
                    true, uint64_t(std::max(w_s, width)) * uint64_t(std::max(h_s, height)) * uint64_t(bpp));
        w_t = width <= 0 ? 10 : width;
        h_t = height <= 0 ? 10 : height;
        // Tiny sources are not sampled at all; the caller still gets an image of the requested
        // size.
        if (w_s <= 2 || h_s <= 2)
            return image_unified(w_t, h_t, true);
        // With flag set, the passed offsets are replaced by ones computed from both sizes and the
        // scale. A huge or NaN scale can make these floats unfit for a plain cast, hence
        // saturated_int.
        if (flag) {
            offset_x = saturated_int(float(-(w_s / 2)) * scale + float(w_t / 2));
            offset_y = saturated_int(float(-(h_s / 2)) * scale + float(h_t / 2));
        }
        if (bpp != 1 && bpp != 4)
            throw exception("ERROR: only 1 and 4 BPP supported");
        image_unified result = freeimage_result(w_t, h_t, bpp);
        sample_scaled(result, readable_rows(), result.writable_rows(), scale, offset_x, offset_y);
        return result;
    } else {
        (void)flag;
        offset_x = a;
        offset_y = b;
        // Sizes of zero or less become 2 here, against 10 for FreeImage.
        w_t = c <= 0 ? 2 : c;
        h_t = d <= 0 ? 2 : d;
        image_unified holder;
        const image_unified& source = four_byte_source(*this, holder);
        image_unified result(w_t, h_t, false);
        if (result.readable_rows().first == nullptr)
            return result;
        // Sampling skips result pixels that miss the source, and a new image_simple holds
        // uninitialised memory, so the blank pixels have to be written beforehand.
        result.fill(typename fill_pixel<Impl>::type{});
        if (w_s <= 0 || h_s <= 0)
            return result;
        sample_scaled(result, source.readable_rows(), result.writable_rows(), scale, offset_x, offset_y);
        return result;
    }
}

// Chooses between two methods. If the source is smaller than the requested size in either
// direction, both directions are interpolated between two neighbours, even one that shrinks.
// Otherwise each result pixel is the average of the source area it covers, computed in two passes.
template <typename Impl>
image_unified<Impl> image_unified<Impl>::scaled_bilinear(int width, int height) const
    requires(!std::same_as<Impl, image_simple<3>>)
{
    const int bpp = pixel_bytes(*this);
    check_assertion(bpp == 1 || bpp == 4, __FILE__, __LINE__,
                    image_operation_text<Impl>("scaled_bilinear(int, int) const").c_str(), "bpp==1||bpp==4");
    const int w_r = width <= 0 ? 10 : width;
    const int h_r = height <= 0 ? 10 : height;
    image_unified result;
    if constexpr (std::is_same_v<Impl, image_freeimage>)
        result = freeimage_result(w_r, h_r, bpp);
    else
        result = image_unified(w_r, h_r, false);
    const int w_s = pixel_width();
    const int h_s = pixel_height();
    // An empty source gives the result back unsampled; the divisions by w_s and h_s below rely on
    // this return.
    if (w_s <= 0 || h_s <= 0 || result.readable_rows().first == nullptr)
        return result;
    image_unified holder;
    const image_unified& source = four_byte_source(*this, holder);
    const pixel_rows from = source.readable_rows();
    const pixel_rows to = result.writable_rows();

    if (w_s < width || h_s < height) {
        timer watch("upscaling", true, uint64_t(w_r) * uint64_t(h_r) * uint64_t(bpp));
        if (bpp == 1) {
            // 10-bit positions and 8-bit weights in integers; the offset centres the samples.
            const float step_x = float(double(w_s) * 1024.0 / double(w_r));
            const float step_y = float(double(h_s) * 1024.0 / double(h_r));
            // The whole-number enlargement factor, 0 for a direction that shrinks.
            const int off_x = w_r / w_s;
            const int off_y = h_r / h_s;
            struct tap {
                int i, below, f;
            };
            // Far enlargements would push the offset past the last pixel: positions stay on the picture.
            auto position = [](int t, float step, int offset, int count) {
                // Enlarging 100 columns to 400 gives a step of 256 and an offset of 4. Column 10
                // lands at 2560 + 4 − 480 = 2084, which is source pixel 2 with remainder 36, so a
                // weight of 9 out of 256 for pixel 3. Column 0 gives −476 and is held to 0.
                int64_t s = int64_t(float(t) * step) + offset - 480;
                s = std::max<int64_t>(s, 0);
                const int i = int(std::min<int64_t>(s >> 10, count - 1));
                // At the last pixel both taps are the same one, so the weight no longer matters
                // and nothing past the edge is read.
                return tap{i, std::min(i + 1, count - 1), int((s & 1023) >> 2)};
            };
            image_threaded_process<Impl>(result, [=](image_unified&, unified_pixel_iterator<Impl> begin,
                                                     unified_pixel_iterator<Impl> end, uint32_t) {
                const auto [first, last] = band_rows(to, begin, end);
                for (int y = first; y < last; ++y) {
                    const tap ty = position(y, step_y, off_y, h_s);
                    const uint8_t* top = from.row(ty.i);
                    const uint8_t* bottom = from.row(ty.below);
                    uint8_t* out = to.row(y);
                    for (int x = 0; x < w_r; ++x) {
                        const tap tx = position(x, step_x, off_x, w_s);
                        // Blends vertically in the left and right source columns, then
                        // horizontally between the two. The weights of each blend add up to 256,
                        // so a flat area of 255 stays 255 after the shift.
                        const int left = (top[tx.i] * (256 - ty.f) + bottom[tx.i] * ty.f) >> 8;
                        const int right = (top[tx.below] * (256 - ty.f) + bottom[tx.below] * ty.f) >> 8;
                        out[x] = uint8_t((left * (256 - tx.f) + right * tx.f) >> 8);
                    }
                }
            });
        } else {
            const float rx = float(w_s) / float(w_r);
            const float ry = float(h_s) / float(h_r);
            image_threaded_process<Impl>(result, result.rect(), [=](image_unified&, const QRect& band) {
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    // Unlike the 8-bit path, no centring offset is applied: for 100 columns to
                    // 400, column 10 lies at 2.5 and blends source pixels 2 and 3 with a weight of
                    // 128 each.
                    const float py = ry * float(y);
                    const int iy = std::min(int(py), h_s - 1);
                    const int fy = int((py - float(iy)) * 256.0f);
                    const uint8_t* top = from.row(iy);
                    const uint8_t* bottom = from.row(std::min(iy + 1, h_s - 1));
                    uint8_t* out = to.row(y);
                    for (int x = 0; x < w_r; ++x) {
                        const float px = rx * float(x);
                        const int ix = std::min(int(px), w_s - 1);
                        const int fx = int((px - float(ix)) * 256.0f);
                        const int right_x = std::min(ix + 1, w_s - 1);
                        // The four bytes of a pixel are blended independently, alpha like the
                        // colours, with no premultiplication.
                        for (int c = 0; c < 4; ++c) {
                            const int left = (top[4 * ix + c] * (256 - fy) + bottom[4 * ix + c] * fy) / 256;
                            const int right = (top[4 * right_x + c] * (256 - fy) + bottom[4 * right_x + c] * fy) / 256;
                            out[4 * x + c] = uint8_t((left * (256 - fx) + right * fx) >> 8);
                        }
                    }
                }
            });
        }
        return result;
    }

    // Shrinking: rows into an intermediate of the result's width, then its columns into the result.
    with_pixel_size(bpp, "scaled_bilinear", [&](auto size) {
        // Turns the run-time pixel size into a compile-time constant so that the intermediate can
        // be an image_simple<N>. The other sizes compile to nothing; the check at the top has
        // already ruled them out.
        constexpr int N = decltype(size)::value;
        if constexpr (N == 1 || N == 4) {
            // Holds the result's width but still the source's height, in a plain buffer whatever
            // store the image itself uses.
            image_unified<image_simple<N>> middle(w_r, h_s, false);
            const pixel_rows mid = middle.writable_rows();
            // This call returns only after every band is done, so the column pass never reads an
            // unfinished row.
            image_threaded_process<image_simple<N>>(middle, middle.rect(), [=](auto&, const QRect& band) {
                for (int y = band.top(); y <= band.bottom(); ++y)
                    for (int c = 0; c < N; ++c)
                        average_line(from.row(y) + c, N, w_s, mid.row(y) + c, N, w_r);
            });
            // The rectangle of the intermediate is used only for its columns, which match the
            // result's. Each average runs down a full column, so the bands must be split by
            // columns; row bands would have several threads writing the same pixels.
            image_threaded_process<image_simple<N>>(
                middle, middle.rect(),
                [=](auto&, const QRect& band) {
                    for (int x = band.left(); x <= band.right(); ++x)
                        for (int c = 0; c < N; ++c)
                            average_line(mid.at(x, 0) + c, mid.stride, h_s, to.at(x, 0) + c, to.stride, h_r);
                },
                true);
        }
    });
    return result;
}

// The bodies are in this source file, so other files link against the instantiations listed here.
// Three-channel images get only translated; the requires clauses keep them out of the scaling
// methods.
template image_unified<image_simple<1>> image_unified<image_simple<1>>::translated(int, int, const pixel<1>&) const;
template image_unified<image_simple<3>> image_unified<image_simple<3>>::translated(int, int, const pixel<3>&) const;
template image_unified<image_simple<4>> image_unified<image_simple<4>>::translated(int, int, const pixel<4>&) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::translated(int, int, const pixel_argb&) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::translated(int, int,
                                                                                    const pixel_argb&) const;

template image_unified<image_simple<1>> image_unified<image_simple<1>>::scaled_fast(int, int) const;
template image_unified<image_simple<4>> image_unified<image_simple<4>>::scaled_fast(int, int) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::scaled_fast(int, int) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::scaled_fast(int, int) const;

template image_unified<image_simple<1>> image_unified<image_simple<1>>::scaled_bilinear(int, int) const;
template image_unified<image_simple<4>> image_unified<image_simple<4>>::scaled_bilinear(int, int) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::scaled_bilinear(int, int) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::scaled_bilinear(int, int) const;

template image_unified<image_simple<1>>
image_unified<image_simple<1>>::scaled_and_translated_fast(int, int, int, int, float, bool) const;
template image_unified<image_simple<4>>
image_unified<image_simple<4>>::scaled_and_translated_fast(int, int, int, int, float, bool) const;
template image_unified<image_freeimage>
image_unified<image_freeimage>::scaled_and_translated_fast(int, int, int, int, float, bool) const;
template image_unified<image_crossbreed>
image_unified<image_crossbreed>::scaled_and_translated_fast(int, int, int, int, float, bool) const;

} // namespace ov
