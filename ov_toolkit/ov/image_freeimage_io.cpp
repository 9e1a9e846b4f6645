#include "ov/exr_header_guard.h"
#include "ov/icc_profile.h"
#include "ov/image_freeimage.h"
#include "ov/out_of_memory.h"
#include "ov/qstring_stream.h"
#include "ov/raw_loader.h"
#include "ov/tiff_directory_guard.h"

#include <fpng/fpng.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>

// Resources of a static library are registered by hand: nothing else references their object file.
static void register_toolkit_icc_resources()
{
    Q_INIT_RESOURCE(ov_toolkit_icc);
}

namespace ov {

namespace {

// Float channels scaled to 16 bits; values beyond 0..1 (HDR pictures) are clipped and NaN becomes 0,
// so a bright pixel never wraps round to a dark one.
uint16_t float_to_word(float value)
{
    const float scaled = value * 65535.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 65535.0f)
        return 65535;
    return uint16_t(scaled);
}

FIBITMAP* float_to_rgba16(FIBITMAP* source, bool has_alpha)
{
    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    FIBITMAP* target = FreeImage_AllocateT(FIT_RGBA16, int(width), int(height), 64);
    if (target == nullptr)
        return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(target, int(y)));
        const BYTE* in = FreeImage_GetScanLine(source, int(y));
        for (unsigned x = 0; x < width; ++x) {
            if (has_alpha) {
                const auto& p = reinterpret_cast<const FIRGBAF*>(in)[x];
                out[x] = {float_to_word(p.red), float_to_word(p.green), float_to_word(p.blue), float_to_word(p.alpha)};
            } else {
                const auto& p = reinterpret_cast<const FIRGBF*>(in)[x];
                out[x] = {float_to_word(p.red), float_to_word(p.green), float_to_word(p.blue), 0xFFFF};
            }
        }
    }
    return target;
}

// The decoders' two most common layouts, 24-bit B, G, R (JPEG) and 48-bit RGB16 (16-bit TIFF), widened to
// 32-bit B, G, R, A (alpha 255) or RGBA16 (alpha 65535) and turned top-down in one pass: the same pixels
// and metadata as FreeImage's flip and conversion, without a separate pass over the whole picture. Null for
// any other layout, or when the memory cannot be had.
FIBITMAP* upright_widened(FIBITMAP* source)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
    const bool bgr = type == FIT_BITMAP && FreeImage_GetBPP(source) == 24;
    if (!bgr && type != FIT_RGB16)
        return nullptr;
    const int width = int(FreeImage_GetWidth(source));
    const int height = int(FreeImage_GetHeight(source));
    FIBITMAP* target = bgr ? FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                FI_RGBA_BLUE_MASK)
                           : FreeImage_AllocateT(FIT_RGBA16, width, height, 64);
    if (target == nullptr)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(source, height - 1 - y);
        BYTE* out = FreeImage_GetScanLine(target, y);
        if (bgr) {
            for (int x = 0; x < width; ++x, in += 3, out += 4) {
                out[FI_RGBA_BLUE] = in[FI_RGBA_BLUE];
                out[FI_RGBA_GREEN] = in[FI_RGBA_GREEN];
                out[FI_RGBA_RED] = in[FI_RGBA_RED];
                out[FI_RGBA_ALPHA] = 0xFF;
            }
        } else {
            const auto* words = reinterpret_cast<const FIRGB16*>(in);
            auto* wide = reinterpret_cast<FIRGBA16*>(out);
            for (int x = 0; x < width; ++x)
                wide[x] = {words[x].red, words[x].green, words[x].blue, 0xFFFF};
        }
    }
    FreeImage_CloneMetadata(target, source);
    return target;
}

void replace_profile_record(FIBITMAP* bitmap, QByteArray bytes)
{
    FreeImage_DestroyICCProfile(bitmap);
    if (!bytes.isEmpty())
        FreeImage_CreateICCProfile(bitmap, bytes.data(), bytes.size());
}

} // namespace

void freeimage_init()
{
    static const bool initialised = [] {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(freeimage_error_handler);
        cmsSetLogErrorHandler(lcms_error_handler);
        register_raw_loader();
        std::atexit([] { FreeImage_DeInitialise(); });
        return true;
    }();
    (void)initialised;
}

void freeimage_error_handler(FREE_IMAGE_FORMAT fif, const char* message)
{
    std::cerr << "\nFreeImage Error (fif=" << int(fif) << ", format=";
    if (fif == FIF_UNKNOWN) {
        std::cerr << "Unknown";
    } else if (const char* name = FreeImage_GetFormatFromFIF(fif)) {
        std::cerr << name;
    }
    std::cerr << " Format): '" << (message != nullptr ? message : "") << "'" << std::endl;
}

void lcms_error_handler(cmsContext, cmsUInt32Number code, const char* text)
{
    std::cerr << "LCMS2 Error (" << code << "): " << (text != nullptr ? text : "") << std::endl;
}

cmsHPROFILE load_adobe_rgb_profile()
{
    static const bool registered = [] {
        register_toolkit_icc_resources();
        return true;
    }();
    (void)registered;
    QFile file(":/data/icc/AdobeRGB1998.icc");
    if (!file.open(QIODevice::ReadOnly)) {
        std::cout << "Couldn't load embedded AdobeRGB profile!" << std::endl;
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    return cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
}

void image_freeimage::load(QString file_name, const exif_tag_map& tags)
{
    QFile file(file_name);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        return;
    }
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty()) {
        clear();
        return;
    }
    load_bytes(std::move(bytes), file_name, true, tags);
}

void image_freeimage::loadFromData(const QByteArray& bytes, const exif_tag_map& tags)
{
    if (bytes.isEmpty()) {
        clear();
        return;
    }
    load_bytes(bytes, QString(), false, tags);
}

void image_freeimage::load_bytes(QByteArray bytes, const QString& file_name, bool from_file, const exif_tag_map& tags)
{
    const char* function = from_file ? "void ov::image_freeimage::load(QString, const exif_tag_map&)"
                                     : "void ov::image_freeimage::loadFromData(const QByteArray&, const exif_tag_map&)";
    const QString subject = from_file ? file_name : QStringLiteral("Image");

    FIMEMORY* stream = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    {
        // FreeImage's own RAW plug-in answers detection through LibRaw.
        std::lock_guard lock(raw_decoder_mutex());
        format = FreeImage_GetFileTypeFromMemory(stream, 0);
    }
    if (format == FIF_UNKNOWN) {
        if (!from_file) {
            FreeImage_CloseMemory(stream);
            clear();
            return;
        }
        format = FreeImage_GetFIFFromFilename(file_name.toUtf8().constData());
    }
    // Only bytes bound for FreeImage's TIFF reader are mended; camera RAW files reach their decoder as they are.
    if (format == FIF_TIFF && hide_tiff_sub_directories(bytes)) {
        FreeImage_CloseMemory(stream);
        stream = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
    }
    clear();
    if (format == FIF_EXR && !exr_headers_within(bytes)) {
        FreeImage_CloseMemory(stream);
        std::cerr << "Can't load " << subject << ". FreeImage cannot decode this EXR file." << std::endl;
        return;
    }
    // OpenEXR reads the data through a stream whose reads past the end give zeros, which end every header.
    zero_tail_stream exr_stream{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    FreeImageIO exr_io = zero_tail_io();
    auto load_from_memory = [&](FREE_IMAGE_FORMAT decoder, int load_flags) {
        if (format != FIF_EXR)
            return FreeImage_LoadFromMemory(decoder, stream, load_flags);
        exr_stream.at = 0;
        return FreeImage_LoadFromHandle(decoder, &exr_io, &exr_stream, load_flags);
    };
    int flags = 0;
    if (format == FIF_JPEG)
        flags = JPEG_ACCURATE;
    // FreeImage's RAW plug-in stays for detection only: camera RAW contents are decoded by the toolkit's own
    // loader, with its noise reduction.
    FREE_IMAGE_FORMAT decoder = format;
    if (format == FIF_RAW || format == raw_loader_format()) {
        decoder = raw_loader_format();
        flags = raw_program_flags;
    }

    // A header may claim a size far beyond the file (a few hundred bytes can ask for gigabytes): the size is
    // read first, and what cannot be held is refused before any pixel is allocated.
    if (decoder != FIF_UNKNOWN && FreeImage_FIFSupportsNoPixels(decoder)) {
        FIBITMAP* header = load_from_memory(decoder, flags | FIF_LOAD_NOPIXELS);
        // The RAW loader opens the data the same way for its header: what failed there fails again, and
        // its message is not repeated.
        if (header == nullptr && decoder == raw_loader_format()) {
            FreeImage_CloseMemory(stream);
            std::cerr << "Can't load " << subject << ". FreeImage cannot decode this RAW file." << std::endl;
            return;
        }
        if (header != nullptr) {
            const int64_t w = FreeImage_GetWidth(header);
            const int64_t h = FreeImage_GetHeight(header);
            const unsigned bpp = FreeImage_GetBPP(header);
            FreeImage_Unload(header);
            // The decoded bitmap and its 32- or 64-bit successor are held at once.
            if (!image_fits_in_memory(w, h, std::max(1u, bpp / 8) + (bpp > 32 ? 8 : 4))) {
                std::cerr << "Can't load " << subject << ". " << w << " x " << h
                          << " pixels cannot be held in memory." << std::endl;
                FreeImage_CloseMemory(stream);
                report_out_of_memory(QSize(int(std::min<int64_t>(w, INT32_MAX)), int(std::min<int64_t>(h, INT32_MAX))));
                return;
            }
        }
        FreeImage_SeekMemory(stream, 0, SEEK_SET);
    }

    bitmap = load_from_memory(decoder, flags);
    FreeImage_CloseMemory(stream);
    // The file's bytes go before the picture is widened: the decoded picture and its successor are the
    // most this load holds at once.
    bytes = QByteArray();
    if (bitmap == nullptr) {
        if (format == FIF_UNKNOWN)
            std::cerr << "Can't load " << subject << ". FreeImage does not know its format." << std::endl;
        else
            std::cerr << "Can't load " << subject << ". FreeImage cannot decode this "
                      << FreeImage_GetFormatFromFIF(format) << " file." << std::endl;
        return;
    }

    // Every depth FreeImage decodes is taken; the palette and bit-packed ones become 32 bits below.
    switch (const unsigned depth = FreeImage_GetBPP(bitmap)) {
    case 1: case 4: case 8: case 16: case 24: case 32: case 48: case 64: case 96: case 128: break;
    default:
        std::cerr << "Can't load " << (from_file ? file_name : QStringLiteral("image")) << ". Unsupported bits per pixel "
                  << depth << std::endl;
        clear();
        return;
    }

    QByteArray embedded;
    const QByteArray record = record_bytes(embedded_icc_profile());
    if (!record.isEmpty()) {
        embedded = record;
        icc_profile = cmsOpenProfileFromMem(embedded.constData(), cmsUInt32Number(embedded.size()));
        std::cout << subject << " has embedded ICC profile. Description: " << icc_profile_description(icc_profile)
                  << std::endl;
    } else {
        std::cout << subject << " has no embedded ICC profile. Trying EXIF... ";
        const auto color_space = tags.find("ColorSpace");
        const auto interop = tags.find("InteropIndex");
        if (color_space == tags.end()) {
            std::cout << "EXIF profile detection failed or not available. Assuming sRGB" << std::endl;
            icc_profile = cmsCreate_sRGBProfile();
        } else if (color_space.value() == "Uncalibrated" && interop != tags.end() && interop.value().left(3) == "R03") {
            std::cout << "AdobeRGB profile detected" << std::endl;
            icc_profile = load_adobe_rgb_profile();
            check_assertion(icc_profile != nullptr, __FILE__, __LINE__, function, "false");
        } else {
            if (color_space.value() == "sRGB")
                std::cout << "sRGB profile detected" << std::endl;
            else
                std::cout << "Can't figure out color profile via EXIF! Assuming sRGB" << std::endl;
            icc_profile = cmsCreate_sRGBProfile();
        }
        check_assertion(icc_profile != nullptr, __FILE__, __LINE__, function, "icc_profile");
        embedded = profile_bytes(icc_profile);
    }

    // Every picture leaves here top-down, as 32-bit B, G, R, A or as 64-bit RGBA16: the colour transforms
    // below assume one of these two layouts for every row. The profile record is embedded afresh below, so
    // the converted bitmaps need not carry it.
    if (FIBITMAP* upright = upright_widened(bitmap)) {
        take_converted(upright, false);
    } else {
        FreeImage_FlipVertical(bitmap);
        switch (FreeImage_GetImageType(bitmap)) {
        case FIT_RGBF: take_converted(float_to_rgba16(bitmap, false), false); break;
        case FIT_RGBAF: take_converted(float_to_rgba16(bitmap, true), false); break;
        case FIT_RGB16: take_converted(FreeImage_ConvertToRGBA16(bitmap), false); break;
        case FIT_BITMAP:
            // 32 bits already: FreeImage's conversion would only copy it.
            if (FreeImage_GetBPP(bitmap) != 32)
                take_converted(FreeImage_ConvertTo32Bits(bitmap), false);
            break;
        case FIT_UINT16:
        case FIT_UINT32:
        case FIT_FLOAT:
        case FIT_DOUBLE:
        case FIT_INT16:
        case FIT_INT32:
        case FIT_COMPLEX:
            if (FIBITMAP* standard = FreeImage_ConvertToStandardType(bitmap, TRUE)) {
                take_converted(FreeImage_ConvertTo32Bits(standard), false);
                FreeImage_Unload(standard);
            }
            break;
        default: break;
        }
    }
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (!(type == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32) && type != FIT_RGBA16) {
        std::cerr << "Can't load " << (from_file ? file_name : QStringLiteral("image")) << ". Unsupported pixel type "
                  << int(type) << std::endl;
        clear();
        return;
    }

    if (!embedded.isEmpty())
        FreeImage_CreateICCProfile(bitmap, embedded.data(), embedded.size());

    if (icc_profile != nullptr && !has_d50_illuminant()) {
        std::cout << "Profile does NOT have a D50 illuminant. ";
        cmsHPROFILE target = nullptr;
        if (d50_fallback_choice == 0) {
            target = cmsCreate_sRGBProfile();
            std::cout << "Converting to sRGB." << std::endl;
        } else if (d50_fallback_choice == 1) {
            target = load_adobe_rgb_profile();
            std::cout << "Converting to AdobeRGB." << std::endl;
        } else {
            std::cerr << "Unknown fallback profile selected. Fallback to sRGB!!!" << std::endl;
            target = cmsCreate_sRGBProfile();
        }
        create_transform(icc_profile, target, 0);
        if (icc_profile_transform != nullptr) {
            cmsDoTransformLineStride(icc_profile_transform, bits(), bits(), cmsUInt32Number(width()),
                                     cmsUInt32Number(height()), cmsUInt32Number(pitch()), cmsUInt32Number(pitch()),
                                     cmsUInt32Number(planes()), cmsUInt32Number(planes()));
            cmsCloseProfile(icc_profile);
            icc_profile = target;
            replace_profile_record(bitmap, profile_bytes(icc_profile));
        } else {
            // Pixels that cannot be converted keep the profile they were made in.
            std::cerr << "Can't convert " << subject << " to the fallback profile. Keeping its own profile."
                      << std::endl;
            if (target != nullptr)
                cmsCloseProfile(target);
        }
    }

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    create_transform(icc_profile, srgb, 0);
    cmsCloseProfile(srgb);
}

int freeimage_save_flags(FREE_IMAGE_FORMAT format, int quality)
{
    switch (format) {
    case FIF_PNG:
        if (quality == -1)
            return 1;
        if (quality < 10)
            return PNG_Z_NO_COMPRESSION;
        if (quality < 100)
            return quality / 10;
        return 9;
    case FIF_JPEG:
        if (quality == -1 || quality > 100)
            return JPEG_SUBSAMPLING_422 | 100;
        if (quality < 0)
            return JPEG_SUBSAMPLING_422;
        return JPEG_SUBSAMPLING_422 | quality;
    case FIF_TIFF: return TIFF_LZW;
    default: return 0;
    }
}

namespace {

// FreeImage's own file writer looks neither at short writes nor at the final close, so a full disk passes for
// success with most formats; this one counts both.
struct checked_file {
    FILE* file = nullptr;
    bool failed = false;
};

unsigned DLL_CALLCONV checked_read(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return unsigned(std::fread(buffer, size, count, static_cast<checked_file*>(handle)->file));
}

unsigned DLL_CALLCONV checked_write(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* target = static_cast<checked_file*>(handle);
    const size_t written = std::fwrite(buffer, size, count, target->file);
    if (written != count)
        target->failed = true;
    return unsigned(written);
}

int DLL_CALLCONV checked_seek(fi_handle handle, long offset, int origin)
{
    // A seek writes out what is buffered, so a full disk can first show here.
    auto* target = static_cast<checked_file*>(handle);
    const int result = std::fseek(target->file, offset, origin);
    if (result != 0)
        target->failed = true;
    return result;
}

long DLL_CALLCONV checked_tell(fi_handle handle)
{
    return std::ftell(static_cast<checked_file*>(handle)->file);
}

bool save_checked(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, const char* name, int flags)
{
    checked_file target{std::fopen(name, "w+b")};
    if (target.file == nullptr)
        return false;
    FreeImageIO io{checked_read, checked_write, checked_seek, checked_tell};
    const BOOL saved = FreeImage_SaveToHandle(format, bitmap, &io, &target, flags);
    // An error met while flushing earlier stays on the stream even when the close itself succeeds.
    const bool clean = std::ferror(target.file) == 0;
    const bool closed = std::fclose(target.file) == 0;
    return saved != FALSE && clean && closed && !target.failed;
}

} // namespace

bool image_freeimage::save(const QString& file_name, int quality, int encoder)
{
    if (bitmap == nullptr)
        return false;
    const QByteArray name = file_name.toUtf8();

    if (encoder == 2 && bytes_per_pixel() == 4) {
        const int w = width();
        const int h = height();
        // The rows are packed and top-down already; only blue and red change places for the encoder, in
        // place and back again, rather than in a second full-size copy.
        const auto swap_blue_red = [&] {
            for (int y = 0; y < h; ++y) {
                uint8_t* p = scan_line(y);
                for (int x = 0; x < w; ++x, p += 4)
                    std::swap(p[0], p[2]);
            }
        };
        swap_blue_red();
        const bool written = fpng::fpng_encode_image_to_file(name.constData(), scan_line(0), uint32_t(w), uint32_t(h),
                                                             4, quality > 49 ? 0 : fpng::FPNG_ENCODE_SLOWER);
        swap_blue_red();
        return written;
    }

    FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(name.constData());
    // The save dialog offers "*.tagra" beside "*.tga"; FreeImage knows only the second.
    if (format == FIF_UNKNOWN && QFileInfo(file_name).suffix().compare("tagra", Qt::CaseInsensitive) == 0)
        format = FIF_TARGA;
    // FreeImage creates (and so empties) the file before it asks whether it can write the format.
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format))
        return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    FIBITMAP* to_write = bitmap;
    auto copy_24 = [this] {
        FIBITMAP* copy = FreeImage_ConvertTo24Bits(bitmap);
        if (copy != nullptr)
            carry_profile(bitmap, copy);
        return copy;
    };
    if (!FreeImage_FIFSupportsExportBPP(format, int(bpp))) {
        to_write = copy_24();
    } else if (format == FIF_JPEG && bpp == 32 && FreeImage_GetColorType(bitmap) != FIC_CMYK) {
        to_write = copy_24();
    }
    if (to_write == nullptr)
        return false;

    // Back to FreeImage's bottom-up order for the writer, and top-down again afterwards.
    FreeImage_FlipVertical(to_write);
    const bool saved = save_checked(format, to_write, name.constData(), freeimage_save_flags(format, quality));
    if (to_write == bitmap)
        FreeImage_FlipVertical(bitmap);
    else
        FreeImage_Unload(to_write);
    return saved;
}

bool image_freeimage::save(const QString& file_name, const std::string&, int quality, int encoder)
{
    return save(file_name, quality, encoder);
}

FREE_IMAGE_FORMAT format_from_file_name(const QString& file_name)
{
    freeimage_init();
    // The signature is read through the real path: paths are case-sensitive here, only the suffix is not.
    FREE_IMAGE_FORMAT found = FIF_UNKNOWN;
    {
        std::lock_guard lock(raw_decoder_mutex());
        found = FreeImage_GetFileType(file_name.toUtf8().constData(), 0);
    }
    if (found >= 0)
        return found;
    const int dot = file_name.lastIndexOf('.');
    const QString ending = (dot >= 0 ? file_name.mid(dot + 1) : file_name).toLower();
    std::cout << "ending" << ": " << ending << " " << "(int)ret" << ": " << int(found) << " " << std::endl;
    static const struct {
        const char* names;
        FREE_IMAGE_FORMAT format;
    } table[] = {
        {"bmp", FIF_BMP},
        {"ico", FIF_ICO},
        {"jpg jpeg jpe jfif", FIF_JPEG},
        {"jng", FIF_JNG},
        {"koala koa", FIF_KOALA},
        {"lbm iff", FIF_LBM},
        {"mng", FIF_MNG},
        {"pbm pnm", FIF_PBM},
        {"pbmraw", FIF_PBMRAW},
        {"pcd", FIF_PCD},
        {"pcx", FIF_PCX},
        {"pgm", FIF_PGM},
        {"pgmraw", FIF_PGMRAW},
        {"png", FIF_PNG},
        {"ppm", FIF_PPM},
        {"ppmraw", FIF_PPMRAW},
        {"ras", FIF_RAS},
        {"tga icb vda vst", FIF_TARGA},
        {"tiff tif", FIF_TIFF},
        {"wbmp", FIF_WBMP},
        {"psd", FIF_PSD},
        {"cut", FIF_CUT},
        {"xbm bm", FIF_XBM},
        {"xpm pm", FIF_XPM},
        {"dds", FIF_DDS},
        {"gif", FIF_GIF},
        {"hdr", FIF_HDR},
        {"faxg3 g3", FIF_FAXG3},
        {"sgi bw rgb rgba", FIF_SGI},
        {"exr", FIF_EXR},
        {"j2k j2c", FIF_J2K},
        {"jp2 jpf jpm jpg2 jpx jpc mj2", FIF_JP2},
        {"pfm", FIF_PFM},
        {"pict pic pct", FIF_PICT},
        {"raw", FIF_RAW},
        {"webp", FIF_WEBP},
        {"jxr hdp wdp", FIF_JXR},
    };
    for (const auto& entry : table)
        if (QString::fromLatin1(entry.names).split(' ').contains(ending))
            return entry.format;
    return found;
}

QFileInfoList folder_image_files(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({"*.jpg", "*.jpeg", "*.bmp", "*.png", "*.tiff", "*.tif"});
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    return dir.entryInfoList();
}

} // namespace ov
