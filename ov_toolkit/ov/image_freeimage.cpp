/*
 * Manages a FreeImage bitmap together with its ICC profile and the two Little CMS transforms made
 * from it. Constructors allocate, load or clone the pixels; conversions build a second bitmap and
 * swap it in, so pointers into the old pixels end there. Profiles travel as plain bytes: they are
 * copied out of a record or handle, embedded in the bitmap, then opened again to build transforms
 * to sRGB. Large unset bitmaps may use pixel memory that FreeImage does not own, so the class
 * releases its bitmaps through unload_bitmap, which knows such blocks by their address.
 */
#include "ov/image_freeimage.h"

#include "memory/huge_pages.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <unordered_set>

namespace ov {

namespace {

// The pixel blocks allocate_unset_bitmap lent to FreeImage, which frees only the bitmap's header.
std::mutex lent_pixels_mutex;
// Takes no lock itself: callers hold lent_pixels_mutex for as long as they use the returned set.
std::unordered_set<const void*>& lent_pixels()
{
    static std::unordered_set<const void*> blocks;
    return blocks;
}

} // namespace

FIBITMAP* allocate_unset_bitmap(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red_mask,
                                unsigned green_mask, unsigned blue_mask)
{
    if (width <= 0 || height <= 0 || bpp <= 0)
        return nullptr;
    // FreeImage's own pitch: whole bytes per row, rounded up to four.
    const uint64_t pitch = ((uint64_t(width) * unsigned(bpp) + 7) / 8 + 3) & ~uint64_t(3);
    // The product is 64-bit: 60000 by 60000 pixels of 32 bits need 14.4 billion bytes. As an
    // example of the pitch, 5 pixels of 24 bits take 15 bytes and are rounded up to 16.
    const uint64_t bytes = pitch * uint64_t(height);
    // Below a huge page the block would mostly be waste.
    if (bytes < (uint64_t(2) << 20) || pitch > uint64_t(INT32_MAX))
        return FreeImage_AllocateT(type, width, height, bpp, red_mask, green_mask, blue_mask);
    auto* pixels = static_cast<BYTE*>(huge_pages::allocate(size_t(bytes)));
    if (pixels == nullptr)
        return nullptr;
    // The first FALSE makes FreeImage wrap the given block instead of copying it, so the block
    // must outlive the bitmap. The last one keeps the rows in the order they have in memory.
    FIBITMAP* bitmap = FreeImage_ConvertFromRawBitsEx(FALSE, pixels, type, width, height, int(pitch), unsigned(bpp),
                                                      red_mask, green_mask, blue_mask, FALSE);
    if (bitmap == nullptr) {
        // No header took the block over and it is not yet registered, so it is released here.
        std::free(pixels);
        return nullptr;
    }
    std::lock_guard lock(lent_pixels_mutex);
    // Registered before the bitmap is handed out, so that unload_bitmap can find the block by its
    // address.
    lent_pixels().insert(pixels);
    return bitmap;
}

void unload_bitmap(FIBITMAP* bitmap)
{
    if (bitmap == nullptr)
        return;
    // The address must be read first, because the header that holds it is gone after
    // FreeImage_Unload.
    const void* pixels = FreeImage_GetBits(bitmap);
    FreeImage_Unload(bitmap);
    bool lent = false;
    {
        std::lock_guard lock(lent_pixels_mutex);
        // erase returns 1 for a lent block and 0 otherwise. The entry goes before the block is
        // freed, since a later allocation may return the same address.
        lent = lent_pixels().erase(pixels) != 0;
    }
    if (lent)
        std::free(const_cast<void*>(pixels));
}

// The embedded record's bytes, copied: FreeImage frees the record when another profile is embedded.
QByteArray image_freeimage::record_bytes(const FIICCPROFILE* record)
{
    // The empty array is what callers take to mean "no profile".
    if (record == nullptr || record->data == nullptr || record->size == 0)
        return {};
    return QByteArray(static_cast<const char*>(record->data), int(record->size));
}

QByteArray image_freeimage::profile_bytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // The first call passes no buffer and only asks for the size; the second one writes the
    // profile into an array of that size.
    if (profile == nullptr || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(int(size), '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

void image_freeimage::carry_profile(FIBITMAP* from, FIBITMAP* to)
{
    // A source without a profile leaves the target as it is. FreeImage copies the bytes, so the
    // local array may go.
    QByteArray bytes = record_bytes(FreeImage_GetICCProfile(from));
    if (!bytes.isEmpty())
        FreeImage_CreateICCProfile(to, bytes.data(), bytes.size());
}

image_freeimage::image_freeimage()
{
    freeimage_init();
}

image_freeimage::image_freeimage(int width, int height)
{
    freeimage_init();
    // FreeImage clears the pixels. With these masks, blue is the lowest byte of each 32-bit word
    // and red the third.
    bitmap = FreeImage_Allocate(width, height, 32, 0xFF0000, 0xFF00, 0xFF);
}

image_freeimage::image_freeimage(int width, int height, const pixel_argb& fill) : image_freeimage(width, height)
{
    if (bitmap == nullptr || int64_t(width) * height < 1)
        return;
    // 32-bit rows carry no fill bytes: the pixels are one run from scan line 0.
    std::fill_n(reinterpret_cast<pixel_argb*>(FreeImage_GetBits(bitmap)), int64_t(this->width()) * this->height(), fill);
}

image_freeimage::image_freeimage(int width, int height, const pixel<1>& fill)
{
    freeimage_init();
    // A width of 5 gives scan lines of 8 bytes, which is why the fill below cannot treat the
    // pixels as one run.
    bitmap = FreeImage_Allocate(width, height, 8, 0, 0, 0);
    if (bitmap == nullptr)
        return;
    // Row by row: the alignment bytes at the end of each scan line are left alone.
    for (int y = 0; y < this->height(); ++y)
        std::memset(scan_line(y), fill.v[0], size_t(this->width()));
}

// Only the low eight bits count: 300 becomes 44 and -1 becomes 255.
image_freeimage::image_freeimage(int width, int height, int value)
    : image_freeimage(width, height, pixel<1>{{static_cast<unsigned char>(value & 0xFF)}})
{
}

image_freeimage::image_freeimage(QString file_name, bool, const exif_tag_map& tags)
{
    freeimage_init();
    load(file_name, tags);
}

image_freeimage::image_freeimage(const std::string& file_name)
{
    freeimage_init();
    load(QString::fromStdString(file_name), {});
}

image_freeimage::image_freeimage(const char* file_name)
{
    freeimage_init();
    load(QString::fromLatin1(file_name), {});
}

image_freeimage::image_freeimage(const image_freeimage& other)
{
    if (other.bitmap == nullptr)
        return;
    // If cloning fails, the bitmap is null, the record reads as empty, and the copy ends up
    // without pixels or profile.
    bitmap = FreeImage_Clone(other.bitmap);
    // The clone already carries the record: only the profile and its transforms are made here.
    const QByteArray bytes = record_bytes(embedded_icc_profile());
    if (!bytes.isEmpty())
        open_profile(bytes);
}

image_freeimage& image_freeimage::operator=(const image_freeimage& other)
{
    // Without this check, self-assignment would unload the bitmap it is about to clone.
    if (this == &other)
        return *this;
    unload_bitmap(bitmap);
    bitmap = other.bitmap != nullptr ? FreeImage_Clone(other.bitmap) : nullptr;
    // A copy of a picture without a profile must not keep transforms made for the profile it replaced.
    delete_transforms();
    // Closes the replaced picture's profile, then opens the other's embedded bytes and builds
    // fresh transforms to sRGB. Custom targets set on the other image are not taken over.
    set_icc_profile(other.embedded_icc_profile());
    return *this;
}

image_freeimage::image_freeimage(image_freeimage&& other) noexcept
    : bitmap(other.bitmap), icc_profile_transform(other.icc_profile_transform),
      icc_profile_transform_reverse(other.icc_profile_transform_reverse), icc_profile(other.icc_profile)
{
    // The source is emptied so that its destructor does not release handles that now belong here.
    other.bitmap = nullptr;
    other.icc_profile_transform = nullptr;
    other.icc_profile_transform_reverse = nullptr;
    other.icc_profile = nullptr;
}

image_freeimage& image_freeimage::operator=(image_freeimage&& other) noexcept
{
    if (this == &other)
        return *this;
    // After clear all four handles are null, so the swaps leave the other image empty.
    clear();
    std::swap(bitmap, other.bitmap);
    std::swap(icc_profile_transform, other.icc_profile_transform);
    std::swap(icc_profile_transform_reverse, other.icc_profile_transform_reverse);
    std::swap(icc_profile, other.icc_profile);
    return *this;
}

image_freeimage::~image_freeimage()
{
    clear();
}

// Releases all handles and nulls them, so a second call does nothing. Closing the profile before
// the transforms is allowed, as a Little CMS transform no longer needs its profiles once created.
void image_freeimage::clear()
{
    unload_bitmap(bitmap);
    bitmap = nullptr;
    if (icc_profile != nullptr)
        cmsCloseProfile(icc_profile);
    icc_profile = nullptr;
    delete_transforms();
}

void image_freeimage::delete_transforms()
{
    if (icc_profile_transform != nullptr)
        cmsDeleteTransform(icc_profile_transform);
    if (icc_profile_transform_reverse != nullptr)
        cmsDeleteTransform(icc_profile_transform_reverse);
    icc_profile_transform = nullptr;
    icc_profile_transform_reverse = nullptr;
}

bool image_freeimage::is_valid() const
{
    // FreeImage reports 0 bits for a null bitmap, and 1- or 4-bit depths divide down to 0, so all
    // of these count as invalid.
    return bytes_per_pixel() != 0;
}

int image_freeimage::width() const
{
    return int(FreeImage_GetWidth(bitmap));
}

int image_freeimage::height() const
{
    return int(FreeImage_GetHeight(bitmap));
}

int image_freeimage::bytes_per_pixel() const
{
    return int(FreeImage_GetBPP(bitmap) / 8);
}

int image_freeimage::pitch() const
{
    return int(FreeImage_GetPitch(bitmap));
}

int image_freeimage::planes() const
{
    // The header is dereferenced, so a null bitmap has to be caught here.
    return bitmap != nullptr ? FreeImage_GetInfoHeader(bitmap)->biPlanes : 0;
}

uint8_t* image_freeimage::bits()
{
    return FreeImage_GetBits(bitmap);
}

const uint8_t* image_freeimage::bits() const
{
    return FreeImage_GetBits(bitmap);
}

uint8_t* image_freeimage::scan_line(int y) const
{
    // Bitmaps are flipped right after decoding, so FreeImage's first scan line in memory is the top row.
    BYTE* first = FreeImage_GetBits(bitmap);
    // The 64-bit offset matters for big pictures: row 40000 at a pitch of 80000 starts 3.2 billion
    // bytes in.
    return first == nullptr ? nullptr : first + int64_t(y) * FreeImage_GetPitch(bitmap);
}

int64_t image_freeimage::byte_count() const
{
    // Fill bytes are not counted: two rows of 5 pixels at 3 bytes give 30, although the scan lines
    // take 32.
    return int64_t(bytes_per_pixel()) * width() * height();
}

FIICCPROFILE* image_freeimage::embedded_icc_profile() const
{
    // The record belongs to the bitmap, so the pointer ends with it or when another profile is
    // embedded.
    return bitmap != nullptr ? FreeImage_GetICCProfile(bitmap) : nullptr;
}

pixel_argb& image_freeimage::get(int x, int y) const
{
    const int bpp_ = bytes_per_pixel();
    OV_ASSERT(bpp_==4);
    // The reference leads into the bitmap itself, so pixels can be changed even through a const
    // image.
    return reinterpret_cast<pixel_argb*>(scan_line(y))[x];
}

image_access_argb32 image_freeimage::to_image_access_argb32()
{
    OV_ASSERT(bytes_per_pixel()==4);
    if (width() == 0 || height() == 0)
        return {nullptr, 0, 0, 0};
    // The view shares the bitmap's pixels and must not be used after a conversion, assignment or
    // load replaces them.
    return {reinterpret_cast<pixel_argb*>(scan_line(0)), width() * bytes_per_pixel() / 4, height(), 0};
}

void image_freeimage::convert_to_8_bits()
{
    // A missing bitmap has 0 bits and returns here too.
    if (FreeImage_GetBPP(bitmap) < 16)
        return;
    const int bpp = bytes_per_pixel();
    OV_ASSERT(bpp==4||bpp==8);
    const int w = width();
    const int h = height();
    // The grey plane is a separate bitmap, so a failed allocation throws with the old picture
    // still in place.
    FIBITMAP* grey = FreeImage_Allocate(w, h, 8, 0, 0, 0);
    if (grey == nullptr)
        throw_bad_alloc();
    const unsigned grey_pitch = FreeImage_GetPitch(grey);
    BYTE* grey_bits = FreeImage_GetBits(grey);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = grey_bits + int64_t(y) * grey_pitch;
        if (bpp == 4) {
            const uint8_t* in = scan_line(y);
            // The sum is an int of at most 765, so nothing wraps: 10, 20 and 40 give 70 / 3 = 23.
            // Alpha is ignored.
            for (int x = 0; x < w; ++x, in += 4)
                out[x] = uint8_t((in[0] + in[1] + in[2]) / 3);
        } else {
            // The step of 4 counts 16-bit words here, one pixel of 8 bytes. Dividing by 768
            // averages three channels and drops from 16 to 8 bits at once: three times 65535 is
            // 196605, which gives 255.
            const auto* in = reinterpret_cast<const uint16_t*>(scan_line(y));
            for (int x = 0; x < w; ++x, in += 4)
                out[x] = uint8_t((unsigned(in[0]) + in[1] + in[2]) / 768);
        }
    }
    unload_bitmap(bitmap);
    bitmap = grey;
}

void image_freeimage::convert_to_32_bits()
{
    if (bitmap != nullptr && bytes_per_pixel() != 4)
        take_converted(FreeImage_ConvertTo32Bits(bitmap), true);
}

void image_freeimage::convert_to_64_bits()
{
    if (bitmap != nullptr && bytes_per_pixel() != 8)
        take_converted(FreeImage_ConvertToRGBA16(bitmap), true);
}

void image_freeimage::convert_to_bytes_per_pixel(int bytes)
{
    if (bitmap == nullptr)
        return;
    // The embedded record is dropped by these conversions, while icc_profile and the transforms
    // stay as they were.
    switch (bytes) {
    case 1: take_converted(FreeImage_ConvertTo8Bits(bitmap), false); break;
    case 2: take_converted(FreeImage_ConvertToUINT16(bitmap), false); break;
    case 3: take_converted(FreeImage_ConvertTo24Bits(bitmap), false); break;
    case 4: take_converted(FreeImage_ConvertTo32Bits(bitmap), false); break;
    case 6: take_converted(FreeImage_ConvertToRGB16(bitmap), false); break;
    case 8: take_converted(FreeImage_ConvertToRGBA16(bitmap), false); break;
    default: break;
    }
}

void image_freeimage::take_converted(FIBITMAP* converted, bool keep_profile)
{
    // A conversion FreeImage cannot make leaves the image as it was.
    if (converted == nullptr)
        return;
    // Must come before the unload, which frees the record along with the old bitmap.
    if (keep_profile)
        carry_profile(bitmap, converted);
    unload_bitmap(bitmap);
    bitmap = converted;
}

void image_freeimage::create_transform(cmsHPROFILE from_profile, cmsHPROFILE to_profile, cmsUInt32Number flags)
{
    // Deleting first means that a failure below leaves null transforms rather than ones for
    // earlier profiles.
    delete_transforms();
    if (from_profile == nullptr) {
        std::cerr << "create_transform" << " from_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    if (to_profile == nullptr) {
        std::cerr << "create_transform" << " to_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    // The pixel layout is fixed from the depth the bitmap has now; a later conversion to another
    // depth does not rebuild the transforms. An image without a bitmap counts as 0 bits and gets
    // the 8-bit layout.
    const cmsUInt32Number format = FreeImage_GetBPP(bitmap) <= 32 ? TYPE_BGRA_8 : TYPE_RGBA_16;
    icc_profile_transform = cmsCreateTransform(from_profile, format, to_profile, format, INTENT_PERCEPTUAL, flags);
    // The same two profiles with their roles exchanged. Either transform can fail on its own, so
    // each is checked separately.
    icc_profile_transform_reverse =
        cmsCreateTransform(to_profile, format, from_profile, format, INTENT_PERCEPTUAL, flags);
    if (icc_profile_transform == nullptr)
        std::cerr << "create_transform" << " failed to create icc_profile_transform!" << std::endl;
    if (icc_profile_transform_reverse == nullptr)
        std::cerr << "create_transform" << " failed to create icc_profile_transform_reverse!" << std::endl;
}

void image_freeimage::set_target_profile(cmsHPROFILE target)
{
    // With no profile of its own, the image loses both transforms and an error line is written.
    create_transform(icc_profile, target, 0);
}

cmsHTRANSFORM image_freeimage::get_icc_profile_transform() const
{
    return icc_profile_transform;
}

cmsHTRANSFORM image_freeimage::get_icc_profile_transform_reverse() const
{
    return icc_profile_transform_reverse;
}

void image_freeimage::set_null_transform()
{
    // The image's profile stands at both ends, so this too needs one to be present.
    create_transform(icc_profile, icc_profile, cmsFLAGS_NULLTRANSFORM);
}

void image_freeimage::set_icc_profile(cmsHPROFILE profile)
{
    // Serialised before the old profile is closed: the caller may pass the image's own profile.
    const QByteArray bytes = profile_bytes(profile);
    // A profile that cannot be serialised changes nothing.
    if (profile != nullptr && bytes.isEmpty())
        return;
    // The bytes are empty here only for a null profile, which adopt_profile treats as removal.
    adopt_profile(bytes);
}

void image_freeimage::set_icc_profile(const FIICCPROFILE* record)
{
    // A copy first: the record may be this bitmap's own, which embedding replaces.
    adopt_profile(record_bytes(record));
}

void image_freeimage::adopt_profile(const QByteArray& bytes)
{
    if (icc_profile != nullptr)
        cmsCloseProfile(icc_profile);
    icc_profile = nullptr;
    if (bytes.isEmpty()) {
        if (bitmap != nullptr)
            FreeImage_DestroyICCProfile(bitmap);
        return;
    }
    // FreeImage replaces the earlier record and copies the bytes; its parameter is not const,
    // hence the cast.
    if (bitmap != nullptr)
        FreeImage_CreateICCProfile(bitmap, const_cast<char*>(bytes.constData()), long(bytes.size()));
    open_profile(bytes);
}

void image_freeimage::open_profile(const QByteArray& bytes)
{
    // Little CMS keeps its own copy of the block. Bytes it cannot read give a null profile;
    // create_transform then reports that and leaves both transforms null, though the record stays
    // embedded.
    icc_profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    create_transform(icc_profile, srgb, 0);
    // The target was needed only while the transforms were made.
    cmsCloseProfile(srgb);
}

void image_freeimage::copy_icc_profile(const image_freeimage& other)
{
    set_icc_profile(other.embedded_icc_profile());
}

bool image_freeimage::has_d50_illuminant() const
{
    if (icc_profile == nullptr || bitmap == nullptr)
        return false;
    const FIICCPROFILE* record = embedded_icc_profile();
    // The header's illuminant ends at byte 80; a shorter record cannot hold one.
    if (record == nullptr || record->data == nullptr || record->size < 80)
        return false;
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    // Comparing in the stored fixed-point form avoids floating-point tolerance: X 0.9642 becomes
    // 63190.
    const int32_t expected[3] = {double_to_s15fixed16(d50->X), double_to_s15fixed16(d50->Y), double_to_s15fixed16(d50->Z)};
    const auto* header = static_cast<const uint8_t*>(record->data);
    for (int i = 0; i < 3; ++i) {
        uint32_t stored;
        // The three numbers sit at bytes 68, 72 and 76. memcpy avoids an unaligned read, and the
        // swap is needed because ICC headers are big-endian: the bytes 00 00 F6 D6 stand for
        // 63190.
        std::memcpy(&stored, header + 68 + 4 * i, 4);
        if (int32_t(swap_endian32(stored)) != expected[i])
            return false;
    }
    return true;
}

uint32_t swap_endian32(uint32_t value)
{
    // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

double s15fixed16_to_double(int32_t value)
{
    const double sign = value < 0 ? -1.0 : 1.0;
    // Negating in unsigned arithmetic also works for the smallest value, whose magnitude does not
    // fit an int32_t. For -98304 the magnitude is 0x18000, so 1 plus 32768 / 65536, and the result
    // is -1.5.
    const uint32_t magnitude = value < 0 ? uint32_t(0) - uint32_t(value) : uint32_t(value);
    return sign * (double(magnitude >> 16) + double(magnitude & 0xFFFFu) / 65536.0);
}

int32_t double_to_s15fixed16(double value)
{
    // Halves round upwards, for negative values too. The rounded product must fit 32 bits, so the
    // value has to lie between -32768 and just under 32768.
    return int32_t(std::floor(value * 65536.0 + 0.5));
}

} // namespace ov
