#pragma once

#include "ov/exception.h"
#include "ov/exiftool.h"
#include "ov/pixel.h"

#include <FreeImage.h>
#include <lcms2.h>

#include <QByteArray>
#include <QFileInfoList>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

/// Where pictures whose profile lacks a D50 illuminant are converted to: 0 sRGB, 1 AdobeRGB, anything else
/// sRGB with an error line. Process-wide, 0 at start; the main window sets it from "d50_fallback_profile".
inline int d50_fallback_choice = 0;
/// The same selector under the name the main window uses.
inline int& d50_fallback_adobe = d50_fallback_choice;

/// Initialises FreeImage once per process (thread-safe) with the toolkit's error channels; FreeImage is
/// de-initialised at exit.
void freeimage_init();
/// FreeImage's message sink: "FreeImage Error (fif=..., format=... Format): '...'" on std::cerr.
void freeimage_error_handler(FREE_IMAGE_FORMAT fif, const char* message);
/// Little CMS's error sink: "LCMS2 Error (code): text" on std::cerr.
void lcms_error_handler(cmsContext context, cmsUInt32Number code, const char* text);

/// A FreeImage bitmap with its ICC profile and the Little CMS transforms between that profile and a target
/// (sRGB after a load). Scan line 0 is the top row. 32-bit pixels are `ov::pixel_argb` (B, G, R, A), 64-bit
/// pixels four 16-bit words R, G, B, A. Owns all four handles. One image must not be used from two threads
/// at once, except for disjoint stripes of its pixels.
class image_freeimage {
public:
    FIBITMAP* bitmap = nullptr;                          ///< the pixels; null in an empty image
    cmsHTRANSFORM icc_profile_transform = nullptr;         ///< image profile to target profile
    cmsHTRANSFORM icc_profile_transform_reverse = nullptr; ///< target profile to image profile
    cmsHPROFILE icc_profile = nullptr;                     ///< the image's profile, also embedded in `bitmap`

    /// Empty image.
    image_freeimage();
    /// 32-bit bitmap of zeros; no bitmap when FreeImage cannot allocate it (a size of 0 included).
    image_freeimage(int width, int height);
    /// 32-bit bitmap with every pixel set to `fill`.
    image_freeimage(int width, int height, const pixel_argb& fill);
    /// 8-bit bitmap with every pixel set to `fill`.
    image_freeimage(int width, int height, const pixel<1>& fill);
    /// 8-bit bitmap with every pixel set to the low byte of `value`.
    image_freeimage(int width, int height, int value);
    /// Loads the file (see `load`); the bool is not used.
    image_freeimage(QString file_name, bool, const exif_tag_map& tags);
    /// Loads the file named in UTF-8, without tags.
    explicit image_freeimage(const std::string& file_name);
    /// Loads the file named in Latin-1, without tags.
    explicit image_freeimage(const char* file_name);

    /// Clones the bitmap; the copy's profile comes from the embedded bytes and its transforms go to sRGB.
    image_freeimage(const image_freeimage& other);
    /// Clones the bitmap and takes over its embedded profile (`set_icc_profile`).
    image_freeimage& operator=(const image_freeimage& other);
    image_freeimage(image_freeimage&& other) noexcept;
    image_freeimage& operator=(image_freeimage&& other) noexcept;
    ~image_freeimage();

    /// A bitmap of 8 bits per pixel or more is present.
    bool is_valid() const;
    int width() const;
    int height() const;
    /// Bits per pixel / 8 (0 without a bitmap and for 1- and 4-bit bitmaps).
    int bytes_per_pixel() const;
    /// Bytes per scan line.
    int pitch() const;
    /// Plane count of the bitmap's header (1); 0 without a bitmap.
    int planes() const;
    /// Scan line 0, the top row.
    uint8_t* bits();
    const uint8_t* bits() const;
    /// Row y counted from the top; y == height gives the end of the last row.
    uint8_t* scan_line(int y) const;
    /// bytes_per_pixel * width * height, in 64 bits so that huge pictures do not wrap.
    int64_t byte_count() const;
    /// FreeImage's record of the embedded ICC profile (data may be null).
    FIICCPROFILE* embedded_icc_profile() const;

    /// The 32-bit pixel at column x of row y, no bounds check; asserts four bytes per pixel.
    pixel_argb& get(int x, int y) const;
    /// The whole 32-bit image as a view; asserts four bytes per pixel. {null, 0, 0, 0} for an empty bitmap.
    image_access_argb32 to_image_access_argb32();

    /// Replaces the bitmap by its grey plane: (B + G + R) / 3 of 32-bit, (R + G + B) / 768 of 64-bit pixels.
    /// Nothing below 16 bits; other depths throw the assertion "bpp==4||bpp==8". The profile is not carried.
    void convert_to_8_bits();
    /// To 32 bits (B, G, R, A), keeping the embedded profile record; nothing at 4 bytes per pixel.
    void convert_to_32_bits();
    /// To 64 bits (RGBA16), keeping the embedded profile record; nothing at 8 bytes per pixel.
    void convert_to_64_bits();
    /// To 1, 2, 3, 4, 6 or 8 bytes per pixel (grey, grey16, BGR, BGRA, RGB16, RGBA16); other values do
    /// nothing. The profile record is not carried.
    void convert_to_bytes_per_pixel(int bytes);

    /// Replaces the image by the file's picture, converted to 32 or 64 bits, with its profile (embedded, or
    /// guessed from the tags "ColorSpace" and "InteropIndex") and transforms to sRGB. The file is opened as
    /// `open_picture_file` opens it (image_file_types.h). Success shows as `is_valid`; failures leave an empty or invalid image and
    /// log lines.
    void load(QString file_name, const exif_tag_map& tags);
    /// What a load from a descriptor asks for once the pixels are decoded: the picture's tags, and the orientation
    /// code (1 to 8, as `correct_orientation` turns it) to turn it by.
    struct tags_and_turn {
        exif_tag_map tags;
        int code = 1;
    };
    /// The same, decoded from `descriptor` (a regular file open for reading at its start; the caller keeps it);
    /// `file_name` only names the picture in log lines and gives its format when the contents do not.
    /// `after_decode` is called once the pixels are decoded, before their tags or turn are needed (not at all
    /// when nothing decoded), so that ExifTool can read the file meanwhile. The picture is turned where that
    /// costs no pass of its own; returns the code still to apply (1 when nothing is left; always 1 for camera
    /// RAW pictures, which come turned by the camera's orientation already).
    int load(int descriptor, const QString& file_name, const std::function<tags_and_turn()>& after_decode);
    /// The same from bytes in memory; the format comes from the contents alone.
    void loadFromData(const QByteArray& bytes, const exif_tag_map& tags);

    /// Writes the image; the format follows the file name's suffix (encoder 2 with 32 bits writes PNG
    /// whatever the suffix). `quality`: JPEG 0..100, PNG compression (-1 fast, 0..9 none, 10..99 level / 10,
    /// 100 and above 9), -1 each format's default. True when the file was written. The image is unchanged.
    /// The file is written where it stands; `image_unified::save` gives it a new file that replaces the old one.
    bool save(const QString& file_name, int quality, int encoder);
    /// The same; the middle argument is ignored.
    bool save(const QString& file_name, const std::string& ignored, int quality, int encoder);

    /// Rebuilds both transforms between the two profiles (perceptual; 8-bit BGRA up to 32 bits per pixel,
    /// 16-bit RGBA above). A null profile or a failed transform leaves nulls and an error line.
    void create_transform(cmsHPROFILE from_profile, cmsHPROFILE to_profile, cmsUInt32Number flags);
    /// Transforms from the image's profile to `target`; the caller keeps `target`.
    void set_target_profile(cmsHPROFILE target);
    /// Image profile to target profile; may be null.
    cmsHTRANSFORM get_icc_profile_transform() const;
    /// Target profile to image profile; may be null.
    cmsHTRANSFORM get_icc_profile_transform_reverse() const;
    /// Transforms that copy pixels unchanged.
    void set_null_transform();
    /// Makes a private copy of `profile` the image's profile, embeds it and builds transforms to sRGB; null
    /// removes the profile and leaves the transforms. The caller keeps `profile`.
    void set_icc_profile(cmsHPROFILE profile);
    /// Embeds the record's bytes and opens them as the image's profile, with transforms to sRGB; a record
    /// without data removes the profile and leaves the transforms.
    void set_icc_profile(const FIICCPROFILE* record);
    /// Takes over the other image's embedded profile.
    void copy_icc_profile(const image_freeimage& other);
    /// The embedded profile's header names D50 (X 63190, Y 65536, Z 54061 in s15Fixed16) as its illuminant.
    bool has_d50_illuminant() const;

private:
    /// A copy of the record's bytes; empty without data.
    static QByteArray record_bytes(const FIICCPROFILE* record);
    /// The profile serialised; empty for a null profile or when it cannot be serialised.
    static QByteArray profile_bytes(cmsHPROFILE profile);
    /// Makes `bytes` the image's embedded record and profile, with transforms to sRGB; empty bytes remove
    /// the profile and leave the transforms.
    void adopt_profile(const QByteArray& bytes);
    /// Opens `bytes` as the image's profile (the previous one already closed) with transforms to sRGB.
    void open_profile(const QByteArray& bytes);
    /// Embeds a copy of `from`'s profile record in `to`.
    static void carry_profile(FIBITMAP* from, FIBITMAP* to);
    /// Replaces the bitmap by its converted successor (nothing when null), optionally with the profile record.
    void take_converted(FIBITMAP* converted, bool keep_profile);
    void delete_transforms();
    void clear();
    /// Where a picture is decoded from: an open file or bytes in memory.
    struct picture_input;
    /// The shared part of the loads; returns the orientation code still to apply.
    int decode(picture_input& input, const QString& file_name, bool from_file,
               const std::function<tags_and_turn()>& after_decode);
    /// Opens the decoded bitmap's embedded profile, else one its EXIF tags name, as the image's profile;
    /// returns the profile's bytes to embed again after the conversion (empty when it has none).
    QByteArray open_decoded_profile(const exif_tag_map& tags, const QString& subject, const char* function);
    /// Turns the decoded bitmap top-down, and by `code` where that costs no pass of its own, as 32-bit
    /// B, G, R, A or 64-bit RGBA16 where a conversion takes its layout; returns the code still to apply.
    int make_upright_32_or_64_bits(int code);
    /// Converts the pixels into the D50 fallback space, which becomes the image's profile; keeps them as they
    /// are when no transform can be made.
    void convert_to_d50_fallback(const QString& subject);
};


/// A bitmap whose pixels are not set, for a picture written whole right after it is made: a large one on huge
/// pages (huge_pages::allocate) rather than in FreeImage's memory, which FreeImage clears first. FreeImage's own
/// pitch and header either way. Null when the memory cannot be had. Release with unload_bitmap. Any thread.
FIBITMAP* allocate_unset_bitmap(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red_mask = 0,
                                unsigned green_mask = 0, unsigned blue_mask = 0);
/// FreeImage_Unload, with the pixels where allocate_unset_bitmap gave them. Null is allowed. Any thread.
void unload_bitmap(FIBITMAP* bitmap);

/// The profile ":/data/icc/AdobeRGB1998.icc", owned by the caller; null (and a line on std::cout) when the
/// resource cannot be read.
cmsHPROFILE load_adobe_rgb_profile();

/// Reverses the byte order of a 32-bit value.
uint32_t swap_endian32(uint32_t value);
/// An s15Fixed16Number as a double.
double s15fixed16_to_double(int32_t value);
/// A double as an s15Fixed16Number, floor(x * 65536 + 0.5).
int32_t double_to_s15fixed16(double value);

/// FreeImage's save flags for a format and a quality (see `image_freeimage::save`).
int freeimage_save_flags(FREE_IMAGE_FORMAT format, int quality);

/// The FreeImage format of a file: its signature when it exists, else its lower-cased suffix.
FREE_IMAGE_FORMAT format_from_file_name(const QString& file_name);

/// The folder's files named *.jpg, *.jpeg, *.bmp, *.png, *.tiff or *.tif (no links, no folders), by name.
QFileInfoList folder_image_files(const QString& folder);
/// The same list under the name the image area uses.
inline QFileInfoList folder_image_filters(const QString& folder)
{
    return folder_image_files(folder);
}

} // namespace ov
