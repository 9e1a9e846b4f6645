#include "ov/exr_header_guard.h"
#include "ov/radiance_header_guard.h"
#include "ov/icc_profile.h"
#include "ov/image_file_types.h"
#include "ov/image_freeimage.h"
#include "ov/image_threaded_process.h"
#include "ov/out_of_memory.h"
#include "ov/qstring_stream.h"
#include "ov/raw_loader.h"
#include "ov/tiff_directory_guard.h"

#include <fpng/fpng.h>

#include <fcntl.h>
#include <unistd.h>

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
#include <vector>

#include <sys/stat.h>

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

// One decoded pixel of the two layouts widened: 24-bit B, G, R to 32-bit B, G, R, A (alpha 255), 48-bit RGB16
// to RGBA16 (alpha 65535).
struct widen_bgr {
    static constexpr int in_bytes = 3, out_bytes = 4;
    static void pixel(const BYTE* in, BYTE* out)
    {
        out[FI_RGBA_BLUE] = in[FI_RGBA_BLUE];
        out[FI_RGBA_GREEN] = in[FI_RGBA_GREEN];
        out[FI_RGBA_RED] = in[FI_RGBA_RED];
        out[FI_RGBA_ALPHA] = 0xFF;
    }
};

struct widen_rgb16 {
    static constexpr int in_bytes = 6, out_bytes = 8;
    static void pixel(const BYTE* in, BYTE* out)
    {
        FIRGB16 p;
        std::memcpy(&p, in, sizeof p);
        const FIRGBA16 wide{p.red, p.green, p.blue, 0xFFFF};
        std::memcpy(out, &wide, sizeof wide);
    }
};

// Rows [top, bottom) of the target, which is the upright source turned by `code` (1..8, as correct_orientation
// turns it): the source is bottom-up as FreeImage decodes it.
template <typename Widen>
void widen_rows(FIBITMAP* source, FIBITMAP* target, int code, int top, int bottom)
{
    constexpr int in_n = Widen::in_bytes, out_n = Widen::out_bytes;
    const int w = int(FreeImage_GetWidth(source)), h = int(FreeImage_GetHeight(source));
    const BYTE* const source_bits = FreeImage_GetBits(source);
    const int64_t source_pitch = FreeImage_GetPitch(source);
    BYTE* const target_bits = FreeImage_GetBits(target);
    const int64_t target_pitch = FreeImage_GetPitch(target);
    const auto upright_row = [&](int y) { return source_bits + int64_t(h - 1 - y) * source_pitch; };
    const auto target_row = [&](int y) { return target_bits + int64_t(y) * target_pitch; };
    if (code < 5) {
        // Target row y holds source row y (codes 1, 2) or h - 1 - y (3, 4), mirrored across for codes 2 and 3.
        const bool mirrored = code == 2 || code == 3;
        for (int y = top; y < bottom; ++y) {
            const BYTE* in = upright_row(code <= 2 ? y : h - 1 - y);
            BYTE* out = target_row(y);
            if (mirrored)
                for (int x = 0; x < w; ++x)
                    Widen::pixel(in + int64_t(w - 1 - x) * in_n, out + int64_t(x) * out_n);
            else
                for (int x = 0; x < w; ++x)
                    Widen::pixel(in + int64_t(x) * in_n, out + int64_t(x) * out_n);
        }
        return;
    }
    // Codes 5 to 8 swap the sides. In square tiles of the target: a tile's source is a square too, read row by
    // row, where a whole target row would read one source column down the whole picture.
    constexpr int tile = 64;
    const int target_width = h;
    for (int y0 = top; y0 < bottom; y0 += tile) {
        const int y1 = std::min(y0 + tile, bottom);
        for (int x0 = 0; x0 < target_width; x0 += tile) {
            const int x1 = std::min(x0 + tile, target_width);
            for (int x = x0; x < x1; ++x) {
                const BYTE* in = upright_row(code == 5 || code == 6 ? x : h - 1 - x);
                for (int y = y0; y < y1; ++y) {
                    const int source_x = code == 5 || code == 8 ? y : w - 1 - y;
                    Widen::pixel(in + int64_t(source_x) * in_n, target_row(y) + int64_t(x) * out_n);
                }
            }
        }
    }
}

// The decoders' two most common layouts, 24-bit B, G, R (JPEG) and 48-bit RGB16 (16-bit TIFF), widened to
// 32-bit B, G, R, A or RGBA16, turned top-down and by the orientation `code` in one pass: the same pixels and
// metadata as FreeImage's flip and conversion followed by correct_orientation, without separate passes over the
// whole picture. Null for any other layout, or when the memory cannot be had.
FIBITMAP* upright_widened(FIBITMAP* source, int code)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
    const bool bgr = type == FIT_BITMAP && FreeImage_GetBPP(source) == 24;
    if (!bgr && type != FIT_RGB16)
        return nullptr;
    if (code < 1 || code > 8)
        code = 1;
    const int width = int(FreeImage_GetWidth(source));
    const int height = int(FreeImage_GetHeight(source));
    const int target_width = code >= 5 ? height : width, target_height = code >= 5 ? width : height;
    // Every pixel is written below: no clearing first.
    FIBITMAP* target = bgr ? allocate_unset_bitmap(FIT_BITMAP, target_width, target_height, 32, FI_RGBA_RED_MASK,
                                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK)
                           : allocate_unset_bitmap(FIT_RGBA16, target_width, target_height, 64);
    if (target == nullptr)
        return nullptr;
    // In bands of rows on the pool: a 24-megapixel picture is about 100 MB to write. The image only lends the
    // bands its pool; they write the target's rows.
    const auto widen_band = [source, target, code, bgr](image_unified<image_freeimage>&, const QRect& band) {
        if (bgr)
            widen_rows<widen_bgr>(source, target, code, band.top(), band.bottom() + 1);
        else
            widen_rows<widen_rgb16>(source, target, code, band.top(), band.bottom() + 1);
    };
    image_unified<image_freeimage> bands;
    image_threaded_process<image_freeimage>(bands, QRect(0, 0, 1, target_height), widen_band);
    // A turned picture is a new bitmap, as correct_orientation makes it: FreeImage's own metadata stays behind.
    if (code == 1)
        FreeImage_CloneMetadata(target, source);
    return target;
}

void replace_profile_record(FIBITMAP* bitmap, QByteArray bytes)
{
    FreeImage_DestroyICCProfile(bitmap);
    if (!bytes.isEmpty())
        FreeImage_CreateICCProfile(bitmap, bytes.data(), bytes.size());
}

// The decoder a detected format goes to, with its flags. FreeImage's RAW plug-in stays for detection only:
// camera RAW contents are decoded by the toolkit's own loader, with its noise reduction.
struct decoder_choice {
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    int flags = 0;
    bool camera_raw = false;
};

decoder_choice decoder_for(FREE_IMAGE_FORMAT format)
{
    if (format == FIF_RAW || format == raw_loader_format())
        return {raw_loader_format(), raw_program_flags, true};
    return {format, format == FIF_JPEG ? JPEG_ACCURATE : 0, false};
}

void log_undecodable(const QString& subject, const char* kind)
{
    std::cerr << "Can't load " << subject << ". FreeImage cannot decode this " << kind << " file." << std::endl;
}

void log_not_decoded(const QString& subject, FREE_IMAGE_FORMAT format)
{
    if (format == FIF_UNKNOWN)
        std::cerr << "Can't load " << subject << ". FreeImage does not know its format." << std::endl;
    else
        log_undecodable(subject, FreeImage_GetFormatFromFIF(format));
}

// Every depth FreeImage decodes is taken; the palette and bit-packed ones become 32 bits on the way upright.
bool depth_taken(FIBITMAP* bitmap, const QString& name)
{
    switch (const unsigned depth = FreeImage_GetBPP(bitmap)) {
    case 1: case 4: case 8: case 16: case 24: case 32: case 48: case 64: case 96: case 128: return true;
    default:
        std::cerr << "Can't load " << name << ". Unsupported bits per pixel " << depth << std::endl;
        return false;
    }
}

// The colour transforms are made for these two layouts, row for row.
bool layout_taken(FIBITMAP* bitmap, const QString& name)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if ((type == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32) || type == FIT_RGBA16)
        return true;
    std::cerr << "Can't load " << name << ". Unsupported pixel type " << int(type) << std::endl;
    return false;
}

// For a picture that embeds no profile: what its EXIF tags say of its colour space, sRGB when they say nothing
// or nothing known. `function` names the load in assertion texts.
cmsHPROFILE profile_from_exif(const exif_tag_map& tags, const char* function)
{
    cmsHPROFILE profile = nullptr;
    const auto color_space = tags.find("ColorSpace");
    const auto interop = tags.find("InteropIndex");
    if (color_space == tags.end()) {
        std::cout << "EXIF profile detection failed or not available. Assuming sRGB" << std::endl;
        profile = cmsCreate_sRGBProfile();
    } else if (color_space.value() == "Uncalibrated" && interop != tags.end() && interop.value().left(3) == "R03") {
        std::cout << "AdobeRGB profile detected" << std::endl;
        profile = load_adobe_rgb_profile();
        check_assertion(profile != nullptr, __FILE__, __LINE__, function, "false");
    } else {
        if (color_space.value() == "sRGB")
            std::cout << "sRGB profile detected" << std::endl;
        else
            std::cout << "Can't figure out color profile via EXIF! Assuming sRGB" << std::endl;
        profile = cmsCreate_sRGBProfile();
    }
    check_assertion(profile != nullptr, __FILE__, __LINE__, function, "icc_profile");
    return profile;
}

// Where pictures whose profile lacks a D50 illuminant go, as the process-wide choice says.
cmsHPROFILE d50_fallback_profile()
{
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
    return target;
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

struct image_freeimage::picture_input {
    // One of the two.
    FILE* file = nullptr;
    QByteArray* bytes = nullptr;
    FIMEMORY* memory = nullptr;
    uint64_t size = 0;
    // Changes laid over what is read from the file (the TIFF guard's), at file offsets.
    std::vector<tiff_patch> patches;
    // Reads past the end give zeros (for OpenEXR); the bytes in memory are then read through `tail`.
    bool zero_tail = false;
    zero_tail_stream tail;

    // Whether an EXR header lies whole inside the data. A file's is read in growing pieces from its start:
    // most headers are a few hundred bytes.
    bool exr_header_whole()
    {
        if (bytes != nullptr)
            return exr_headers_within(*bytes);
        for (uint64_t piece = 64 * 1024;; piece *= 4) {
            const QByteArray start = head(piece);
            if (exr_headers_within(start))
                return true;
            if (uint64_t(start.size()) < piece)
                return false;
        }
    }

    // The first `limit` bytes of the data (fewer when there are fewer, none when they cannot be read).
    QByteArray head(uint64_t limit) const
    {
        if (bytes != nullptr)
            return bytes->left(int(std::min<uint64_t>(limit, uint64_t(bytes->size()))));
        const uint64_t take = std::min<uint64_t>({limit, size, uint64_t(std::numeric_limits<int>::max())});
        QByteArray start(int(take), '\0');
        if (pread(fileno(file), start.data(), take, 0) != ssize_t(take))
            return QByteArray();
        return start;
    }

    // What the contents say, else (for a file) what its name's suffix says.
    FREE_IMAGE_FORMAT detect_format(const QString& file_name, bool from_file)
    {
        FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
        {
            // FreeImage's own RAW plug-in answers detection through LibRaw.
            std::lock_guard lock(raw_decoder_mutex());
            format = type();
        }
        if (format == FIF_UNKNOWN && from_file)
            format = FreeImage_GetFIFFromFilename(file_name.toUtf8().constData());
        return format;
    }

    // Headers that FreeImage's EXR or Radiance reader would read past the data for ever, or overrun a line of,
    // are refused before the reader sees them.
    bool headers_bounded(FREE_IMAGE_FORMAT format, const QString& subject)
    {
        if (format == FIF_EXR) {
            if (!exr_header_whole())
                return refuse(subject, "EXR");
            // OpenEXR reads through a stream whose reads past the end give zeros, which end every header.
            zero_tail = true;
        }
        if (format == FIF_HDR && !radiance_header_lines_fit(head(64 * 1024)))
            return refuse(subject, "HDR");
        return true;
    }

    // A header may claim a size far beyond the file (a few hundred bytes can ask for gigabytes): the size is
    // read first, and what cannot be held is refused before any pixel is allocated. The data is read again
    // from its start afterwards.
    bool size_fits(const decoder_choice& decoder, const QString& subject)
    {
        if (decoder.format == FIF_UNKNOWN || !FreeImage_FIFSupportsNoPixels(decoder.format))
            return true;
        FIBITMAP* header = load(decoder.format, decoder.flags | FIF_LOAD_NOPIXELS);
        // The RAW loader opens the data the same way for its header: what failed there fails again, and
        // its message is not repeated.
        if (header == nullptr && decoder.camera_raw)
            return refuse(subject, "RAW");
        if (header != nullptr) {
            const int64_t w = FreeImage_GetWidth(header);
            const int64_t h = FreeImage_GetHeight(header);
            const unsigned bpp = FreeImage_GetBPP(header);
            FreeImage_Unload(header);
            // The decoded bitmap and its 32- or 64-bit successor are held at once.
            if (!image_fits_in_memory(w, h, std::max(1u, bpp / 8) + (bpp > 32 ? 8 : 4))) {
                std::cerr << "Can't load " << subject << ". " << w << " x " << h
                          << " pixels cannot be held in memory." << std::endl;
                close();
                report_out_of_memory(QSize(int(std::min<int64_t>(w, INT32_MAX)), int(std::min<int64_t>(h, INT32_MAX))));
                return false;
            }
        }
        rewind();
        return true;
    }

    FREE_IMAGE_FORMAT type()
    {
        if (bytes != nullptr) {
            memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes->data()), DWORD(bytes->size()));
            return FreeImage_GetFileTypeFromMemory(memory, 0);
        }
        FreeImageIO io = file_io();
        return FreeImage_GetFileTypeFromHandle(&io, this, 0);
    }

    // The TIFF guard's changes, in memory or laid over the file's reads.
    void guard_tiff_directories()
    {
        if (bytes != nullptr) {
            if (hide_tiff_sub_directories(*bytes)) {
                FreeImage_CloseMemory(memory);
                memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes->data()), DWORD(bytes->size()));
            }
            return;
        }
        const int descriptor = fileno(file);
        patches = tiff_sub_directory_patches(size, [descriptor](uint64_t at, size_t n, char* out) {
            return pread(descriptor, out, n, off_t(at)) == ssize_t(n);
        });
    }

    FIBITMAP* load(FREE_IMAGE_FORMAT format, int flags)
    {
        if (bytes != nullptr && zero_tail) {
            tail = {reinterpret_cast<const uint8_t*>(bytes->constData()), size_t(bytes->size())};
            FreeImageIO io = zero_tail_io();
            return FreeImage_LoadFromHandle(format, &io, &tail, flags);
        }
        if (bytes != nullptr)
            return FreeImage_LoadFromMemory(format, memory, flags);
        FreeImageIO io = file_io();
        return FreeImage_LoadFromHandle(format, &io, this, flags);
    }

    void rewind()
    {
        if (bytes != nullptr)
            FreeImage_SeekMemory(memory, 0, SEEK_SET);
        else
            std::fseek(file, 0, SEEK_SET);
    }

    // The bytes in memory go (the file is the caller's to close).
    void close()
    {
        if (memory != nullptr)
            FreeImage_CloseMemory(memory);
        memory = nullptr;
        if (bytes != nullptr)
            *bytes = QByteArray();
    }

private:
    // The data goes, and the log says FreeImage cannot decode it as a `kind` file. False, for the refusal.
    bool refuse(const QString& subject, const char* kind)
    {
        close();
        log_undecodable(subject, kind);
        return false;
    }

    // Buffered reads, as FreeImage's own file reader makes them.
    static FreeImageIO file_io() { return {read, nullptr, seek, tell}; }

    static unsigned DLL_CALLCONV read(void* buffer, unsigned size, unsigned count, fi_handle handle)
    {
        auto* input = static_cast<picture_input*>(handle);
        if (input->patches.empty()) {
            const size_t items = std::fread(buffer, size, count, input->file);
            if (input->zero_tail)
                zero_short_read(buffer, items * size, size_t(size) * count);
            return unsigned(items);
        }
        const long from = std::ftell(input->file);
        const size_t items = std::fread(buffer, size, count, input->file);
        const long to = std::ftell(input->file);
        for (const tiff_patch& p : input->patches)
            for (uint64_t k = 0; k < 2; ++k)
                if (from >= 0 && p.offset + k >= uint64_t(from) && p.offset + k < uint64_t(to))
                    static_cast<char*>(buffer)[p.offset + k - uint64_t(from)] = p.bytes[k];
        return unsigned(items);
    }
    static int DLL_CALLCONV seek(fi_handle handle, long offset, int origin)
    {
        return std::fseek(static_cast<picture_input*>(handle)->file, offset, origin);
    }
    static long DLL_CALLCONV tell(fi_handle handle) { return std::ftell(static_cast<picture_input*>(handle)->file); }
};

void image_freeimage::load(QString file_name, const exif_tag_map& tags)
{
    regular_file::status why;
    const int descriptor = open_picture_file(file_name, why);
    if (descriptor < 0) {
        clear();
        return;
    }
    load(descriptor, file_name, [&tags] { return tags_and_turn{tags, 1}; });
    ::close(descriptor);
}

int image_freeimage::load(int descriptor, const QString& file_name, const std::function<tags_and_turn()>& after_decode)
{
    struct stat info;
    if (fstat(descriptor, &info) != 0 || info.st_size <= 0) {
        clear();
        return 1;
    }
    // A descriptor of its own: the stream's close must not end the caller's.
    const int own = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    FILE* file = own >= 0 ? fdopen(own, "rb") : nullptr;
    if (file == nullptr) {
        if (own >= 0)
            ::close(own);
        clear();
        return 1;
    }
    picture_input input;
    input.file = file;
    input.size = uint64_t(info.st_size);
    const int left = decode(input, file_name, true, after_decode);
    std::fclose(file);
    return left;
}

void image_freeimage::loadFromData(const QByteArray& bytes, const exif_tag_map& tags)
{
    if (bytes.isEmpty()) {
        clear();
        return;
    }
    QByteArray copy = bytes;
    picture_input input;
    input.bytes = &copy;
    decode(input, QString(), false, [&tags] { return tags_and_turn{tags, 1}; });
}

int image_freeimage::decode(picture_input& input, const QString& file_name, bool from_file,
                            const std::function<tags_and_turn()>& after_decode)
{
    const char* function = from_file ? "void ov::image_freeimage::load(QString, const exif_tag_map&)"
                                     : "void ov::image_freeimage::loadFromData(const QByteArray&, const exif_tag_map&)";
    const QString subject = from_file ? file_name : QStringLiteral("Image");
    // A decoded picture refused for its depth or layout is named in lower case when it has no file.
    const QString refused = from_file ? file_name : QStringLiteral("image");

    const FREE_IMAGE_FORMAT format = input.detect_format(file_name, from_file);
    // Bytes in memory have no name whose suffix could tell, and are refused without a word.
    if (format == FIF_UNKNOWN && !from_file) {
        input.close();
        clear();
        return 1;
    }
    // Only bytes bound for FreeImage's TIFF reader are mended; camera RAW files reach their decoder as they are.
    if (format == FIF_TIFF)
        input.guard_tiff_directories();
    clear();
    if (!input.headers_bounded(format, subject))
        return 1;
    const decoder_choice decoder = decoder_for(format);
    if (!input.size_fits(decoder, subject))
        return 1;

    bitmap = input.load(decoder.format, decoder.flags);
    // The file's bytes go before the picture is widened: the decoded picture and its successor are the
    // most this load holds at once.
    input.close();
    if (bitmap == nullptr) {
        log_not_decoded(subject, format);
        return 1;
    }

    // Asked for only now, so that the tags are read while the pixels are decoded.
    const tags_and_turn known = after_decode();
    if (!depth_taken(bitmap, refused)) {
        clear();
        return 1;
    }
    QByteArray embedded = open_decoded_profile(known.tags, subject, function);
    // Camera RAW pictures come from their decoder already turned by the camera's orientation.
    const int left = make_upright_32_or_64_bits(decoder.camera_raw ? 1 : known.code);
    if (!layout_taken(bitmap, refused)) {
        clear();
        return 1;
    }
    if (!embedded.isEmpty())
        FreeImage_CreateICCProfile(bitmap, embedded.data(), embedded.size());
    if (icc_profile != nullptr && !has_d50_illuminant())
        convert_to_d50_fallback(subject);

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    create_transform(icc_profile, srgb, 0);
    cmsCloseProfile(srgb);
    return left;
}

QByteArray image_freeimage::open_decoded_profile(const exif_tag_map& tags, const QString& subject,
                                                 const char* function)
{
    QByteArray record = record_bytes(embedded_icc_profile());
    if (!record.isEmpty()) {
        icc_profile = cmsOpenProfileFromMem(record.constData(), cmsUInt32Number(record.size()));
        std::cout << subject << " has embedded ICC profile. Description: " << icc_profile_description(icc_profile)
                  << std::endl;
        return record;
    }
    std::cout << subject << " has no embedded ICC profile. Trying EXIF... ";
    icc_profile = profile_from_exif(tags, function);
    return profile_bytes(icc_profile);
}

int image_freeimage::make_upright_32_or_64_bits(int code)
{
    if (FIBITMAP* upright = upright_widened(bitmap, code)) {
        take_converted(upright, false);
        return 1;
    }
    FreeImage_FlipVertical(bitmap);
    // The profile record is embedded afresh after this, so the converted bitmaps need not carry it.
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
    return code;
}

void image_freeimage::convert_to_d50_fallback(const QString& subject)
{
    std::cout << "Profile does NOT have a D50 illuminant. ";
    cmsHPROFILE target = d50_fallback_profile();
    create_transform(icc_profile, target, 0);
    if (icc_profile_transform == nullptr) {
        // Pixels that cannot be converted keep the profile they were made in.
        std::cerr << "Can't convert " << subject << " to the fallback profile. Keeping its own profile." << std::endl;
        if (target != nullptr)
            cmsCloseProfile(target);
        return;
    }
    cmsDoTransformLineStride(icc_profile_transform, bits(), bits(), cmsUInt32Number(width()),
                             cmsUInt32Number(height()), cmsUInt32Number(pitch()), cmsUInt32Number(pitch()),
                             cmsUInt32Number(planes()), cmsUInt32Number(planes()));
    cmsCloseProfile(icc_profile);
    icc_profile = target;
    replace_profile_record(bitmap, profile_bytes(icc_profile));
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
