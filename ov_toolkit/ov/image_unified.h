#pragma once

#include "ov/exiftool.h"
#include "ov/image_crossbreed.h"
#include "ov/image_freeimage.h"
#include "ov/image_save.h"
#include "ov/image_simple.h"
#include "ov/out_of_memory.h"
#include "ov/png_buffer.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace ov {

/// A position in an image's pixels for per-pixel callbacks: the current pixel, the image's first pixel
/// (row 0, column 0), the width and the bytes per pixel of the image kind. Moving steps one pixel; two
/// iterators are equal when their pixel pointers are. Rows of 32- and 64-bit images are contiguous, so the
/// column and row follow from the distance to the first pixel.
template <typename Impl>
struct unified_pixel_iterator {
    uint8_t* pixel = nullptr;
    uint8_t* first = nullptr;
    int width = 0;
    int bytes_per_pixel = 0;

    unified_pixel_iterator& operator++()
    {
        pixel += bytes_per_pixel;
        return *this;
    }
    unified_pixel_iterator operator++(int)
    {
        unified_pixel_iterator before = *this;
        pixel += bytes_per_pixel;
        return before;
    }
    bool operator==(const unified_pixel_iterator& other) const { return pixel == other.pixel; }

    /// Pixels from the first pixel.
    int64_t index() const { return (pixel - first) / bytes_per_pixel; }
    /// Column.
    int x() const { return int(index() % width); }
    /// Row.
    int y() const { return int(index() / width); }
    /// The current pixel read as T (ov::pixel_argb for 4-byte kinds, uint16_t[4] R, G, B, A for 64-bit ones).
    template <typename T>
    T& as() const
    {
        return *reinterpret_cast<T*>(pixel);
    }
};

/// The rows of an image's pixels, taken once on the calling thread and handed to band kernels: row y starts
/// at first + y * stride; `bytes_per_pixel` bytes a pixel. Null `first` without pixels.
struct pixel_rows {
    uint8_t* first = nullptr;
    int64_t stride = 0;
    int bytes_per_pixel = 0;
    int width = 0;
    int height = 0;

    /// Row y, counted from the top.
    uint8_t* row(int y) const { return first + int64_t(y) * stride; }
    /// The pixel at column x of row y; no bounds check.
    uint8_t* at(int x, int y) const { return row(y) + int64_t(x) * bytes_per_pixel; }
};

/// The value `fill` writes: the store's own pixel type, `ov::pixel_argb` for FreeImage and crossbreed images.
template <typename Impl>
struct fill_pixel {
    using type = typename Impl::pixel_type;
};
template <>
struct fill_pixel<image_freeimage> {
    using type = pixel_argb;
};
template <>
struct fill_pixel<image_crossbreed> {
    using type = pixel_argb;
};

/// Makes `target` a 32-bit bitmap of the QImage's size holding its pixels (row y of the QImage in scan line
/// y), without a profile. A QImage not of 4 bytes a pixel is read as its ARGB32 conversion. When the bitmap
/// (or that conversion) cannot be had for a non-empty size, the out-of-memory box is shown and nothing is
/// copied. GUI thread (the box).
void copy_qimage_pixels(image_freeimage& target, const QImage& source);

/// The orientation code (2 … 8) that an ExifTool Orientation text asks for, tested case-sensitively in the
/// order "Rotate 180" 3, "Mirror vertical" 4, "Mirror horizontal and rotate 270 CW" 5, "Rotate 270 CW" 6,
/// "Mirror horizontal and rotate 90 CW" 7, "Rotate 90 CW" 8, "Mirror horizontal" 2; 1 for any other text.
int orientation_code(const QString& text);

/// An image of one of the pixel stores `ov::image_simple<1>`, `<3>`, `<4>`, `ov::image_freeimage` or
/// `ov::image_crossbreed`, with the EXIF tags and format flags of the file it came from. Copies copy pixels,
/// tags and flags. Not thread-safe; kernels write disjoint stripes.
template <typename Impl>
class image_unified : public Impl {
public:
    exif_tag_map metadata; ///< ExifTool tag name to value, filled when loaded with its tags
    bool is_jpeg = false;  ///< came from a JPEG file
    bool is_tiff = false;  ///< came from a TIFF file
    bool is_raw = false;   ///< came from a camera RAW file

    /// No pixels.
    image_unified() = default;

    /// An image of exactly that size. With `fill`, one-byte and three-byte stores are zero and four-byte ones
    /// opaque black (0xFF000000); without it the FreeImage store is zero and the others unspecified. A simple
    /// store that cannot be allocated throws std::bad_alloc; a crossbreed image shows the out-of-memory box
    /// and stays null.
    image_unified(int width, int height, bool fill)
    {
        if constexpr (std::is_same_v<Impl, image_freeimage>) {
            if (fill)
                static_cast<Impl&>(*this) = image_freeimage(width, height, pixel_argb(0xFF000000u));
            else
                static_cast<Impl&>(*this) = image_freeimage(width, height);
        } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
            this->assign(QImage(width, height, QImage::Format_ARGB32));
            if (this->isNull()) {
                if (width != 0 && height != 0)
                    report_out_of_memory(QSize(width, height));
            } else if (fill) {
                this->QImage::fill(0xFF000000u);
            }
        } else {
            static_cast<Impl&>(*this) = Impl(width, height);
            if (fill && this->pixel_count > 0) {
                if constexpr (Impl::bytes_per_pixel() == 4) {
                    const pixel_argb black(0xFF000000u);
                    std::fill_n(reinterpret_cast<pixel_argb*>(this->data), this->pixel_count, black);
                } else {
                    std::memset(this->data, 0, this->byte_count());
                }
            }
        }
    }

    /// The display copy of a FreeImage image: ARGB32 holding its pixels as 32 bits; without tags and flags.
    explicit image_unified(const image_freeimage& source)
        requires std::same_as<Impl, image_crossbreed>
    {
        this->take_pixels_of(source);
    }
    /// ARGB32 holding a copy of the four-byte pixels; without tags and flags.
    explicit image_unified(const image_simple<4>& source)
        requires std::same_as<Impl, image_crossbreed>
    {
        this->take_pixels_of(source);
    }
    /// A deep copy of the QImage in its own format; without tags and flags.
    explicit image_unified(const QImage& source)
        requires std::same_as<Impl, image_crossbreed>
    {
        static_cast<QImage&>(*this) = source.copy();
    }
    /// A 32-bit FreeImage image of the QImage's size and pixels (ARGB32's bytes B, G, R, A as they are), as a
    /// pasted picture arrives: no profile, no tags, flags false. See `copy_qimage_pixels` for other formats and
    /// for a bitmap that cannot be allocated. GUI thread.
    explicit image_unified(const QImage& source)
        requires std::same_as<Impl, image_freeimage>
    {
        copy_qimage_pixels(*this, source);
    }

    /// A blank image as the target of a resize: a width or height of 0 or less becomes 10. FreeImage: 8-bit
    /// zeros for `bytes_per_pixel` 1, else 32-bit zeros; crossbreed: opaque white; simple: unspecified.
    static image_unified make_blank(int width, int height, int bytes_per_pixel)
    {
        if (width <= 0)
            width = 10;
        if (height <= 0)
            height = 10;
        image_unified blank;
        if constexpr (std::is_same_v<Impl, image_freeimage>) {
            if (bytes_per_pixel == 1)
                static_cast<Impl&>(blank) = image_freeimage(width, height, 0);
            else
                static_cast<Impl&>(blank) = image_freeimage(width, height);
        } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
            blank.assign(QImage(width, height, QImage::Format_ARGB32));
            if (blank.isNull())
                report_out_of_memory(QSize(width, height));
            else
                blank.QImage::fill(0xFFFFFFFFu);
        } else {
            static_cast<Impl&>(blank) = Impl(width, height);
        }
        return blank;
    }

    /// Saves the picture as `filename` through `save_with_metadata`: the pixels and then, unless
    /// `skip_metadata`, the metadata through the ExifTool bridge (the image's own tags when `copy_metadata`, the
    /// orientation set upright when `reset_orientation`, and the pixel size as "ExifImageWidth"/
    /// "ExifImageHeight") go into a new file that replaces `filename` only when both were written. `format` names
    /// the QImage writer (empty: by the suffix; not used by the FreeImage store), `quality` -1 is the writer's
    /// default, `encoder` chooses the FreeImage store's encoder. False when anything failed, `filename` then being
    /// as it was; `step`, when given, says where the save stopped. The tag map is not changed. GUI thread; blocks
    /// until the bridge answers or times out.
    bool save(const QString& filename, const std::string& format, int quality, int encoder, bool copy_metadata,
              bool reset_orientation, bool skip_metadata, save_step* step = nullptr)
    {
        return save_with_metadata(
            filename, metadata, pixel_width(), pixel_height(), copy_metadata, reset_orientation, skip_metadata,
            [&](const QString& path) {
                if constexpr (std::is_same_v<Impl, image_freeimage>)
                    return image_freeimage::save(path, quality, encoder);
                else
                    return save_image_pixels(static_cast<const Impl&>(*this), path, format, quality);
            },
            step);
    }

    /// QRect(0, 0, width, height) of the pixels: (0, 0) to (−1, −1) for an empty image.
    QRect rect() const { return QRect(0, 0, pixel_width(), pixel_height()); }

    /// The picture as a PNG file image in a malloc block (8-bit channels, rows top first): three-byte stores
    /// as their bytes are (RGB), four-byte ones as R, G, B, A from their B, G, R, A (a QImage not ARGB32 or RGB32
    /// is converted to ARGB32 first). Empty for an empty picture, for one-byte pictures, for FreeImage bitmaps
    /// that are not 32-bit and when the encoder fails. Throws std::bad_alloc when the block cannot be had.
    /// Any thread, for an image no other thread writes.
    png_buffer encode_png_to_memory() const;

    /// The picture moved by whole pixels: a positive `dx` moves it left, a positive `dy` down; what it leaves
    /// uncovered is `fill`. (0, 0) gives a copy with tags and flags; other offsets a picture of the same size
    /// without them (FreeImage: 32-bit, no profile). FreeImage pictures must hold 32-bit pixels (the assertion
    /// "bpp_==4", on the calling thread). Calling thread blocks while the row stripes run.
    image_unified translated(int dx, int dy, const typename fill_pixel<Impl>::type& fill) const;

    /// Nearest-pixel resize to width × height, without tags and flags. Simple and crossbreed stores: positions
    /// aligned at the top-left corner, sides of 0 or less become 1, an empty source comes back as its copy.
    /// FreeImage store: sides of 0 or less become 10, a source 2 pixels or fewer across or down comes back as
    /// its copy; one-byte positions round, four-byte ones sit 1.5 source pixels on; other depths throw
    /// ov::exception "ERROR: only 1 and 4 BPP supported" before anything runs. Calling thread blocks.
    image_unified scaled_fast(int width, int height) const
        requires(!std::same_as<Impl, image_simple<3>>);

    /// Resize to width × height (sides of 0 or less become 10), without tags and flags: area averaging when
    /// neither side grows, else bilinear enlargement (one byte in 10-bit fixed point, four bytes with float
    /// positions and 8-bit weights; timed as "upscaling"). Pixels of 1 or 4 bytes only (the assertion
    /// "bpp==1||bpp==4", on the calling thread). An empty source gives the blank result. Calling thread blocks.
    image_unified scaled_bilinear(int width, int height) const
        requires(!std::same_as<Impl, image_simple<3>>);

    /// Nearest-pixel sampling at x · scale + x offset, y · scale + y offset (truncated), zero where that falls
    /// outside the source; no tags or flags. The arguments differ by store:
    /// - simple and crossbreed stores: (x offset, y offset, width, height, scale, unused); sides of 0 or less
    ///   become 2.
    /// - FreeImage store: (width, height, x offset, y offset, scale, centre); sides of 0 or less become 10; with
    ///   `centre` the offsets become −(w_s / 2) · scale + w_t / 2 and likewise down; a source 2 pixels or fewer
    ///   across or down gives opaque black; 1- and 4-byte pixels only (ov::exception "ERROR: only 1 and 4 BPP
    ///   supported"); the call times itself under its full signature and the size asked for.
    /// Calling thread blocks.
    image_unified scaled_and_translated_fast(int a, int b, int c, int d, float scale, bool flag) const
        requires(!std::same_as<Impl, image_simple<3>>);

    /// The picture turned by `degrees` (clockwise as displayed) about (width / 2, height / 2), same size and
    /// pixel size, without tags and flags; uncovered areas repeat the edge pixels. Bilinear or nearest-pixel
    /// sampling (positions rounded); AVX2 or SSE2 kernel by `use_avx2`. An angle equal to 0 gives a copy with
    /// tags and flags; a NaN or infinite angle throws ov::exception; a FreeImage picture must hold 32-bit
    /// pixels (the pixel accessor's assertion, on the calling thread). Times itself under its full signature.
    /// Calling thread blocks while the row stripes run.
    image_unified rotated(float degrees, bool bilinear) const;

    /// Fills the polygon (closed from the last point to the first) by the even-odd rule, row by row: spans
    /// from a crossing up to, not including, the next. With `alpha_only` (four-byte stores) only the alpha
    /// byte takes the colour's. The number of pixels written. FreeImage pictures must hold 32-bit pixels (the
    /// assertion "bpp_==4", before anything is drawn); a crossbreed QImage of another depth becomes ARGB32.
    /// Calling thread; takes no lock.
    int fill_polygon(const std::vector<QPoint>& points, const typename fill_pixel<Impl>::type& colour,
                     bool alpha_only = false);
    /// A one-pixel line in the colour, clipped to the picture. FreeImage pixels are written through the pixel
    /// accessor (its assertion at the first pixel for other depths).
    void draw_line(int x0, int y0, int x1, int y1, const typename fill_pixel<Impl>::type& colour);
    /// A line of `width` with a soft edge (full up to hardness · width / 2 from the segment, none beyond
    /// (1 − hardness / 2) · width; a hardness of 1 or more is a hard edge at width / 2), blended into the
    /// pixels; narrower than 4 it also gets a one-pixel core in the plain colour. A join point other than
    /// (0, 0) gives the segment from (x0, y0) to it a band of `join_width` and `join_hardness` (each negative:
    /// this line's own) that pixels it covers at least as well are left to. Same depth rules as fill_polygon.
    void draw_line_aa(int x0, int y0, int x1, int y1, const typename fill_pixel<Impl>::type& colour, float width,
                      float hardness, int join_x, int join_y, float join_width, float join_hardness);
    /// draw_line_aa from each point to the next (and from the last to the first when `closed`), without joins;
    /// nothing for fewer than two points.
    void draw_polyline(const std::vector<QPoint>& points, const typename fill_pixel<Impl>::type& colour, float width,
                       float hardness, bool closed);

    /// Width in pixels, whatever the store.
    int pixel_width() const
    {
        if constexpr (std::is_same_v<Impl, image_freeimage> || std::is_same_v<Impl, image_crossbreed>)
            return this->width();
        else
            return this->width;
    }
    /// Height in rows, whatever the store.
    int pixel_height() const
    {
        if constexpr (std::is_same_v<Impl, image_freeimage> || std::is_same_v<Impl, image_crossbreed>)
            return this->height();
        else
            return this->height;
    }

    /// Rows for writing, taken on the calling thread: a QImage that shares its buffer with another is
    /// detached first, so writing never changes the other image.
    pixel_rows writable_rows()
    {
        pixel_rows rows = readable_rows();
        if constexpr (std::is_same_v<Impl, image_crossbreed>) {
            if (!this->isNull())
                rows.first = this->bits();
        }
        return rows;
    }
    /// Rows for reading only (a shared QImage stays shared).
    pixel_rows readable_rows() const
    {
        pixel_rows rows;
        rows.width = pixel_width();
        rows.height = pixel_height();
        rows.bytes_per_pixel = this->bytes_per_pixel();
        if constexpr (std::is_same_v<Impl, image_freeimage>) {
            if (this->bitmap != nullptr) {
                rows.first = this->scan_line(0);
                rows.stride = this->pitch();
            }
        } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
            if (!this->isNull()) {
                rows.first = const_cast<uint8_t*>(this->constBits());
                rows.stride = this->bytesPerLine();
            }
        } else {
            rows.first = reinterpret_cast<uint8_t*>(this->data);
            rows.stride = int64_t(this->width) * Impl::bytes_per_pixel();
        }
        return rows;
    }

    /// Sets every pixel to `value`, in row bands on the thread pool. FreeImage images must have 32-bit
    /// pixels (assertion "bpp_==4", thrown on the calling thread). Calling thread blocks.
    void fill(const typename fill_pixel<Impl>::type& value);

    /// The mean of the blue, green and red bytes over the whole image, truncated, as an opaque colour; opaque
    /// black for an empty image. Runs as one band on a thread of its own.
    pixel_argb average_color()
        requires std::same_as<Impl, image_crossbreed>;

    /// Mirrors or turns the image in place: 2 left-right, 3 half turn, 4 top-bottom, 5 transpose, 6 quarter
    /// turn counter-clockwise, 7 transverse, 8 quarter turn clockwise (codes 5 to 8 swap width and height);
    /// other codes change nothing. Every pixel size is turned whole. Tags, flags and (FreeImage) the profile
    /// are kept. A result that cannot be allocated leaves the image unchanged (std::bad_alloc for the simple
    /// and FreeImage stores, the out-of-memory box for crossbreed images). Calling thread blocks.
    void correct_orientation(int code);

    /// Maps the colour channels through a power curve (alpha kept): 1 and 4 bytes per pixel by a 256-entry
    /// table, 8 bytes (FreeImage only) by a 65536-entry one. Other sizes print one line on std::cout and leave
    /// the image unchanged. Times itself ("gamma"). Calling thread blocks.
    void gamma(float exponent);

    /// Stretches the colour channels (alpha kept) so that `percent` % of the pixels end at black and as many
    /// at white, by the brightness histogram of R + G + B: 4 bytes per pixel, or 8 (FreeImage only). Other
    /// sizes print one line on std::cout and leave the image unchanged. Times itself ("adjust_black_white").
    /// Calling thread blocks.
    void adjust_black_white(float percent);

    /// Adds a soft black shadow below the covered shape (`ov::shadow_artificial_sse2`/`_avx2`, numbers as there).
    /// Asserts four bytes per pixel (`ov::image_simple<1>` always fails); a strength not above 0 does nothing.
    void shadow_artificial(float strength, float shadow_blur, float mask_blur, float mask_offset, float mask_spread)
        requires(!std::is_same_v<Impl, image_simple<3>>);
    /// Box blur (`ov::blur_box_bpp1`/`_bpp4`). A radius of 0 or less does nothing; a FreeImage image of one byte per
    /// pixel is left as it is, other sizes but 4 throw ov::exception.
    void blur_box(int radius, bool rows, bool columns)
        requires(!std::is_same_v<Impl, image_simple<3>>);
    /// Transparent-adjacent blur (`ov::blur_transparent_adjacent_bpp1`/`_bpp4`). A radius of 0 or less does
    /// nothing; FreeImage sizes other than 1 and 4 bytes throw ov::exception.
    void blur_transparent_adjacent(int radius)
        requires(!std::is_same_v<Impl, image_simple<3>>);
    /// Shrink from transparent (`ov::shrink_from_transparent_bpp1`), one-byte images only: others throw
    /// ov::exception. A radius of 0 or less does nothing.
    void shrink_from_transparent(int radius)
        requires(!std::is_same_v<Impl, image_simple<3>>);
    /// Stack blur of four-byte pixels on the calling thread, every byte a channel: each byte becomes the
    /// triangle-weighted mean (weights r + 1 − |k|, edges repeated) along its row, truncated, then along its
    /// column. One- and three-byte stores and FreeImage images of other than four bytes throw ov::exception.
    /// Times itself ("blur"). std::bad_alloc before any pixel changes when the work planes cannot be had.
    void blur(int radius);
    /// Replaces the image by the PNG in `data` (`size` bytes): `ov::image_simple<3>` gets R, G, B; four-byte stores
    /// (`ov::image_simple<4>`, `ov::image_crossbreed`, a 32-bit FreeImage bitmap for FreeImage images of 3 or 4
    /// bytes per pixel) get B, G, R, A with alpha 255 where the file has none. Prints "w: … h: … channels: … "
    /// once decoded. False, with the image unchanged and nothing printed, for an empty or undecodable PNG and for
    /// stores of other pixel sizes; false also after the out-of-memory box of a crossbreed image.
    bool load_png_from_memory(const uint8_t* data, size_t size);

    /// Replaces the image by the file's picture. Unless the name begins with ":" or `plain` is set: sets the
    /// format flags from the suffix, replaces `metadata` by the file's tags from ExifTool (with an
    /// "Orientation" entry, empty when the file has none) and, with `apply_orientation`, turns the picture
    /// upright from that text (not for TIFF files in the Qt-loaded stores, whose reader leaves them as stored,
    /// and not for pictures the camera RAW decoder has turned already). A camera RAW file then gets gamma
    /// 0.45454544 and a 0.1 % black and white stretch. True when the image has pixels afterwards. `reserved`
    /// is unused. Blocks while ExifTool answers; GUI thread (the ExifTool bridge runs there).
    bool load_with_exif(const QString& file_name, bool plain, bool reserved, bool apply_orientation);

    /// The position of the first pixel of row y (y == height: just past the last row). For the pixel form
    /// of the striped processing: rows of the image's own stride.
    unified_pixel_iterator<Impl> iterator_at_row(int y)
    {
        unified_pixel_iterator<Impl> it;
        it.width = pixel_width();
        it.bytes_per_pixel = this->bytes_per_pixel();
        if constexpr (std::is_same_v<Impl, image_freeimage>) {
            if (this->bitmap == nullptr)
                return it;
            it.first = this->scan_line(0);
            it.pixel = this->scan_line(y);
        } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
            if (this->isNull())
                return it;
            it.first = this->bits();
            it.pixel = it.first + int64_t(y) * this->bytesPerLine();
        } else {
            it.first = reinterpret_cast<uint8_t*>(this->data);
            it.pixel = reinterpret_cast<uint8_t*>(this->scan_line(y));
        }
        return it;
    }
};

} // namespace ov
