// The camera RAW loader against LibRaw's own programs (libraw-bin) on generated DNG files: the processed
// pictures bit for bit as dcraw_emu makes them, previews as simple_dcraw extracts them, the sensor data as the
// generator wrote it and the filter layout as raw-identify reports it; the stream it reads through; bad input.
#include "ov/raw_loader_stream.h"

#include "ov/image_unified.h"
#include "ov/tiff_directory_guard.h"

#include "ov_toolkit/ov/exiftool_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

using namespace vexora_test;

namespace {

// The fixtures of make_raw_fixtures.py (64 × 48), made once per test process.
const std::string& fixtures()
{
    static const std::string folder = [] {
        const std::string dir = make_temp_dir("raw");
        const int status =
            run_program({python(), source_dir() + "/tests/ov_toolkit/ov/make_raw_fixtures.py", dir});
        EXPECT_EQ(status, 0) << "fixture script failed";
        return dir;
    }();
    return folder;
}

std::string fixture(const std::string& name)
{
    return fixtures() + "/" + name;
}

// A bitmap from the loader itself, out of the file's bytes as FreeImage hands them over.
struct decoded {
    FIBITMAP* bitmap = nullptr;
    std::string messages;
    explicit decoded(const std::string& bytes, int flags)
    {
        capture_stream err(std::cerr);
        std::string copy = bytes;
        FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(copy.data()), DWORD(copy.size()));
        bitmap = FreeImage_LoadFromMemory(ov::raw_loader_format(), memory, flags);
        FreeImage_CloseMemory(memory);
        messages = err.text();
    }
    ~decoded()
    {
        if (bitmap != nullptr)
            FreeImage_Unload(bitmap);
    }
    decoded(const decoded&) = delete;
    decoded& operator=(const decoded&) = delete;
};

std::string metadata_comment(FIBITMAP* bitmap, const char* key)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_COMMENTS, bitmap, key, &tag) || tag == nullptr)
        return "<none>";
    return static_cast<const char*>(FreeImage_GetTagValue(tag));
}

// Runs one of LibRaw's programs on a copy of the fixture in a folder of its own; the copy's path.
std::string run_libraw_tool(const std::string& name, const std::vector<std::string>& tool_and_options,
                            std::string* output = nullptr)
{
    const std::string copy = make_temp_dir("tool") + "/" + name;
    write_file(copy, read_file(fixture(name)));
    std::vector<std::string> argv = tool_and_options;
    argv.push_back(copy);
    EXPECT_EQ(run_program(argv, output), 0) << tool_and_options.front();
    return copy;
}

// A TIFF, PPM or JPEG file decoded by FreeImage as it is (no flip, no conversion). The TIFF files LibRaw's
// programs write carry EXIF directories, which FreeImage's TIFF reader is kept away from as in the program's
// load.
FIBITMAP* decode_file(const std::string& path)
{
    ov::freeimage_init();
    QByteArray bytes = QByteArray::fromStdString(read_file(path));
    ov::hide_tiff_sub_directories(bytes);
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
    FIBITMAP* bitmap = FreeImage_LoadFromMemory(FreeImage_GetFileTypeFromMemory(memory, 0), memory, 0);
    FreeImage_CloseMemory(memory);
    EXPECT_NE(bitmap, nullptr) << path;
    return bitmap;
}

// Empty when both bitmaps hold the same type, size and pixel bytes (each row's own width, not the padding).
std::string pixel_difference(FIBITMAP* actual, FIBITMAP* expected)
{
    std::ostringstream out;
    if (actual == nullptr || expected == nullptr)
        return "no bitmap";
    if (FreeImage_GetImageType(actual) != FreeImage_GetImageType(expected) ||
        FreeImage_GetBPP(actual) != FreeImage_GetBPP(expected) ||
        FreeImage_GetWidth(actual) != FreeImage_GetWidth(expected) ||
        FreeImage_GetHeight(actual) != FreeImage_GetHeight(expected)) {
        out << "type/size " << FreeImage_GetImageType(actual) << "/" << FreeImage_GetBPP(actual) << " "
            << FreeImage_GetWidth(actual) << "x" << FreeImage_GetHeight(actual) << " vs "
            << FreeImage_GetImageType(expected) << "/" << FreeImage_GetBPP(expected) << " "
            << FreeImage_GetWidth(expected) << "x" << FreeImage_GetHeight(expected);
        return out.str();
    }
    const unsigned row_bytes = FreeImage_GetLine(actual);
    for (unsigned y = 0; y < FreeImage_GetHeight(actual); ++y) {
        const BYTE* a = FreeImage_GetScanLine(actual, int(y));
        const BYTE* e = FreeImage_GetScanLine(expected, int(y));
        for (unsigned i = 0; i < row_bytes; ++i)
            if (a[i] != e[i]) {
                out << "scan line " << y << " byte " << i << ": " << int(a[i]) << " vs " << int(e[i]);
                return out.str();
            }
    }
    return {};
}

// A FreeImage I/O over a string, starting at `start`: what the loader reads through when FreeImage decodes
// from memory.
struct string_io {
    std::string bytes;
    long position = 0;

    static unsigned read(void* buffer, unsigned size, unsigned count, fi_handle handle)
    {
        auto* self = static_cast<string_io*>(handle);
        const long left = long(self->bytes.size()) - self->position;
        const unsigned whole = size == 0 ? 0 : unsigned(std::max(0L, left) / long(size));
        const unsigned n = std::min(count, whole);
        std::memcpy(buffer, self->bytes.data() + self->position, size_t(n) * size);
        self->position += long(n) * size;
        return n;
    }
    static int seek(fi_handle handle, long offset, int origin)
    {
        auto* self = static_cast<string_io*>(handle);
        const long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? self->position : long(self->bytes.size());
        self->position = base + offset;
        return 0;
    }
    static long tell(fi_handle handle) { return static_cast<string_io*>(handle)->position; }

    FreeImageIO io{read, nullptr, seek, tell};
};

} // namespace

TEST(raw_loader, flags_choose_the_noise_reduction_and_leave_the_rest)
{
    struct row {
        int flags;
        int half_size, fbdd;
        float threshold;
    } rows[] = {
        {0x140, 0, 2, 150}, {0x60, 0, 1, 7.5f}, {0x30, 0, 0, 7.5f}, {0x70, 0, 0, 7.5f}, {0x40, 0, 2, 7.5f},
        {0x180, 0, 9, 100}, {0x300, 0, 9, 150}, {0x200, 0, 9, 180}, {0x380, 0, 9, 100}, {0x4, 1, 9, 7.5f},
        {0, 0, 9, 7.5f},
    };
    for (const row& r : rows) {
        libraw_output_params_t params{};
        params.half_size = 5;
        params.fbdd_noiserd = 9;
        params.threshold = 7.5f;
        ov::apply_raw_load_flags(params, r.flags);
        EXPECT_EQ(params.half_size, r.half_size) << std::hex << r.flags;
        EXPECT_EQ(params.fbdd_noiserd, r.fbdd) << std::hex << r.flags;
        EXPECT_EQ(params.threshold, r.threshold) << std::hex << r.flags;
    }
    EXPECT_EQ(ov::raw_program_flags, 0x140);
}

// Registered beside FreeImage's own RAW plug-in, which keeps answering content detection.
TEST(raw_loader, identity_and_binding)
{
    const FREE_IMAGE_FORMAT id = ov::raw_loader_format();
    ASSERT_NE(id, FIF_UNKNOWN);
    EXPECT_NE(id, FIF_RAW);
    EXPECT_EQ(ov::raw_loader_format(), id);
    EXPECT_STREQ(FreeImage_GetFormatFromFIF(id), "RAW");
    EXPECT_STREQ(FreeImage_GetFIFDescription(id), "RAW camera image");
    EXPECT_STREQ(FreeImage_GetFIFMimeType(id), "image/x-dcraw");
    EXPECT_EQ(FreeImage_GetFIFRegExpr(id), nullptr);
    const std::string extensions = FreeImage_GetFIFExtensionList(id);
    EXPECT_TRUE(extensions.starts_with("3fr,arw,bay,")) << extensions;
    EXPECT_TRUE(extensions.ends_with(",srw,sti,x3f")) << extensions;
    EXPECT_EQ(std::count(extensions.begin(), extensions.end(), ',') + 1, 43);
    EXPECT_TRUE(FreeImage_FIFSupportsReading(id));
    EXPECT_FALSE(FreeImage_FIFSupportsWriting(id));
    EXPECT_TRUE(FreeImage_FIFSupportsNoPixels(id));
    EXPECT_TRUE(FreeImage_FIFSupportsICCProfiles(id));
    EXPECT_FALSE(FreeImage_FIFSupportsExportBPP(id, 24));
    EXPECT_FALSE(FreeImage_FIFSupportsExportType(id, FIT_RGB16));
    EXPECT_EQ(FreeImage_GetFileType(fixture("cfa.dng").c_str(), 0), FIF_RAW);
    EXPECT_EQ(ov::format_from_file_name(QString::fromStdString(fixture("cfa.dng"))), FIF_RAW);
}

TEST(raw_loader, signatures_are_recognised_without_libraw)
{
    auto head = [](std::initializer_list<int> bytes, size_t total) {
        std::string s;
        for (int b : bytes)
            s += char(b);
        s.resize(total, '\0');
        return s;
    };
    const std::string raf = "FUJIFILMCCD-RAW 0201FF129502" + std::string(20, '\0');
    struct row {
        const char* what;
        std::string bytes;
        bool valid;
    } rows[] = {
        {"Fujifilm RAF", raf, true},
        {"Canon CR2", head({0x49, 0x49, 0x2A, 0x00, 0x10, 0x00, 0x00, 0x00, 0x43, 0x52, 0x02, 0x00}, 64), true},
        {"Minolta MRW", head({0x00, 0x4D, 0x52, 0x4D, 0x00}, 32), true},
        {"Olympus ORF big-endian", head({0x4D, 0x4D, 0x4F, 0x52, 0x00, 0x00, 0x00, 0x08}, 40), true},
        {"Sigma X3F", head({0x46, 0x4F, 0x56, 0x62}, 32), true},
        {"Panasonic RAW",
         head({0x49, 0x49, 0x55, 0x00, 0x08, 0x00, 0x00, 0x00, 0x22, 0x00, 0x01, 0x00, 0x07, 0x00, 0x04, 0x00, 0x00,
               0x00},
              32),
         true},
        {"Panasonic RAW, last byte wrong",
         head({0x49, 0x49, 0x55, 0x00, 0x08, 0x00, 0x00, 0x00, 0x22, 0x00, 0x01, 0x00, 0x07, 0x00, 0x04, 0x00, 0x00,
               0x01},
              32),
         false},
        // Shorter than 32 bytes: LibRaw alone decides, and these few bytes are no camera file to it.
        {"short CR2", head({0x49, 0x49, 0x2A, 0x00, 0x10, 0x00, 0x00, 0x00, 0x43, 0x52, 0x02, 0x00}, 31), false},
        {"junk", std::string(64, 'x'), false},
        {"a DNG, known to LibRaw", read_file(fixture("cfa.dng")), true},
    };
    for (row& r : rows) {
        ov::freeimage_init();
        FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(r.bytes.data()), DWORD(r.bytes.size()));
        EXPECT_EQ(FreeImage_ValidateFromMemory(ov::raw_loader_format(), memory) != FALSE, r.valid) << r.what;
        FreeImage_CloseMemory(memory);
    }
}

TEST(raw_loader, stream_reads_as_libraw_expects)
{
    string_io source;
    source.bytes = "skip" + std::string("100 7\t-3\n  2.5\0" "42 line one\nline two", 35);
    source.position = 4;
    ov::freeimage_raw_stream stream(&source.io, &source);
    EXPECT_EQ(stream.valid(), 1);
    EXPECT_EQ(stream.tell(), 0) << "positions count from where the handle stood";
    EXPECT_EQ(stream.size(), 35);
    EXPECT_EQ(stream.make_jas_stream(), nullptr);

    // Numbers end at a blank, tab, line feed or NUL; the digit 0 is part of them ("100" is not 10).
    int i = 0;
    float f = 0;
    EXPECT_EQ(stream.scanf_one("%d", &i), 1);
    EXPECT_EQ(i, 100);
    EXPECT_EQ(stream.scanf_one("%d", &i), 1);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(stream.scanf_one("%d", &i), 1);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(stream.scanf_one("%f", &f), 1);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(stream.scanf_one("%d", &i), 1);
    EXPECT_EQ(i, 42);

    // gets: up to the line feed, or as much as the caller's buffer holds.
    char line[8];
    EXPECT_STREQ(stream.gets(line, 6), "line ");
    EXPECT_STREQ(stream.gets(line, 8), "one\n");
    EXPECT_EQ(stream.seek(-8, SEEK_END), 0);
    EXPECT_STREQ(stream.gets(line, 8), "line tw");
    EXPECT_EQ(stream.get_char(), 'o');
    EXPECT_TRUE(stream.eof());
    EXPECT_EQ(stream.get_char(), -1);
    EXPECT_EQ(stream.gets(line, 8), nullptr);

    EXPECT_EQ(stream.seek(2, SEEK_SET), 0);
    EXPECT_EQ(stream.tell(), 2);
    EXPECT_EQ(stream.seek(2, SEEK_CUR), 0);
    EXPECT_EQ(stream.tell(), 4);
    EXPECT_FALSE(stream.eof());
    char two[2];
    EXPECT_EQ(stream.read(two, 1, 2), 2);
    EXPECT_EQ(std::string(two, 2), "7\t");
}

// The program's load (0x140) is LibRaw's 16-bit linear AHD picture with FBDD 2 and wavelet threshold 150, as
// dcraw_emu makes it, widened to RGBA16 with opaque alpha: bit for bit, also with the raw data in a SubIFD.
TEST(raw_loader, program_load_equals_dcraw_emu_bit_for_bit)
{
    for (const std::string name : {"cfa.dng", "cfa_preview.dng"}) {
        const std::string copy =
            run_libraw_tool(name, {"/usr/bin/dcraw_emu", "-4", "-T", "-q", "3", "-w", "-a", "-n", "150", "-fbdd", "2"});
        FIBITMAP* reference = decode_file(copy + ".tiff");
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(FreeImage_GetImageType(reference), FIT_RGB16);

        ov::image_freeimage image;
        capture_stream out(std::cout);
        image.load(QString::fromStdString(fixture(name)), {});
        ASSERT_TRUE(image.is_valid()) << name;
        ASSERT_EQ(image.bytes_per_pixel(), 8);
        ASSERT_EQ(image.width(), int(FreeImage_GetWidth(reference)));
        ASSERT_EQ(image.height(), int(FreeImage_GetHeight(reference)));
        const int height = image.height();
        int differing = 0;
        for (int y = 0; y < height; ++y) {
            // The program's rows are top first; FreeImage's file rows bottom first.
            const auto* ours = reinterpret_cast<const uint16_t*>(image.scan_line(y));
            const auto* theirs = reinterpret_cast<const FIRGB16*>(FreeImage_GetScanLine(reference, height - 1 - y));
            for (int x = 0; x < image.width(); ++x) {
                const uint16_t* p = ours + 4 * x;
                differing += p[0] != theirs[x].red || p[1] != theirs[x].green || p[2] != theirs[x].blue || p[3] != 65535;
            }
        }
        EXPECT_EQ(differing, 0) << name;
        FreeImage_Unload(reference);
    }
}

TEST(raw_loader, display_load_equals_dcraw_emu_bit_for_bit)
{
    const std::string copy =
        run_libraw_tool("cfa.dng", {"/usr/bin/dcraw_emu", "-T", "-q", "3", "-w", "-a", "-W", "-g", "2.222", "4.5"});
    FIBITMAP* reference = decode_file(copy + ".tiff");
    const decoded ours(read_file(fixture("cfa.dng")), ov::raw_display);
    EXPECT_EQ(ours.messages, "");
    EXPECT_EQ(pixel_difference(ours.bitmap, reference), "");
    FreeImage_Unload(reference);
}

// The embedded preview as LibRaw extracts it: a JPEG decoded as FreeImage decodes the extracted file, an 8-bit
// bitmap as the generator wrote it. Without a preview the 8-bit processed picture comes instead.
TEST(raw_loader, previews_match_what_simple_dcraw_extracts)
{
    {
        const std::string copy = run_libraw_tool("cfa_jpeg.dng", {"/usr/bin/simple_dcraw", "-e"});
        FIBITMAP* reference = decode_file(copy + ".thumb.jpg");
        const decoded ours(read_file(fixture("cfa_jpeg.dng")), ov::raw_preview);
        EXPECT_EQ(pixel_difference(ours.bitmap, reference), "");
        FreeImage_Unload(reference);
    }
    {
        const std::string copy = run_libraw_tool("cfa_preview.dng", {"/usr/bin/simple_dcraw", "-e"});
        FIBITMAP* reference = decode_file(copy + ".thumb.ppm");
        const decoded ours(read_file(fixture("cfa_preview.dng")), ov::raw_preview);
        EXPECT_EQ(pixel_difference(ours.bitmap, reference), "");
        ASSERT_NE(ours.bitmap, nullptr);
        const std::string generated = read_file(fixture("preview.rgb"));
        const int width = int(FreeImage_GetWidth(ours.bitmap));
        const int height = int(FreeImage_GetHeight(ours.bitmap));
        ASSERT_EQ(generated.size(), size_t(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            const BYTE* line = FreeImage_GetScanLine(ours.bitmap, height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const auto* rgb = reinterpret_cast<const uint8_t*>(generated.data()) + (size_t(y) * width + x) * 3;
                EXPECT_EQ(line[3 * x + FI_RGBA_RED], rgb[0]);
                EXPECT_EQ(line[3 * x + FI_RGBA_GREEN], rgb[1]);
                EXPECT_EQ(line[3 * x + FI_RGBA_BLUE], rgb[2]);
            }
        }
        FreeImage_Unload(reference);
    }
    const decoded fallback(read_file(fixture("cfa.dng")), ov::raw_preview);
    const decoded display(read_file(fixture("cfa.dng")), ov::raw_display);
    EXPECT_EQ(fallback.messages, "") << "a file without a preview fails quietly at unpack_thumb";
    EXPECT_EQ(pixel_difference(fallback.bitmap, display.bitmap), "");
}

// The sensor data as the generator wrote it (row y in scan line height − 1 − y), with the frame and the filter
// layout as raw-identify reports them.
TEST(raw_loader, unprocessed_data_is_the_sensor_data)
{
    std::string identified;
    run_libraw_tool("cfa.dng", {"/usr/bin/raw-identify", "-v"}, &identified);
    auto field = [&](const std::string& label) {
        const size_t at = identified.find(label);
        if (at == std::string::npos)
            return std::string("<missing>");
        const size_t start = identified.find_first_not_of(' ', at + label.size());
        return identified.substr(start, identified.find('\n', start) - start);
    };

    const decoded ours(read_file(fixture("cfa.dng")), ov::raw_unprocessed);
    ASSERT_NE(ours.bitmap, nullptr) << ours.messages;
    EXPECT_EQ(FreeImage_GetImageType(ours.bitmap), FIT_UINT16);
    const int width = int(FreeImage_GetWidth(ours.bitmap));
    const int height = int(FreeImage_GetHeight(ours.bitmap));
    EXPECT_EQ(std::to_string(width) + " x " + std::to_string(height), field("Full size:"));
    const std::string samples = read_file(fixture("cfa.raw16"));
    ASSERT_EQ(samples.size(), size_t(width) * height * 2);
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(std::memcmp(FreeImage_GetScanLine(ours.bitmap, height - 1 - y), samples.data() + size_t(y) * width * 2,
                              size_t(width) * 2),
                  0)
            << "row " << y;

    EXPECT_EQ(metadata_comment(ours.bitmap, "Raw.BayerPattern"), field("Filter pattern:"));
    EXPECT_EQ(metadata_comment(ours.bitmap, "Raw.BayerPattern"), "RGGBRGGBRGGBRGGB");
    EXPECT_EQ(metadata_comment(ours.bitmap, "Raw.Frame.Width") + " x " + metadata_comment(ours.bitmap, "Raw.Frame.Height"),
              field("Image size:"));
    EXPECT_EQ(metadata_comment(ours.bitmap, "Raw.Output.Width"), "64");
    EXPECT_EQ(metadata_comment(ours.bitmap, "Raw.Output.Height"), "48");
    EXPECT_EQ(metadata_comment(ours.bitmap, "Raw.Frame.Left"), "0");
    EXPECT_EQ(metadata_comment(ours.bitmap, "Raw.Frame.Top"), "0");

    // A sensor without a colour filter has no such data to give.
    const decoded linear(read_file(fixture("linear.dng")), ov::raw_unprocessed);
    EXPECT_EQ(linear.bitmap, nullptr);
    EXPECT_EQ(linear.messages,
              "\nFreeImage Error (fif=34, format=RAW Format): 'LibRaw : only Bayer-pattern RAW files are supported'\n");
}

TEST(raw_loader, header_only_gives_the_size_without_pixels)
{
    const decoded header(read_file(fixture("cfa_turned.dng")), ov::raw_header_only);
    ASSERT_NE(header.bitmap, nullptr);
    EXPECT_FALSE(FreeImage_HasPixels(header.bitmap));
    EXPECT_EQ(FreeImage_GetImageType(header.bitmap), FIT_RGB16);
    EXPECT_EQ(FreeImage_GetWidth(header.bitmap), 64u);
    EXPECT_EQ(FreeImage_GetHeight(header.bitmap), 48u);
}

// Junk, empty, cut or damaged RAW data: the loader's message, no bitmap, nothing read or written out of place
// (AddressSanitizer), through the loader and through the program's load.
TEST(raw_loader, bad_input_gives_a_message_and_no_picture)
{
    const std::string dng = read_file(fixture("cfa.dng"));
    std::string damaged = dng;
    for (size_t i = 100; i < damaged.size(); i += 7)
        damaged[i] = char(damaged[i] ^ 0x5A);
    const std::string open_failed =
        "\nFreeImage Error (fif=34, format=RAW Format): 'LibRaw : failed to open input stream (unknown format)'\n";
    struct row {
        const char* what;
        std::string bytes;
        const char* message; // null: any message, the picture may even decode
    } rows[] = {
        {"junk", std::string(5000, 'j'), open_failed.c_str()},
        {"empty", std::string(), open_failed.c_str()},
        {"header of a TIFF only", dng.substr(0, 8), open_failed.c_str()},
        {"first half", dng.substr(0, dng.size() / 2), nullptr},
        {"all but the last byte", dng.substr(0, dng.size() - 1), nullptr},
        {"damaged throughout", damaged, nullptr},
    };
    for (const row& r : rows) {
        for (int flags : {ov::raw_program_flags, int(ov::raw_display), int(ov::raw_preview), int(ov::raw_unprocessed),
                          int(ov::raw_header_only)}) {
            const decoded ours(r.bytes, flags);
            if (r.message != nullptr) {
                EXPECT_EQ(ours.bitmap, nullptr) << r.what;
                EXPECT_EQ(ours.messages, r.message) << r.what << " " << flags;
            }
        }
        const std::string path = make_temp_dir("bad") + "/bad.dng";
        write_file(path, r.bytes);
        ov::image_freeimage image;
        capture_stream out(std::cout);
        capture_stream err(std::cerr);
        image.load(QString::fromStdString(path), {});
        if (r.message != nullptr) {
            EXPECT_FALSE(image.is_valid()) << r.what;
        }
    }
}

// Through the program's road: the camera turned the picture for viewing, LibRaw has already turned it, and the
// tag does not turn it a second time; the RAW treatment (gamma, black and white stretch) follows.
TEST(raw_loader, loading_with_tags_turns_once_and_treats_the_picture)
{
    vexora_test::message_log log;
    ov::image_unified<ov::image_freeimage> turned;
    capture_stream out(std::cout);
    ASSERT_TRUE(turned.load_with_exif(QString::fromStdString(fixture("cfa_turned.dng")), false, false, true));
    EXPECT_EQ(turned.metadata.value("Orientation"), "Rotate 90 CW");
    EXPECT_TRUE(turned.is_raw);
    EXPECT_EQ(turned.pixel_width(), 48);
    EXPECT_EQ(turned.pixel_height(), 64);

    ov::image_unified<ov::image_freeimage> plain;
    ASSERT_TRUE(plain.load_with_exif(QString::fromStdString(fixture("cfa.dng")), false, false, true));
    ov::image_freeimage linear;
    linear.load(QString::fromStdString(fixture("cfa.dng")), {});
    // The clockwise turn puts source row h − 1 … 0 into columns 0 … w − 1.
    const int w = plain.pixel_width(), h = plain.pixel_height();
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += std::memcmp(plain.scan_line(y) + 8 * x, turned.scan_line(x) + 8 * (h - 1 - y), 8) != 0;
    EXPECT_EQ(differing, 0) << "LibRaw turns the demosaiced picture";
    EXPECT_NE(std::memcmp(plain.scan_line(h / 2), linear.scan_line(h / 2), size_t(w) * 8), 0) << "treated";
    vexora_test::stop_bridge();
}
