/*
 * Plugs a LibRaw decoder for camera RAW data into FreeImage. Registration makes FreeImage call the
 * set-up function, which stores the format id and fills the plug-in's function table. Validation
 * and loading both take the decoder lock, wrap FreeImage's I/O handle in a LibRaw stream and open
 * a processor on it. The load flags then choose between a header, sensor data, the preview and a
 * processed image, to which the colour profile and the preview's tags are added. Load errors come
 * back as a null bitmap, not as exceptions.
 */
#include "ov/raw_loader_stream.h"

#include "ov/image_freeimage.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

// Exported by FreeImage for its plug-ins, though its public header leaves it out: a bitmap with a size and a type
// but, with `header_only`, no pixels.
extern "C" FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeaderT(BOOL header_only, FREE_IMAGE_TYPE type, int width,
                                                           int height, int bpp, unsigned red_mask,
                                                           unsigned green_mask, unsigned blue_mask);

namespace ov {

namespace {

// Holds FIF_UNKNOWN until initialise stores the id FreeImage assigned; atomic because
// raw_loader_format may read it on any thread.
std::atomic<int> registered_format{FIF_UNKNOWN};

// Messages go out under FreeImage's RAW slot, the format the program detects and asks for: a failed RAW load
// reads "fif=34, format=RAW" whichever plug-in decoded it.
void report(const char* message)
{
    // The message goes in as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    FreeImage_OutputMessageProc(FIF_RAW, "%s", message);
}

const char* const dib_failed = "DIB allocation failed, maybe caused by an invalid image size or by a lack of memory";

// Only the first `length` bytes are compared; the rest of the array is zero filling. `length` may
// not exceed 24, the size of the array.
struct signature {
    int length;
    uint8_t bytes[24];
};

// One match is enough, so the order does not matter. Each length has to equal the number of bytes
// listed, or the comparison would include zero filling.
const signature signatures[] = {
    {12, {0x49, 0x49, 0x2A, 0x00, 0x10, 0x00, 0x00, 0x00, 0x43, 0x52, 0x02, 0x00}},
    {16, {0x49, 0x49, 0x1A, 0x00, 0x00, 0x00, 0x48, 0x45, 0x41, 0x50, 0x43, 0x43, 0x44, 0x52, 0x02, 0x00}},
    {5, {0x00, 0x4D, 0x52, 0x4D, 0x00}},
    {8, {0x49, 0x49, 0x52, 0x53, 0x08, 0x00, 0x00, 0x00}},
    {8, {0x49, 0x49, 0x52, 0x4F, 0x08, 0x00, 0x00, 0x00}},
    {8, {0x4D, 0x4D, 0x4F, 0x52, 0x00, 0x00, 0x00, 0x08}},
    {16, {'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 'C', 'C', 'D', '-', 'R', 'A', 'W', ' '}},
    {24, {0x49, 0x49, 0x55, 0x00, 0x18, 0x00, 0x00, 0x00, 0x88, 0xE7, 0x74, 0xD8,
          0xF8, 0x25, 0x1D, 0x4D, 0x94, 0x7A, 0x6E, 0x77, 0x82, 0x2B, 0x5D, 0x6A}},
    {18, {0x49, 0x49, 0x55, 0x00, 0x08, 0x00, 0x00, 0x00, 0x22, 0x00, 0x01, 0x00, 0x07, 0x00, 0x04, 0x00, 0x00, 0x00}},
    {4, {0x46, 0x4F, 0x56, 0x62}},
};

// The processor is large: always on the heap, and given back (recycled, then deleted) on every path.
struct processor_deleter {
    // unique_ptr does not call its deleter for a null pointer, so no test is needed here.
    void operator()(LibRaw* processor) const
    {
        processor->recycle();
        delete processor;
    }
};
using processor_ptr = std::unique_ptr<LibRaw, processor_deleter>;

// Turns a failed allocation or a throwing constructor into null, so that this step throws nothing
// into FreeImage's callbacks. Callers must test the result.
processor_ptr make_processor()
{
    try {
        return processor_ptr(new LibRaw(LIBRAW_OPTIONS_NONE));
    } catch (...) {
        return nullptr;
    }
}

// The embedded preview: decoded by FreeImage when it is a file image (JPEG), copied when it is a bitmap.
// `flags` 0 or FIF_LOAD_NOPIXELS. Null when there is none.
FIBITMAP* load_preview(LibRaw& processor, int flags)
{
    // No message here: a file without a preview is normal, and load then falls back to processing
    // or goes without tags.
    if (processor.unpack_thumb() != LIBRAW_SUCCESS)
        return nullptr;
    int error = 0;
    libraw_processed_image_t* thumb = processor.dcraw_make_mem_thumb(&error);
    if (thumb == nullptr) {
        report("LibRaw : failed to run dcraw_make_mem_thumb");
        return nullptr;
    }
    // Stays null when the preview cannot be decoded, has an unsupported layout or is shorter than
    // its size claims; the thumbnail is freed below in each case.
    FIBITMAP* dib = nullptr;
    if (thumb->type != LIBRAW_IMAGE_BITMAP) {
        // FreeImage reads the thumbnail's bytes in place, so the memory handle is closed before
        // the thumbnail is freed.
        FIMEMORY* memory = FreeImage_OpenMemory(thumb->data, thumb->data_size);
        const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
        // The rotation flag is added for JPEG alone, since the same bit can mean something else to
        // another format's loader.
        dib = FreeImage_LoadFromMemory(format, memory, flags | (format == FIF_JPEG ? JPEG_EXIFROTATE : 0));
        FreeImage_CloseMemory(memory);
    } else if (!(flags & FIF_LOAD_NOPIXELS) && (thumb->bits == 8 || thumb->bits == 16) && thumb->colors == 3) {
        // Example: a 160 x 120 preview with 8-bit samples needs 160 * 120 * 3 = 57,600 bytes. The
        // product is formed in 64 bits, so large sizes do not wrap below the byte count.
        const int width = thumb->width;
        const int height = thumb->height;
        const int sample_bytes = thumb->bits / 8;
        // The bitmap is only read as far as the thumbnail's own byte count reaches.
        if (uint64_t(width) * height * 3 * sample_bytes <= thumb->data_size) {
            dib = thumb->bits == 16 ? FreeImage_AllocateT(FIT_RGB16, width, height)
                                    : FreeImage_AllocateT(FIT_BITMAP, width, height, 24);
            if (dib == nullptr)
                report(dib_failed);
            // A failed allocation skips the loop through its condition, so control still reaches
            // the call that frees the thumbnail.
            for (int y = 0; dib != nullptr && y < height; ++y) {
                // FreeImage keeps the bottom row first, while the thumbnail starts at the top: row
                // 0 goes to scan line height - 1.
                BYTE* line = FreeImage_GetScanLine(dib, height - 1 - y);
                const uint8_t* row = thumb->data + size_t(y) * width * 3 * sample_bytes;
                if (thumb->bits == 16) {
                    // Both sides hold red, green, blue as 16-bit samples, 6 bytes a pixel, so a
                    // row can be copied whole.
                    std::memcpy(line, row, size_t(width) * 6);
                } else {
                    for (int x = 0; x < width; ++x, line += 3, row += 3) {
                        // The source is red first; the FI_RGBA constants give the place of each
                        // channel in FreeImage's 24-bit pixels.
                        line[FI_RGBA_RED] = row[0];
                        line[FI_RGBA_GREEN] = row[1];
                        line[FI_RGBA_BLUE] = row[2];
                    }
                }
            }
        }
    }
    LibRaw::dcraw_clear_mem(thumb);
    return dib;
}

// Demosaiced by AHD with the camera's and the automatic white balance: 16-bit linear or 8-bit BT.709.
FIBITMAP* load_processed(LibRaw& processor, int bits)
{
    // These settings steer dcraw_process, so they are made before it runs; the white balance,
    // half-size and denoising choices made in load stay in force.
    libraw_output_params_t& params = processor.imgdata.params;
    params.output_bps = bits;
    // Power 1 with slope 1 is a straight line, which keeps the 16-bit samples linear; the 8-bit
    // branch sets the BT.709 power and the slope of its linear start.
    if (bits == 16) {
        params.gamm[0] = 1;
        params.gamm[1] = 1;
    } else {
        params.gamm[0] = 1 / 2.222;
        params.gamm[1] = 4.5;
    }
    // Keeps LibRaw from stretching the brightness by the image's histogram, which would make the
    // values depend on the content.
    params.no_auto_bright = 1;
    params.use_auto_wb = 1;
    params.user_qual = 3;
    if (processor.unpack() != LIBRAW_SUCCESS) {
        report("LibRaw : failed to unpack data");
        return nullptr;
    }
    if (processor.dcraw_process() != LIBRAW_SUCCESS) {
        report("LibRaw : failed to process data");
        return nullptr;
    }
    // The output size is asked for after processing, because rotation and half_size can make it
    // differ from the size in the file.
    int width = 0, height = 0, colors = 0, sample_bits = 0;
    processor.get_mem_image_format(&width, &height, &colors, &sample_bits);
    if (colors != 3) {
        report("LibRaw : only 3-color images supported");
        return nullptr;
    }
    // Rows are padded to multiples of 4 bytes, so the copy below is given the pitch: 101 pixels of
    // 24 bits take 303 bytes, but the pitch is 304.
    FIBITMAP* dib = sample_bits == 16 ? FreeImage_AllocateT(FIT_RGB16, width, height)
                                      : FreeImage_AllocateT(FIT_BITMAP, width, height, 24);
    if (dib == nullptr) {
        report(dib_failed);
        return nullptr;
    }
    // 8-bit pixels go blue first, FreeImage's order on this machine; 16-bit ones red first (FIT_RGB16).
    if (processor.copy_mem_image(FreeImage_GetBits(dib), int(FreeImage_GetPitch(dib)), sample_bits == 8) !=
        LIBRAW_SUCCESS) {
        report("LibRaw : failed to copy data into dib");
        // Nothing else owns the bitmap yet, so each failure after the allocation has to unload it.
        FreeImage_Unload(dib);
        return nullptr;
    }
    // LibRaw has written the top row first, which FreeImage would take for the bottom one.
    if (!FreeImage_FlipVertical(dib)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    return dib;
}

void set_comment(FIBITMAP* dib, const char* key, long value)
{
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, dib, key, std::to_string(value).c_str());
}

// The sensor values as recorded, one 16-bit word a photosite, with the frame and the filter layout as
// comments.
FIBITMAP* load_unprocessed(LibRaw& processor)
{
    if (processor.unpack() != LIBRAW_SUCCESS) {
        report("LibRaw : failed to unpack data");
        return nullptr;
    }
    const libraw_iparams_t& idata = processor.imgdata.idata;
    // A filter value of 0 means no colour mosaic. A single-colour sensor still passes, as it has
    // one value per photosite; several colours without a mosaic are refused.
    if (idata.filters == 0 && idata.colors != 1) {
        report("LibRaw : only Bayer-pattern RAW files are supported");
        return nullptr;
    }
    const libraw_rawdata_t& raw = processor.imgdata.rawdata;
    const libraw_image_sizes_t& sizes = processor.imgdata.sizes;
    // LibRaw leaves raw_image null when it unpacked the data into another layout; that case takes
    // the same exit as a failed allocation.
    FIBITMAP* dib = raw.raw_image != nullptr ? FreeImage_AllocateT(FIT_UINT16, sizes.raw_width, sizes.raw_height)
                                             : nullptr;
    if (dib == nullptr) {
        report(dib_failed);
        return nullptr;
    }
    // raw_pitch counts bytes while raw_image steps in 16-bit words: a pitch of 8,000 is 4,000
    // words. A row can be longer than raw_width, so the pitch sets the step and the width sets the
    // amount copied.
    const size_t row_words = sizes.raw_pitch / 2;
    for (int y = 0; y < sizes.raw_height; ++y)
        std::memcpy(FreeImage_GetScanLine(dib, sizes.raw_height - 1 - y), raw.raw_image + size_t(y) * row_words,
                    size_t(sizes.raw_width) * 2);
    // The bitmap covers the whole recorded area, margins included; the frame values let a reader
    // find the picture inside it. The top margin counts from the top row, which is the last scan
    // line.
    set_comment(dib, "Raw.Output.Width", sizes.iwidth);
    set_comment(dib, "Raw.Output.Height", sizes.iheight);
    set_comment(dib, "Raw.Frame.Left", sizes.left_margin);
    set_comment(dib, "Raw.Frame.Top", sizes.top_margin);
    set_comment(dib, "Raw.Frame.Width", sizes.width);
    set_comment(dib, "Raw.Frame.Height", sizes.height);
    if (idata.filters != 0) {
        char letters[5];
        std::memcpy(letters, idata.cdesc, sizeof letters);
        // A missing fourth letter stands for the second green. Left as NUL, it would cut the
        // pattern text short.
        if (letters[3] == '\0')
            letters[3] = 'G';
        // Sixteen letters describe 8 rows of 2 columns: i = 5 is row 2, column 1. A plain RGGB
        // mosaic gives RGGB four times. The mask keeps the index within the four letters.
        char pattern[17];
        for (int i = 0; i < 16; ++i)
            pattern[i] = letters[processor.fcol(i / 2, i % 2) & 3];
        pattern[16] = '\0';
        FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, dib, "Raw.BayerPattern", pattern);
    }
    return dib;
}

const char* DLL_CALLCONV format_name()
{
    return "RAW";
}

const char* DLL_CALLCONV description()
{
    return "RAW camera image";
}

const char* DLL_CALLCONV extensions()
{
    return "3fr,arw,bay,bmq,cap,cine,cr2,crw,cs1,dc2,dcr,drf,dsc,dng,erf,fff,ia,iiq,k25,kc2,kdc,mdc,mef,mos,mrw,nef,"
           "nrw,orf,pef,ptx,pxn,qtk,raf,raw,rdc,rw2,rwl,rwz,sr2,srf,srw,sti,x3f";
}

const char* DLL_CALLCONV mime_type()
{
    return "image/x-dcraw";
}

// Answers the questions about export depths and, through its twin below, export types: this
// plug-in has no save function.
BOOL DLL_CALLCONV no(int)
{
    return FALSE;
}

BOOL DLL_CALLCONV no_type(FREE_IMAGE_TYPE)
{
    return FALSE;
}

BOOL DLL_CALLCONV yes()
{
    return TRUE;
}

BOOL DLL_CALLCONV validate(FreeImageIO* io, fi_handle handle)
{
    std::lock_guard lock(raw_decoder_mutex());
    // Kept for the rewind below, since the signature test moves the handle.
    const long start = io->tell_proc(handle);
    // A known signature settles the matter without building a processor. A stream shorter than 32
    // bytes skips the test, because part of the array would be unset.
    uint8_t first[32];
    if (io->read_proc(first, 1, sizeof first, handle) == sizeof first && raw_signature_matches(first))
        return TRUE;
    // The rewind must come before the stream is made, which takes the handle's position as its
    // zero.
    io->seek_proc(handle, start, SEEK_SET);
    freeimage_raw_stream stream(io, handle);
    processor_ptr processor = make_processor();
    return processor != nullptr && processor->open_datastream(&stream) == LIBRAW_SUCCESS;
}

FIBITMAP* DLL_CALLCONV load(FreeImageIO* io, fi_handle handle, int, int flags, void*)
{
    std::lock_guard lock(raw_decoder_mutex());
    // The stream outlives the processor that reads it.
    freeimage_raw_stream stream(io, handle);
    processor_ptr processor = make_processor();
    if (processor == nullptr) {
        report("Memory allocation failed");
        return nullptr;
    }
    // Set before the stream is opened, so that they already hold while LibRaw parses the file.
    libraw_output_params_t& params = processor->imgdata.params;
    params.shot_select = 0;
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
    apply_raw_load_flags(params, flags);
    if (processor->open_datastream(&stream) != LIBRAW_SUCCESS) {
        report("LibRaw : failed to open input stream (unknown format)");
        return nullptr;
    }

    FIBITMAP* dib = nullptr;
    // The first matching flag wins: header only, then unprocessed, preview, display. Thus
    // raw_preview with raw_unprocessed gives the sensor data.
    if (flags & FIF_LOAD_NOPIXELS) {
        // Opening the stream has already parsed the size, so nothing is unpacked. The header is
        // described as 48-bit RGB whatever the other flags say.
        dib = FreeImage_AllocateHeaderT(TRUE, FIT_RGB16, processor->imgdata.sizes.width,
                                        processor->imgdata.sizes.height, 48, 0, 0, 0);
    } else if (flags & raw_unprocessed) {
        dib = load_unprocessed(*processor);
    } else if (flags & raw_preview) {
        dib = load_preview(*processor, 0);
        if (dib == nullptr)
            dib = load_processed(*processor, 8);
    } else {
        // raw_program_flags is 0x0140, which lacks the raw_display bit 0x0002, so the program's
        // own loads get 16 bits.
        dib = load_processed(*processor, (flags & raw_display) ? 8 : 16);
    }
    if (dib == nullptr)
        return nullptr;

    const libraw_colordata_t& color = processor->imgdata.color;
    // FreeImage copies the profile, so the bitmap does not depend on the processor, which is
    // destroyed on return.
    if (color.profile != nullptr && color.profile_length > 0)
        FreeImage_CreateICCProfile(dib, color.profile, long(color.profile_length));
    if (!(flags & raw_preview)) {
        // The camera's tags travel in the preview's header; a file without one gives nothing here.
        if (FIBITMAP* tags = load_preview(*processor, FIF_LOAD_NOPIXELS)) {
            // The tags are copied, so the pixel-less preview can be unloaded at once.
            FreeImage_CloneMetadata(dib, tags);
            FreeImage_Unload(tags);
        }
    }
    return dib;
}

// FreeImage calls this during registration with the id it has chosen. The null entries mark what
// the plug-in does not offer: saving, multiple pages and its own open and close steps.
void DLL_CALLCONV initialise(Plugin* plugin, int format_id)
{
    registered_format = format_id;
    plugin->format_proc = format_name;
    plugin->description_proc = description;
    plugin->extension_proc = extensions;
    plugin->regexpr_proc = nullptr;
    plugin->open_proc = nullptr;
    plugin->close_proc = nullptr;
    plugin->pagecount_proc = nullptr;
    plugin->pagecapability_proc = nullptr;
    plugin->load_proc = load;
    plugin->save_proc = nullptr;
    plugin->validate_proc = validate;
    plugin->mime_proc = mime_type;
    plugin->supports_export_bpp_proc = no;
    plugin->supports_export_type_proc = no_type;
    plugin->supports_icc_profiles_proc = yes;
    plugin->supports_no_pixels_proc = yes;
}

} // namespace

void register_raw_loader()
{
    FreeImage_RegisterLocalPlugin(initialise);
}

FREE_IMAGE_FORMAT raw_loader_format()
{
    // Starting FreeImage comes first, because that is what registers the loader; reading the id
    // earlier could yield FIF_UNKNOWN.
    freeimage_init();
    return FREE_IMAGE_FORMAT(registered_format.load());
}

std::recursive_mutex& raw_decoder_mutex()
{
    // Built on the first call, which C++ makes thread-safe, so it is ready whatever order other
    // static objects start in.
    static std::recursive_mutex mutex;
    return mutex;
}

void apply_raw_load_flags(libraw_output_params_t& params, int flags)
{
    // Written either way, 1 or 0, unlike the two groups below, which change nothing when none of
    // their bits is set.
    params.half_size = (flags & raw_half_size) ? 1 : 0;
    if (flags & raw_fbdd_off)
        params.fbdd_noiserd = 0;
    else if (flags & raw_fbdd_light)
        params.fbdd_noiserd = 1;
    else if (flags & raw_fbdd_full)
        params.fbdd_noiserd = 2;
    // In both groups the first set bit in the chain wins. raw_program_flags gives noise reduction
    // level 2 and threshold 150; adding raw_wavelet_100 would make it 100.
    if (flags & raw_wavelet_100)
        params.threshold = 100.0f;
    else if (flags & raw_wavelet_150)
        params.threshold = 150.0f;
    else if (flags & raw_wavelet_180)
        params.threshold = 180.0f;
}

bool raw_signature_matches(const uint8_t (&first)[32])
{
    // Signatures are compared from byte 0. The array reference in the parameter guarantees 32
    // bytes, more than the longest signature's 24.
    for (const signature& s : signatures)
        if (std::memcmp(first, s.bytes, size_t(s.length)) == 0)
            return true;
    return false;
}

freeimage_raw_stream::freeimage_raw_stream(FreeImageIO* io, fi_handle handle) : io(io), handle(handle)
{
    // Both limits are absolute handle positions. With start 100 and end 1,100, size() is 1,000 and
    // tell() begins at 0; the last seek puts the handle back at the start.
    start = io->tell_proc(handle);
    io->seek_proc(handle, 0, SEEK_END);
    end = io->tell_proc(handle);
    io->seek_proc(handle, start, SEEK_SET);
}

int freeimage_raw_stream::valid()
{
    return 1;
}

int freeimage_raw_stream::read(void* buffer, size_t size, size_t count)
{
    // FreeImage counts in 32 bits; no file of ours comes near, but a count that large is cut rather than wrapped.
    if (size == 0 || count == 0)
        return 0;
    // For items of 4 bytes the limit is 1,073,741,823 items. An item size above UINT_MAX makes the
    // count 0, so nothing is read with the narrowed size.
    if (size > UINT_MAX || count > UINT_MAX / size)
        count = UINT_MAX / size;
    return int(io->read_proc(buffer, unsigned(size), unsigned(count), handle));
}

int freeimage_raw_stream::seek(INT64 offset, int origin)
{
    // Worked out relative to the stream's start, as tell() and size() are; `start` is added only
    // in the final call.
    INT64 target = offset;
    if (origin == SEEK_CUR)
        target += tell();
    else if (origin == SEEK_END)
        target += size();
    else if (origin != SEEK_SET)
        return -1;
    // A target before the start is moved to the start: going back 50 bytes from position 20 lands
    // on 0.
    if (target < 0)
        target = 0;
    // Ensures that start + target fits a long, which has 32 bits on Windows. Subtracting on the
    // limit's side keeps the test itself from overflowing.
    if (target > INT64(LONG_MAX) - start)
        return -1;
    return io->seek_proc(handle, long(start + target), SEEK_SET);
}

INT64 freeimage_raw_stream::tell()
{
    return INT64(io->tell_proc(handle)) - start;
}

INT64 freeimage_raw_stream::size()
{
    return INT64(end) - start;
}

int freeimage_raw_stream::get_char()
{
    // Unsigned, so a byte 0xFF comes back as 255 and cannot be mistaken for the -1 that marks the
    // end.
    unsigned char c = 0;
    return io->read_proc(&c, 1, 1, handle) == 1 ? c : -1;
}

char* freeimage_raw_stream::gets(char* text, int size)
{
    if (size <= 0)
        return nullptr;
    int length = 0;
    // One place is kept for the NUL: with size 5, the text "abcdef" yields "abcd" and the next
    // call goes on at "e". Size 1 reads nothing and returns null.
    while (length < size - 1) {
        const int c = get_char();
        if (c < 0)
            break;
        text[length++] = char(c);
        if (c == '\n')
            break;
    }
    text[length] = '\0';
    return length > 0 ? text : nullptr;
}

int freeimage_raw_stream::scanf_one(const char* format, void* value)
{
    // One number as text: it ends at NUL, a blank, a tab or a line feed (never at a digit, so "100" reads
    // whole), as fscanf would read it.
    int c = get_char();
    while (c == ' ' || c == '\t' || c == '\n')
        c = get_char();
    // Room for 24 characters and the NUL.
    char text[25];
    int length = 0;
    // Testing c > 0 stops at a NUL and at the end of the data alike. The character that ends the
    // loop has already been read and is not put back: from "100 7" the first call takes "100" and
    // the blank, the next starts at "7".
    while (c > 0 && c != ' ' && c != '\t' && c != '\n' && length < 24) {
        text[length++] = char(c);
        c = get_char();
    }
    text[length] = '\0';
    // `format` should hold a single conversion, and its type must match what `value` points to,
    // since sscanf cannot check that.
    return std::sscanf(text, format, value);
}

int freeimage_raw_stream::eof()
{
    // True as soon as the position reaches the end, without a failed read first, unlike C's feof.
    return io->tell_proc(handle) >= end;
}

void* freeimage_raw_stream::make_jas_stream()
{
    return nullptr;
}

const char* freeimage_raw_stream::fname()
{
    return "RAW data";
}

} // namespace ov
