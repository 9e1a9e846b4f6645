/*
 * Exercises reading, writing and colour management of FreeImage-backed pictures, judged against
 * outside programs: ImageMagick, Little CMS's transicc, exiftool and pngcheck. The helpers build
 * small files and ICC profiles, the load tests follow a file through decoding, widening to 32 or
 * 64 bits, and the choice of a profile, and later tests cover saving, format detection and the
 * transforms. Expected log lines are compared too, so output streams are captured around the
 * calls. Two pieces of global state, the fallback choice and the message box responder, are
 * changed by some tests and must be put back.
 */
#include "ov/icc_profile.h"
#include "ov/image_freeimage.h"
#include "ov/image_simple.h"
#include "ov/message_box.h"

#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>

#include <unistd.h>

using namespace vexora_test;

namespace {

// Loading with an empty map means EXIF offers no help, so a picture without an embedded profile is
// taken as sRGB.
const exif_tag_map no_tags;

// D65 written as the header's PCS illuminant, in s15Fixed16 big-endian numbers.
QByteArray with_d65_header(QByteArray profile)
{
    // The numbers are X, Y and Z times 65536: 0.9505, 1.0 and 1.0891.
    const uint32_t d65[3] = {62289, 65536, 71372};
    for (int i = 0; i < 3; ++i) {
        // ICC headers are big-endian while the host's integers are little-endian, so each number
        // is swapped before it is copied. The illuminant takes bytes 68 to 79, so the profile must
        // be at least that long. The argument is held by value, and the caller's bytes stay as
        // they were.
        const uint32_t big = ov::swap_endian32(d65[i]);
        std::memcpy(profile.data() + 68 + 4 * i, &big, 4);
    }
    return profile;
}

QByteArray bytes_of(cmsHPROFILE profile)
{
    // The first call has no buffer and only reports the size needed; the second writes into an
    // array of exactly that size.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// A wide-gamut RGB profile (Rec. 2020 primaries, gamma 1.8) whose header names D65 as the illuminant.
QByteArray wide_profile_with_d65_header()
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    // One curve serves all three channels, so it is freed once. That may happen before the profile
    // is saved, because the profile holds its own copy of the curve.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    const QByteArray bytes = bytes_of(profile);
    cmsCloseProfile(profile);
    return with_d65_header(bytes);
}

QByteArray adobe_rgb_resource()
{
    // The handle returned here is of no further use and is closed at once; the call matters
    // because the path below can only be opened after the resources are registered.
    cmsCloseProfile(ov::load_adobe_rgb_profile()); // registers the resources
    QFile file(":/data/icc/AdobeRGB1998.icc");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// One row of 32-bit pixels written by FreeImage itself, optionally carrying a profile.
std::string write_row(const std::string& path, FREE_IMAGE_FORMAT format, const std::vector<ov::pixel_argb>& row,
                      QByteArray profile = {})
{
    ov::freeimage_init();
    // The masks describe pixels stored as B, G, R, A, the same layout as pixel_argb, so the row
    // can be copied in one piece. With one row of 32-bit pixels there is no padding to care for.
    FIBITMAP* bitmap = FreeImage_Allocate(int(row.size()), 1, 32, 0xFF0000, 0xFF00, 0xFF);
    std::memcpy(FreeImage_GetBits(bitmap), row.data(), row.size() * 4);
    // Without a profile the file is written with none, which is how the EXIF and sRGB paths of the
    // load are reached.
    if (!profile.isEmpty())
        FreeImage_CreateICCProfile(bitmap, profile.data(), profile.size());
    EXPECT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);
    return path;
}

// Little CMS's own calculator: each colour (8-bit R, G, B) through the two profiles, perceptual intent,
// clipped to the target's range as 8-bit pixels are.
std::vector<std::array<double, 3>> transicc(const std::string& from, const std::string& to,
                                            const std::vector<ov::pixel_argb>& colours)
{
    std::string input;
    for (const auto& c : colours)
        input += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
    std::string output;
    EXPECT_EQ(run_program({"/usr/bin/transicc", "-i", from, "-o", to, "-t", "0", "-s", "-n"}, &output, input), 0);
    std::istringstream in(output);
    // The answers come back in the order of the input, three numbers for each colour. The vector
    // starts zeroed, so a colour for which the output holds no numbers stays at zero and fails its
    // comparison unless it really is near black.
    std::vector<std::array<double, 3>> result(colours.size());
    for (auto& rgb : result)
        in >> rgb[0] >> rgb[1] >> rgb[2];
    return result;
}

// Alpha is left out because transicc knows only the colour channels; tests that care about alpha
// compare it themselves.
void expect_near_rgb(const ov::pixel_argb& actual, const std::array<double, 3>& expected, double tolerance,
                     const std::string& what)
{
    EXPECT_NEAR(actual.r, expected[0], tolerance) << what;
    EXPECT_NEAR(actual.g, expected[1], tolerance) << what;
    EXPECT_NEAR(actual.b, expected[2], tolerance) << what;
}

std::string exiftool_description(const std::string& path)
{
    std::string output;
    run_program({"/usr/bin/exiftool", "-s3", "-ICC_Profile:ProfileDescription", path}, &output);
    // The line end is stripped so that callers can compare with the bare description.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// The colours mix saturated and neutral values, and the alphas 128 and 0 reveal a conversion that
// touches or multiplies by alpha. The constructor order is red, green, blue, alpha.
const std::vector<ov::pixel_argb> sample_colours = {
    {200, 30, 40, 255}, {20, 180, 60, 128}, {70, 90, 230, 0}, {255, 255, 255, 255}, {128, 128, 128, 255}};

} // namespace

TEST(image_freeimage_load, missing_or_empty_files_leave_an_empty_image_quietly)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/empty.png", "");
    for (const std::string& name : {dir + "/missing.png", dir + "/empty.png"}) {
        // The image starts with a pixel, so the null checks below prove that a failed load drops
        // the old picture and does not merely leave an empty object empty.
        ov::image_freeimage image(1, 1);
        capture_stream out(std::cout);
        capture_stream err(std::cerr);
        image.load(QString::fromStdString(name), no_tags);
        EXPECT_FALSE(image.is_valid()) << name;
        EXPECT_EQ(image.bitmap, nullptr);
        EXPECT_EQ(image.icc_profile, nullptr);
        EXPECT_EQ(image.get_icc_profile_transform(), nullptr);
        EXPECT_EQ(out.text() + err.text(), "") << name;
    }
    ov::image_freeimage from_memory(2, 2);
    from_memory.loadFromData(QByteArray(), no_tags);
    EXPECT_EQ(from_memory.bitmap, nullptr);
    // The previous load emptied the object. A new 2 x 2 picture goes in, or the last check would
    // hold even if the load did nothing.
    from_memory = ov::image_freeimage(2, 2);
    capture_stream err(std::cerr);
    from_memory.loadFromData(QByteArray("not a picture at all"), no_tags);
    EXPECT_EQ(from_memory.bitmap, nullptr);
}

// Palette and bit-packed pictures (1 and 4 bits per pixel, grey or coloured) load as 32 bits with the colours
// ImageMagick decodes: ImageMagick's own 1-bit grey and 4-bit palette files, and 1-bit palette files of two
// colours that FreeImage writes.
TEST(image_freeimage_load, every_depth_freeimage_decodes_is_loaded)
{
    const std::string dir = make_temp_dir();
    const std::string pattern = dir + "/pattern.ppm";
    ASSERT_EQ(image_convert({"-size", "7x3", "pattern:checkerboard", "-fill", "red", "-draw", "point 1,1",
                             "-fill", "blue", "-draw", "point 5,2", pattern}), 0);
    std::vector<std::string> paths;
    const struct {
        const char* name;
        std::vector<std::string> options;
    } made_by_imagemagick[] = {
        {"mono.png", {"-type", "bilevel"}},
        {"palette4.png", {"-colors", "4", "-define", "png:bit-depth=4", "-define", "png:color-type=3"}},
        {"palette4.bmp", {"-colors", "4", "-type", "palette", "-define", "bmp:format=bmp3", "-compress", "none"}},
        {"mono.bmp", {"-type", "bilevel", "-define", "bmp:format=bmp3"}},
    };
    for (const auto& r : made_by_imagemagick) {
        std::vector<std::string> args{pattern};
        args.insert(args.end(), r.options.begin(), r.options.end());
        args.push_back(dir + "/" + r.name);
        ASSERT_EQ(image_convert(args), 0) << r.name;
        paths.push_back(dir + "/" + r.name);
    }
    ov::freeimage_init();
    for (const auto& [name, format] : {std::pair{"palette1.png", FIF_PNG}, std::pair{"palette1.bmp", FIF_BMP}}) {
        // Nine pixels need a second byte in each row. Only the first byte is written, so the ninth
        // pixel stays at index 0, and shifting 0xA5 by the row number makes the rows differ, which
        // would expose a vertical flip.
        FIBITMAP* two = FreeImage_Allocate(9, 4, 1);
        RGBQUAD* palette = FreeImage_GetPalette(two);
        // RGBQUAD lists blue, green, red: entry 0 is red 200, green 140, blue 30.
        palette[0] = {30, 140, 200, 0};
        palette[1] = {10, 20, 250, 0};
        for (unsigned y = 0; y < 4; ++y)
            FreeImage_GetScanLine(two, int(y))[0] = uint8_t(0xA5 >> y);
        paths.push_back(dir + "/" + name);
        ASSERT_TRUE(FreeImage_Save(format, two, paths.back().c_str(), 0));
        FreeImage_Unload(two);
    }

    for (const std::string& path : paths) {
        // The encoders might have chosen another depth, so the file is decoded once by FreeImage
        // alone to prove that it really has at most 4 bits per pixel before the load is judged on
        // it.
        FIBITMAP* probe = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
        ASSERT_NE(probe, nullptr) << path;
        EXPECT_LE(FreeImage_GetBPP(probe), 4u) << path << " is not the depth it is meant to try";
        FreeImage_Unload(probe);

        const rgb_picture expected = decode_with_imagemagick(path);
        ov::image_freeimage image;
        capture_stream out(std::cout);
        capture_stream err(std::cerr);
        image.load(QString::fromStdString(path), no_tags);
        ASSERT_TRUE(image.is_valid()) << path << ": " << err.text();
        EXPECT_EQ(image.bytes_per_pixel(), 4) << path;
        EXPECT_EQ(err.text(), "") << path;
        ASSERT_EQ(image.width(), expected.width);
        ASSERT_EQ(image.height(), expected.height);
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) {
                const ov::pixel_argb p = image.get(x, y);
                // The reference holds 16-bit values. An 8-bit value v widens to v * 257, with 255
                // giving 65535, so the comparison is exact.
                EXPECT_EQ(p.r * 257, expected.at(x, y, 0)) << path << " " << x << "," << y;
                EXPECT_EQ(p.g * 257, expected.at(x, y, 1)) << path << " " << x << "," << y;
                EXPECT_EQ(p.b * 257, expected.at(x, y, 2)) << path << " " << x << "," << y;
                EXPECT_EQ(p.a, 255) << path;
            }
    }
}

// What FreeImage itself refuses says so in our own line, beside FreeImage's: a BMP with the V5 header
// (ImageMagick's default) and a file of no known format. Qt's reader takes the BMP.
TEST(image_freeimage_load, pictures_freeimage_refuses_are_named)
{
    const std::string dir = make_temp_dir();
    const std::string bmp = dir + "/v5.bmp";
    ASSERT_EQ(image_convert({"-size", "5x3", "xc:red", "-type", "truecolor", bmp}), 0);
    // A BMP has a 14-byte file header, and the next header opens with its own size, low byte
    // first. The size 124 identifies V5.
    ASSERT_EQ(read_file(bmp).substr(14, 1), std::string(1, char(124))) << "a V5 header";
    const std::string junk = dir + "/junk.xyz";
    write_file(junk, "no picture here");
    const struct {
        std::string path;
        std::string line;
    } rows[] = {
        {bmp, "Can't load " + bmp + ". FreeImage cannot decode this BMP file.\n"},
        {junk, "Can't load " + junk + ". FreeImage does not know its format.\n"},
    };
    for (const auto& r : rows) {
        ov::image_freeimage image(2, 2);
        capture_stream err(std::cerr);
        image.load(QString::fromStdString(r.path), no_tags);
        EXPECT_EQ(image.bitmap, nullptr);
        EXPECT_EQ(image.icc_profile, nullptr) << "nothing of the picture before stays";
        // FreeImage may print its own message first, so only the end of the captured text is
        // fixed.
        EXPECT_TRUE(err.text().ends_with(r.line)) << err.text();
    }
    const ov::image_simple<4> through_qt(QString::fromStdString(bmp), false, no_tags);
    ASSERT_EQ(through_qt.width, 5);
    // The plain store keeps blue first: pure red reads as 0, 0, 255, 255.
    EXPECT_EQ(through_qt.get(4, 2), (ov::pixel<4>{{0, 0, 255, 255}}));
}

// A header that claims far more pixels than the few hundred bytes behind it is refused from the size alone,
// before anything is allocated for the pixels: the out-of-memory box names the size.
TEST(image_freeimage_load, a_size_that_cannot_be_held_is_refused_before_decoding)
{
    const std::string dir = make_temp_dir();
    const std::string huge = dir + "/huge.jpg";
    // 65500 * 65500 pixels at 4 bytes each would need about 17 GB, while the file itself stays
    // below 1000 bytes.
    write_file(huge, jpeg_claiming(65500, 65500));
    ASSERT_LT(read_file(huge).size(), 1000u);
    QStringList boxes;
    // The responder stands in for the user, so the test never waits for a window. It records the
    // title and the last two words of the text, which are the width and the height, and answers
    // Ok.
    ov::message_box::responder = [&](ov::message_box& box) {
        boxes << box.windowTitle() + " | " + box.text().section(' ', -2);
        return int(QMessageBox::Ok);
    };
    ov::image_freeimage image(2, 2);
    capture_stream err(std::cerr);
    image.load(QString::fromStdString(huge), no_tags);
    // The same bytes given from memory must be refused in the same way, which is why two equal
    // boxes are expected.
    image.loadFromData(QByteArray::fromStdString(read_file(huge)), no_tags);
    // The responder refers to a local list, so it has to be removed before this test returns.
    ov::message_box::responder = nullptr;
    EXPECT_EQ(image.bitmap, nullptr);
    const QString box = "Out Of Memory while creating an image. | 65500 65500";
    EXPECT_EQ(boxes, (QStringList{box, box}));
    EXPECT_NE(err.text().find("Can't load " + huge + ". 65500 x 65500 pixels cannot be held in memory.\n"),
              std::string::npos)
        << err.text();

    // The same file with its true size loads.
    write_file(dir + "/small.jpg", jpeg_claiming(8, 8));
    capture_stream out(std::cout);
    // The object that was refused twice is used again here, which shows that a refusal leaves it
    // fit for another load.
    image.load(QString::fromStdString(dir + "/small.jpg"), no_tags);
    EXPECT_EQ(image.width(), 8);
}

// Each decoded pixel type ends as 32-bit B, G, R, A or 64-bit R, G, B, A words, also the rare types that
// carry a profile lacking D50 (their rows must be converted before the in-place colour conversion).
// The load turns and widens the decoders' common layouts in one pass of its own: the result must be what
// FreeImage's flip and conversion make of the same decode, pixels, resolution and metadata alike.
TEST(image_freeimage_load, upright_widening_equals_freeimages_flip_and_conversion)
{
    ov::freeimage_init();
    const std::string dir = make_temp_dir();
    struct layout {
        const char* name;
        FREE_IMAGE_FORMAT format;
        FREE_IMAGE_TYPE type;
        int bpp, flags;
    } layouts[] = {
        {"bgr.jpg", FIF_JPEG, FIT_BITMAP, 24, 90},
        {"bgr.tif", FIF_TIFF, FIT_BITMAP, 24, TIFF_NONE},
        {"rgb16.tif", FIF_TIFF, FIT_RGB16, 48, TIFF_NONE},
        {"bgra.png", FIF_PNG, FIT_BITMAP, 32, 0},
    };
    // The second size widens beyond 2 MiB, into memory of the load's own rather than FreeImage's.
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{811, 701}}) {
        // The sizes fall on both sides of the limit: 37 * 23 * 4 is 3404 bytes, while 811 * 701 *
        // 4 is 2274044, just over the 2097152 bytes of 2 MiB. Both widths are odd, so 24-bit rows
        // carry padding that must not leak into the pixels.
        for (const layout& l : layouts) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            const std::string path = dir + "/" + l.name;
            FIBITMAP* made = FreeImage_AllocateT(l.type, w, h, l.bpp);
            ASSERT_NE(made, nullptr);
            for (unsigned y = 0; y < unsigned(h); ++y) {
                BYTE* row = FreeImage_GetScanLine(made, int(y));
                // The pattern depends on the byte position and on the row together, so swapped
                // channels, shifted rows and a missing flip all change the result.
                for (unsigned i = 0; i < FreeImage_GetLine(made); ++i)
                    row[i] = BYTE(i * 13 + y * 29 + (i * y) / 7);
            }
            // The two resolutions differ, so exchanging them would be noticed.
            FreeImage_SetDotsPerMeterX(made, 2835);
            FreeImage_SetDotsPerMeterY(made, 5670);
            // Length and count are set before the value because FreeImage copies as many bytes as
            // they announce. The bitmap receives its own copy of the tag, so this one is deleted
            // straight after.
            FITAG* comment = FreeImage_CreateTag();
            FreeImage_SetTagKey(comment, "Comment");
            FreeImage_SetTagType(comment, FIDT_ASCII);
            FreeImage_SetTagLength(comment, 6);
            FreeImage_SetTagCount(comment, 6);
            FreeImage_SetTagValue(comment, "Vexora");
            FreeImage_SetMetadata(FIMD_COMMENTS, made, "Comment", comment);
            FreeImage_DeleteTag(comment);
            ASSERT_TRUE(FreeImage_Save(l.format, made, path.c_str(), l.flags)) << l.name;
            FreeImage_Unload(made);

            // A JPEG decodes to slightly different bytes with the fast and the accurate method.
            // The comparison below is byte for byte, so the reference asks for the accurate one.
            FIBITMAP* expected = FreeImage_Load(l.format, path.c_str(), l.format == FIF_JPEG ? JPEG_ACCURATE : 0);
            ASSERT_NE(expected, nullptr) << l.name;
            // FreeImage keeps the bottom row first, whereas the loaded image is upright, so the
            // reference is turned before it is widened.
            FreeImage_FlipVertical(expected);
            FIBITMAP* wide = l.type == FIT_RGB16 ? FreeImage_ConvertToRGBA16(expected) : FreeImage_ConvertTo32Bits(expected);
            // The conversion returned a separate bitmap, so the turned source can go now; the wide
            // one is freed at the end of each round.
            FreeImage_Unload(expected);
            ASSERT_NE(wide, nullptr);

            ov::image_freeimage image;
            capture_stream out(std::cout);
            image.load(QString::fromStdString(path), no_tags);
            ASSERT_TRUE(image.is_valid()) << l.name;
            ASSERT_EQ(FreeImage_GetImageType(image.bitmap), FreeImage_GetImageType(wide)) << l.name;
            ASSERT_EQ(FreeImage_GetBPP(image.bitmap), FreeImage_GetBPP(wide)) << l.name;
            ASSERT_EQ(image.width(), w);
            ASSERT_EQ(image.height(), h);
            ASSERT_EQ(FreeImage_GetPitch(image.bitmap), FreeImage_GetPitch(wide)) << l.name;
            // Only the pixel bytes of a row are compared. The pitch may include padding whose
            // content does not matter.
            const unsigned line = FreeImage_GetLine(wide);
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(image.bitmap, y), FreeImage_GetScanLine(wide, y), line), 0)
                    << l.name << " row " << y;
            EXPECT_EQ(FreeImage_GetDotsPerMeterX(image.bitmap), FreeImage_GetDotsPerMeterX(wide)) << l.name;
            EXPECT_EQ(FreeImage_GetDotsPerMeterY(image.bitmap), FreeImage_GetDotsPerMeterY(wide)) << l.name;
            // Metadata is compared by the number of tags per model; the values themselves are not
            // read.
            for (FREE_IMAGE_MDMODEL model : {FIMD_COMMENTS, FIMD_EXIF_MAIN, FIMD_XMP, FIMD_IPTC})
                EXPECT_EQ(FreeImage_GetMetadataCount(model, image.bitmap), FreeImage_GetMetadataCount(model, wide))
                    << l.name << " model " << int(model);
            FreeImage_Unload(wide);
        }
    }
}

TEST(image_freeimage_load, every_pixel_type_ends_as_32_or_64_bits)
{
    ov::freeimage_init();
    const std::string dir = make_temp_dir();
    const QByteArray d65_profile = wide_profile_with_d65_header();
    struct type_case {
        FREE_IMAGE_TYPE type;
        int bpp;
        int expected_bytes;
    };
    // Single-channel and complex types end as 4 bytes per pixel, while 16-bit or float colour ends
    // as 8, with or without alpha in the source.
    const type_case cases[] = {
        {FIT_UINT16, 16, 4}, {FIT_INT16, 16, 4},   {FIT_UINT32, 32, 4},  {FIT_INT32, 32, 4},
        {FIT_FLOAT, 32, 4},  {FIT_DOUBLE, 64, 4},  {FIT_COMPLEX, 128, 4}, {FIT_RGB16, 48, 8},
        {FIT_RGBA16, 64, 8}, {FIT_RGBF, 96, 8},   {FIT_RGBAF, 128, 8},
    };
    for (const auto& c : cases) {
        for (const bool with_profile : {false, true}) {
            const std::string path = dir + "/type" + std::to_string(int(c.type)) + (with_profile ? "p" : "") + ".tif";
            FIBITMAP* bitmap = FreeImage_AllocateT(c.type, 5, 3, c.bpp);
            ASSERT_NE(bitmap, nullptr);
            for (unsigned y = 0; y < 3; ++y) {
                BYTE* row = FreeImage_GetScanLine(bitmap, int(y));
                // These are raw bytes, so the float types hold arbitrary numbers. That is why only
                // depth, size and profile are checked below and no pixel values.
                for (unsigned i = 0; i < FreeImage_GetLine(bitmap); ++i)
                    row[i] = BYTE(i * 7 + y * 3);
            }
            if (with_profile)
                FreeImage_CreateICCProfile(bitmap, const_cast<char*>(d65_profile.constData()), d65_profile.size());
            ASSERT_TRUE(FreeImage_Save(FIF_TIFF, bitmap, path.c_str(), TIFF_NONE)) << path;
            FreeImage_Unload(bitmap);

            ov::image_freeimage image;
            capture_stream out(std::cout);
            image.load(QString::fromStdString(path), no_tags);
            ASSERT_TRUE(image.is_valid()) << path;
            EXPECT_EQ(image.bytes_per_pixel(), c.expected_bytes) << path;
            EXPECT_EQ(image.width(), 5);
            EXPECT_EQ(image.height(), 3);
            // Both variants must end with a usable D50 profile: the one without a profile is
            // assumed to be sRGB, and the one with the D65 header is converted into the fallback
            // space.
            EXPECT_NE(image.get_icc_profile_transform(), nullptr) << path;
            EXPECT_TRUE(image.has_d50_illuminant()) << path;
        }
    }
}

TEST(image_freeimage_load, palette_pictures_load_as_32_bits)
{
    ov::freeimage_init();
    const std::string path = make_temp_dir() + "/palette.png";
    FIBITMAP* bitmap = FreeImage_Allocate(3, 2, 8);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    palette[1] = {10, 20, 30, 0};
    palette[2] = {200, 100, 50, 0};
    FreeImage_GetScanLine(bitmap, 1)[0] = 1; // FreeImage's scan line 1 is the top row of the file
    FreeImage_GetScanLine(bitmap, 0)[2] = 2;
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);
    ov::image_freeimage image;
    capture_stream out(std::cout);
    image.load(QString::fromStdString(path), no_tags);
    ASSERT_EQ(image.bytes_per_pixel(), 4);
    // The palette entry {10, 20, 30} is blue, green, red, so the loaded pixel has red 30 and blue
    // 10. Alpha becomes 255 although the entry holds 0.
    EXPECT_EQ(image.get(0, 0), ov::pixel_argb(30, 20, 10, 255));
    EXPECT_EQ(image.get(2, 1), ov::pixel_argb(50, 100, 200, 255));
    EXPECT_EQ(image.get(1, 1), ov::pixel_argb(0, 0, 0, 255));
}

TEST(image_freeimage_load, float_channels_become_clipped_16_bit_words)
{
    ov::freeimage_init();
    const std::string path = make_temp_dir() + "/float.tif";
    FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGBF, 2, 1);
    auto* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(bitmap, 0));
    row[0] = {0.5f, 2.0f, NAN};
    row[1] = {-1.0f, 1.0f, 0.25f};
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, bitmap, path.c_str(), TIFF_NONE));
    FreeImage_Unload(bitmap);
    ov::image_freeimage image;
    capture_stream out(std::cout);
    image.load(QString::fromStdString(path), no_tags);
    ASSERT_EQ(image.bytes_per_pixel(), 8);
    const auto* words = reinterpret_cast<const uint16_t*>(image.scan_line(0));
    // Values are clipped to 0 to 1 and scaled by 65535 with the fraction cut off: 0.5 gives 32767,
    // 0.25 gives 16383, 2.0 gives 65535, and -1.0 and NaN give 0. The added alpha word is full.
    const uint16_t expected[8] = {32767, 65535, 0, 65535, 0, 65535, 16383, 65535};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(words[i], expected[i]) << i;
}

TEST(image_freeimage_load, a_picture_without_profile_takes_one_from_its_exif_tags)
{
    const std::string path = write_row(make_temp_dir() + "/plain.png", FIF_PNG, sample_colours);
    const QString name = QString::fromStdString(path);
    const std::string prefix = path + " has no embedded ICC profile. Trying EXIF... ";
    struct tag_case {
        exif_tag_map tags;
        std::string line;
        std::string description;
    };
    // The key is case-sensitive, so "colorspace" counts as absent. "Uncalibrated" alone decides
    // nothing; only the R03 interoperability value leads to AdobeRGB, and each remaining case ends
    // in sRGB with its own log line.
    const tag_case cases[] = {
        {{}, "EXIF profile detection failed or not available. Assuming sRGB", "sRGB built-in"},
        {{{"colorspace", "sRGB"}}, "EXIF profile detection failed or not available. Assuming sRGB", "sRGB built-in"},
        {{{"ColorSpace", "sRGB"}}, "sRGB profile detected", "sRGB built-in"},
        {{{"ColorSpace", "Uncalibrated"}}, "Can't figure out color profile via EXIF! Assuming sRGB", "sRGB built-in"},
        {{{"ColorSpace", "Uncalibrated"}, {"InteropIndex", "R98 - DCF basic file (sRGB)"}},
         "Can't figure out color profile via EXIF! Assuming sRGB", "sRGB built-in"},
        {{{"ColorSpace", "Uncalibrated"}, {"InteropIndex", "R03 - DCF option file (Adobe RGB)"}},
         "AdobeRGB profile detected", "AdobeRGB (1998) compatible"},
    };
    for (const auto& c : cases) {
        ov::image_freeimage image;
        capture_stream out(std::cout);
        image.load(name, c.tags);
        EXPECT_EQ(out.text(), prefix + c.line + "\n");
        ASSERT_TRUE(image.is_valid());
        EXPECT_EQ(ov::icc_profile_description(image.icc_profile).toStdString(), c.description);
        // The profile is embedded, so a copy of the image carries it.
        EXPECT_EQ(ov::image_freeimage(image).embedded_icc_profile()->size, image.embedded_icc_profile()->size);
    }
}

// An AdobeRGB picture keeps its pixels; its transform to sRGB matches Little CMS's own calculator.
TEST(image_freeimage_load, adobe_rgb_transform_matches_transicc)
{
    const std::string dir = make_temp_dir();
    const std::string profile_path = dir + "/adobe.icc";
    write_file(profile_path, adobe_rgb_resource().toStdString());
    const std::string path = write_row(dir + "/adobe.png", FIF_PNG, sample_colours);
    ov::image_freeimage image;
    capture_stream out(std::cout);
    image.load(QString::fromStdString(path),
               {{"ColorSpace", "Uncalibrated"}, {"InteropIndex", "R03 - DCF option file (Adobe RGB)"}});
    ASSERT_TRUE(image.is_valid());
    EXPECT_TRUE(image.has_d50_illuminant());
    // The load leaves the colour values as they are; the difference between the colour spaces
    // lives only in the transform applied next.
    EXPECT_EQ(std::memcmp(image.scan_line(0), sample_colours.data(), sample_colours.size() * 4), 0);
    std::vector<ov::pixel_argb> srgb(sample_colours.size());
    cmsDoTransform(image.get_icc_profile_transform(), sample_colours.data(), srgb.data(),
                   cmsUInt32Number(sample_colours.size()));
    const auto expected = transicc(profile_path, "*sRGB", sample_colours);
    // One step of tolerance allows for rounding to 8 bits on our side, where transicc prints
    // fractions.
    for (size_t i = 0; i < srgb.size(); ++i)
        expect_near_rgb(srgb[i], expected[i], 1.0, "colour " + std::to_string(i));

    // Saved with FreeImage, the file carries the profile under its description.
    const std::string saved = dir + "/saved.tif";
    ASSERT_TRUE(image.save(QString::fromStdString(saved), -1, 1));
    EXPECT_EQ(exiftool_description(saved), "AdobeRGB (1998) compatible");
}

// A profile whose header lacks D50 makes the load convert the pixels into the fallback space and embed it.
TEST(image_freeimage_load, profiles_without_d50_convert_into_the_fallback_space)
{
    const std::string dir = make_temp_dir();
    const QByteArray wide = wide_profile_with_d65_header();
    write_file(dir + "/wide.icc", wide.toStdString());
    write_file(dir + "/adobe.icc", adobe_rgb_resource().toStdString());
    // TIFF: the PNG writer refuses profiles whose header lacks D50.
    const std::string path = write_row(dir + "/wide.tif", FIF_TIFF, sample_colours, wide);
    // The choice is a global that later tests read as well, so its value is kept and put back
    // after the loop.
    const int saved_choice = ov::d50_fallback_choice;
    struct fallback_case {
        int choice;
        std::string target;
        std::string out_line;
        std::string err_line;
        std::string description;
    };
    // Choices 0 and 1 name a known space and log it. A number outside the known ones, here 7,
    // falls back to sRGB and reports this on the error stream, with no target named in the normal
    // log.
    const fallback_case cases[] = {
        {0, "*sRGB", "Converting to sRGB.\n", "", "sRGB built-in"},
        {1, dir + "/adobe.icc", "Converting to AdobeRGB.\n", "", "AdobeRGB (1998) compatible"},
        {7, "*sRGB", "\n", "Unknown fallback profile selected. Fallback to sRGB!!!\n", "sRGB built-in"},
    };
    for (const auto& c : cases) {
        ov::d50_fallback_choice = c.choice;
        ov::image_freeimage image;
        capture_stream out(std::cout);
        capture_stream err(std::cerr);
        image.load(QString::fromStdString(path), no_tags);
        ASSERT_TRUE(image.is_valid());
        // When an error line is expected, the search covers only the part of the message that
        // comes before the target's name.
        EXPECT_NE(out.text().find("Profile does NOT have a D50 illuminant. " +
                                  (c.err_line.empty() ? c.out_line : std::string())),
                  std::string::npos)
            << out.text();
        EXPECT_EQ(err.text(), c.err_line);
        EXPECT_TRUE(image.has_d50_illuminant());
        EXPECT_EQ(ov::icc_profile_description(image.icc_profile).toStdString(), c.description);
        const auto expected = transicc(dir + "/wide.icc", c.target, sample_colours);
        for (size_t i = 0; i < sample_colours.size(); ++i) {
            // Unlike the AdobeRGB case, the stored pixels themselves have been converted, so they
            // are compared directly without applying a transform.
            expect_near_rgb(image.get(int(i), 0), expected[i], 1.0, "choice " + std::to_string(c.choice));
            EXPECT_EQ(image.get(int(i), 0).a, sample_colours[i].a) << "alpha is not a colour";
        }
        const std::string saved = dir + "/converted" + std::to_string(c.choice) + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(saved), -1, 1));
        EXPECT_EQ(exiftool_description(saved), c.description);
    }
    ov::d50_fallback_choice = saved_choice;

    // The sRGB profile of Little CMS passes the D50 test: nothing is converted.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const std::string plain = write_row(dir + "/srgb.tif", FIF_TIFF, sample_colours, bytes_of(srgb));
    cmsCloseProfile(srgb);
    ov::image_freeimage image;
    capture_stream out(std::cout);
    image.load(QString::fromStdString(plain), no_tags);
    // The exact text matters: no line about a missing D50 illuminant may follow the description.
    EXPECT_EQ(out.text(), plain + " has embedded ICC profile. Description: sRGB built-in\n");
    EXPECT_EQ(std::memcmp(image.scan_line(0), sample_colours.data(), sample_colours.size() * 4), 0);
}

// A grey profile without D50 in an RGB picture: no transform from its pixels can be made, so the fallback
// conversion gives up, and the picture keeps its pixels and its own profile, embedded as it came.
TEST(image_freeimage_load, a_profile_the_fallback_cannot_convert_from_is_kept_with_the_pixels)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    // The profile is valid in itself, but it describes one grey channel and so cannot serve as the
    // source for colour pixels.
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    const QByteArray profile = with_d65_header(bytes_of(grey));
    cmsCloseProfile(grey);
    const std::string path = write_row(make_temp_dir() + "/grey.tif", FIF_TIFF, sample_colours, profile);

    const int saved_choice = ov::d50_fallback_choice;
    ov::d50_fallback_choice = 0;
    ov::image_freeimage image;
    capture_stream out(std::cout);
    capture_stream err(std::cerr);
    image.load(QString::fromStdString(path), no_tags);
    // The global is restored before the first assertion, because a failing ASSERT returns from the
    // test and would leave the changed choice to the tests that follow.
    ov::d50_fallback_choice = saved_choice;

    ASSERT_TRUE(image.is_valid());
    EXPECT_NE(out.text().find("Profile does NOT have a D50 illuminant. Converting to sRGB.\n"), std::string::npos)
        << out.text();
    EXPECT_NE(err.text().find("Can't convert " + path + " to the fallback profile. Keeping its own profile.\n"),
              std::string::npos)
        << err.text();
    ASSERT_NE(image.icc_profile, nullptr);
    // After the failed conversion three things must agree: the open profile is still the grey one,
    // the embedded bytes equal those written, and no transform exists, since none can be built
    // from it.
    EXPECT_EQ(cmsGetColorSpace(image.icc_profile), cmsSigGrayData);
    const FIICCPROFILE* record = image.embedded_icc_profile();
    ASSERT_NE(record->data, nullptr);
    EXPECT_EQ(QByteArray(static_cast<const char*>(record->data), int(record->size)), profile);
    EXPECT_EQ(image.icc_profile_transform, nullptr);
    EXPECT_EQ(std::memcmp(image.scan_line(0), sample_colours.data(), sample_colours.size() * 4), 0);
}

TEST(image_freeimage_load, from_memory_logs_without_a_file_name)
{
    const std::string path = write_row(make_temp_dir() + "/m.png", FIF_PNG, sample_colours);
    const std::string bytes = read_file(path);
    ov::image_freeimage image;
    capture_stream out(std::cout);
    image.loadFromData(QByteArray(bytes.data(), int(bytes.size())), {{"ColorSpace", "sRGB"}});
    ASSERT_TRUE(image.is_valid());
    // Without a path the log line begins with "Image"; the rest matches the message of a load from
    // a file.
    EXPECT_EQ(out.text(), "Image has no embedded ICC profile. Trying EXIF... sRGB profile detected\n");
    EXPECT_EQ(image.width(), 5);
    EXPECT_EQ(std::memcmp(image.scan_line(0), sample_colours.data(), sample_colours.size() * 4), 0);
}

// The asymmetric picture, made by a script and converted by ImageMagick, travels through load, save and
// load again in every format the program writes; rows stay top-down and ImageMagick reads what was saved.
TEST(image_freeimage_io, round_trips_keep_pixels_and_row_order)
{
    const std::string dir = make_temp_dir();
    const int w = 48;
    const int h = 32;
    const rgb_picture source8 = read_ppm(make_test_ppm(dir, w, h, 8));
    const rgb_picture source16 = read_ppm(make_test_ppm(dir, w, h, 16));
    ASSERT_EQ(source8.width, w);
    ASSERT_EQ(source16.max_value, 65535);
    // A row gives ImageMagick's arguments for the fixture, the depth of the source, the bytes per
    // pixel after loading, the allowed error, the quality for saving and the depth expected in the
    // saved file. Only JPEG has a tolerance above zero.
    struct format_case {
        std::string name;
        std::string file;
        std::vector<std::string> convert_args;
        int source_depth;
        int loaded_bytes;
        int tolerance;
        int quality;
        std::string saved_depth;
    };
    const format_case cases[] = {
        {"jpeg", "a.jpg", {"-quality", "98", "-sampling-factor", "1x1"}, 8, 4, 8, 95, "8"},
        {"png", "a.png", {"-depth", "8", "PNG24:"}, 8, 4, 0, -1, "8"},
        {"tiff8", "a.tif", {"-depth", "8", "-compress", "none"}, 8, 4, 0, -1, "8"},
        {"tiff16", "a16.tif", {"-depth", "16", "-compress", "none"}, 16, 8, 0, -1, "8"},
        {"png16", "a16.png", {"-depth", "16", "PNG48:"}, 16, 8, 0, 55, "8"},
        {"bmp", "a.bmp", {"-depth", "8", "BMP3:"}, 8, 4, 0, -1, "8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rgb_picture& source = c.source_depth == 8 ? source8 : source16;
        const std::string fixture = dir + "/" + c.file;
        std::vector<std::string> args = {dir + "/picture" + std::to_string(c.source_depth) + ".ppm"};
        args.insert(args.end(), c.convert_args.begin(), c.convert_args.end() - 1);
        const std::string& last = c.convert_args.back();
        // A last argument that ends in a colon is a format prefix and must be joined to the path,
        // as in "PNG24:" followed by the file. Anything else, such as "none", is an option's value
        // and stays an argument of its own.
        if (last.back() == ':') {
            args.push_back(last + fixture);
        } else {
            args.push_back(last);
            args.push_back(fixture);
        }
        ASSERT_EQ(image_convert(args), 0);

        // The same comparison serves three stages. An ASSERT inside the lambda leaves only the
        // lambda, so the later stages still run and report under their own names.
        auto check = [&](const ov::image_freeimage& image, int bytes, int tolerance, const std::string& stage) {
            ASSERT_EQ(image.width(), w) << stage;
            ASSERT_EQ(image.height(), h) << stage;
            ASSERT_EQ(image.bytes_per_pixel(), bytes) << stage;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int rgb[3];
                    // A 64-bit pixel is four words in the order R, G, B, A, unlike the B, G, R, A
                    // bytes of a 32-bit one, so it is read directly from the row.
                    if (bytes == 8) {
                        const auto* p = reinterpret_cast<const uint16_t*>(image.scan_line(y)) + x * 4;
                        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
                        EXPECT_EQ(p[3], 0xFFFF);
                    } else {
                        const ov::pixel_argb p = image.get(x, y);
                        rgb[0] = p.r, rgb[1] = p.g, rgb[2] = p.b;
                        EXPECT_EQ(p.a, 255);
                    }
                    for (int ch = 0; ch < 3; ++ch) {
                        // Values are compared at full depth where the image has it. A 16-bit
                        // source seen through an 8-bit image is reduced to its high byte, so
                        // 0x12FF is expected as 0x12.
                        const int expected = bytes == 8 || source.max_value == 255 ? source.at(x, y, ch)
                                                                                    : source.at(x, y, ch) >> 8;
                        ASSERT_NEAR(rgb[ch], expected, tolerance) << stage << " at " << x << "," << y << " ch " << ch;
                    }
                }
        };

        ov::image_freeimage loaded;
        capture_stream out(std::cout);
        loaded.load(QString::fromStdString(fixture), no_tags);
        check(loaded, c.loaded_bytes, c.tolerance, "loaded");

        const std::string saved = dir + "/saved_" + c.file;
        ASSERT_TRUE(loaded.save(QString::fromStdString(saved), c.quality, 1));
        // Saving a 16-bit picture writes 8 bits per channel, yet the image in memory must keep its
        // depth and row order.
        check(loaded, c.loaded_bytes, c.tolerance, "after saving");
        EXPECT_EQ(identify(saved, "%w %h %z"), "48 32 " + c.saved_depth);

        const rgb_picture decoded = decode_with_imagemagick(saved);
        ASSERT_EQ(decoded.width, w);
        ASSERT_EQ(decoded.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const int expected = source.max_value == 255 ? source.at(x, y, ch) : source.at(x, y, ch) >> 8;
                    // Dividing by 257 undoes the widening of 8-bit values. The tolerance doubles
                    // because a JPEG has been compressed twice by now; for the lossless formats it
                    // remains zero.
                    ASSERT_NEAR(decoded.at(x, y, ch) / 257, expected, 2 * c.tolerance)
                        << "ImageMagick's decode at " << x << "," << y;
                }

        ov::image_freeimage reloaded;
        reloaded.load(QString::fromStdString(saved), no_tags);
        // Every saved file has 8 bits per channel, so even the pictures that were loaded with 8
        // bytes per pixel come back with 4.
        check(reloaded, 4, 2 * c.tolerance, "reloaded");
    }
}

TEST(image_freeimage_save, flags_follow_format_and_quality)
{
    struct flag_case {
        FREE_IMAGE_FORMAT format;
        int quality;
        int flags;
    };
    // For PNG, -1 gives 1, other values below 10 give 0x100, and from 10 on it is the quality
    // divided by 10, at most 9: 55 gives 5 and 150 gives 9. JPEG adds the quality, limited to 0 to
    // 100, to 0x8000, with -1 meaning 100: 95 is 0x5F, so 0x805F. TIFF, BMP and Targa ignore the
    // quality.
    const flag_case cases[] = {
        {FIF_PNG, -1, 1},          {FIF_PNG, -5, 0x100},      {FIF_PNG, 0, 0x100},       {FIF_PNG, 5, 0x100},
        {FIF_PNG, 9, 0x100},       {FIF_PNG, 10, 1},          {FIF_PNG, 55, 5},          {FIF_PNG, 99, 9},
        {FIF_PNG, 150, 9},         {FIF_JPEG, 95, 0x805F},    {FIF_JPEG, -1, 0x8064},    {FIF_JPEG, 150, 0x8064},
        {FIF_JPEG, -7, 0x8000},    {FIF_JPEG, 0, 0x8000},     {FIF_JPEG, 100, 0x8064},   {FIF_TIFF, 50, 0x4000},
        {FIF_TIFF, -1, 0x4000},    {FIF_BMP, 80, 0},          {FIF_TARGA, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ov::freeimage_save_flags(c.format, c.quality), c.flags) << c.format << " " << c.quality;
}

namespace {

// The FLEVEL bits of the zlib header in the first IDAT chunk: 0 fastest or stored, 1 fast, 2 default, 3 best.
int png_zlib_level(const std::string& png)
{
    const size_t idat = png.find("IDAT");
    // The chunk name takes four bytes and the first zlib header byte follows; the level is in the
    // top two bits of the second, hence offset 5. A file without the chunk yields -1.
    return idat == std::string::npos ? -1 : (static_cast<unsigned char>(png[idat + 5]) >> 6);
}

// Whether the first IDAT holds stored (uncompressed) deflate blocks.
bool png_stored(const std::string& png)
{
    const size_t idat = png.find("IDAT");
    // Offset 6 is the first deflate byte after the two header bytes. Its lowest bit marks the
    // final block and the next two give the block type, where 0 means stored.
    return (static_cast<unsigned char>(png[idat + 6]) >> 1 & 3) == 0;
}

ov::image_freeimage noisy_image(int w, int h)
{
    ov::image_freeimage image(w, h);
    // The fixed seed gives the same picture on every run. Red and green rise smoothly with
    // position while blue is noise, so the picture is neither flat nor fully random.
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1103515245u + 12345u;
            image.get(x, y) = ov::pixel_argb(uint8_t(x * 4), uint8_t(y * 4), uint8_t(state >> 24), 255);
        }
    return image;
}

} // namespace

TEST(image_freeimage_save, written_files_show_the_flags)
{
    const std::string dir = make_temp_dir();
    ov::image_freeimage image = noisy_image(64, 40);
    // The lambda returns the full path, so a save can be nested inside the check that reads the
    // file.
    const auto save = [&](const std::string& name, int quality, int encoder = 1) {
        EXPECT_TRUE(image.save(QString::fromStdString(dir + "/" + name), quality, encoder)) << name;
        return dir + "/" + name;
    };
    EXPECT_TRUE(png_stored(read_file(save("q5.png", 5))));
    // The level bits are 0 both for stored data and for the fastest compression, so the block type
    // has to be checked as well to tell the two apart.
    EXPECT_EQ(png_zlib_level(read_file(save("qm1.png", -1))), 0);
    EXPECT_FALSE(png_stored(read_file(dir + "/qm1.png")));
    // Quality 55 becomes zlib level 5, which the header records as class 1, and 150 becomes level
    // 9, recorded as class 3.
    EXPECT_EQ(png_zlib_level(read_file(save("q55.png", 55))), 1);
    EXPECT_EQ(png_zlib_level(read_file(save("q150.png", 150))), 3);
    EXPECT_EQ(identify(save("q95.jpg", 95), "%Q"), "95");
    EXPECT_EQ(identify(save("qm1.jpg", -1), "%Q"), "100");
    EXPECT_EQ(identify(save("a.tif", 50), "%C"), "LZW");
    EXPECT_EQ(identify(save("upper.JPG", 80), "%m %Q"), "JPEG 80");

    // An unknown suffix fails before the file is touched: an existing file keeps its bytes.
    write_file(dir + "/a.xyz", "keep me");
    EXPECT_FALSE(image.save(QString::fromStdString(dir + "/a.xyz"), 90, 1));
    EXPECT_EQ(read_file(dir + "/a.xyz"), "keep me");
    EXPECT_FALSE(image.save(QString::fromStdString(dir + "/b.xyz"), 90, 1));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir + "/b.xyz")));
    // An image without pixels has nothing to write, so its save reports failure.
    EXPECT_FALSE(ov::image_freeimage().save(QString::fromStdString(dir + "/empty.png"), 90, 1));

    // The save dialog's "*.tagra" is a Targa file.
    EXPECT_EQ(identify("tga:" + save("a.tagra", -1), "%m %w %h"), "TGA 64 40");
    // A full device fails every format, also those whose writer never looks at its writes.
    for (const char* name : {"full.png", "full.jpg", "full.tif", "full.bmp", "full.tga"}) {
        // Every write to /dev/full fails for lack of space. The links carry ordinary suffixes, so
        // the format is still chosen by name and only the writing can go wrong.
        ASSERT_EQ(symlink("/dev/full", (dir + "/" + name).c_str()), 0);
        EXPECT_FALSE(image.save(QString::fromStdString(dir + "/" + name), 90, 1)) << name;
    }

    // The 24-bit JPEG copy leaves the image itself as it was: 32 bits, rows top-down.
    const ov::image_freeimage before = image;
    save("same.jpg", 90);
    ASSERT_EQ(image.bytes_per_pixel(), 4);
    // The whole pitch is compared, so a row left flipped or narrowed by the JPEG path would be
    // found.
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(std::memcmp(image.scan_line(y), before.scan_line(y), size_t(image.pitch())), 0) << y;
}

TEST(image_freeimage_save, encoder_2_writes_png_whatever_the_suffix)
{
    const std::string dir = make_temp_dir();
    ov::image_freeimage image = noisy_image(33, 17);
    // The generated picture is fully opaque, so one pixel with alpha 4 proves that this encoder
    // keeps alpha and stores the colours unmultiplied.
    image.get(0, 0) = ov::pixel_argb(1, 2, 3, 4);
    for (const int quality : {90, 10}) {
        const std::string path = dir + "/fast" + std::to_string(quality) + ".jpg";
        ASSERT_TRUE(image.save(QString::fromStdString(path), quality, 2));
        // These eight bytes are the PNG signature, present although the name ends in ".jpg".
        EXPECT_EQ(read_file(path).substr(0, 8), "\x89PNG\r\n\x1a\n");
        std::string output;
        EXPECT_EQ(run_program({"/usr/bin/pngcheck", "-q", path}, &output), 0) << output;
        EXPECT_EQ(identify(path, "%m %w %h %z %[channels]"), "PNG 33 17 8 srgba");
        ov::image_freeimage reloaded;
        capture_stream out(std::cout);
        reloaded.load(QString::fromStdString(path), no_tags);
        ASSERT_EQ(reloaded.bytes_per_pixel(), 4);
        for (int y = 0; y < image.height(); ++y)
            ASSERT_EQ(std::memcmp(image.scan_line(y), reloaded.scan_line(y), size_t(image.width()) * 4), 0) << y;
    }
    // A file that cannot be opened for writing.
    EXPECT_FALSE(image.save(QString::fromStdString(dir + "/missing/x.png"), 90, 2));
    // Other depths go through FreeImage.
    ov::image_freeimage grey(4, 4, 9);
    // Encoder 2 is still requested here, but the suffix decides the format again, so a real BMP
    // comes out.
    EXPECT_TRUE(grey.save(QString::fromStdString(dir + "/grey.bmp"), 90, 2));
    EXPECT_EQ(identify(dir + "/grey.bmp", "%m %w %h"), "BMP3 4 4");
}

TEST(image_freeimage_io, file_names_beyond_ascii)
{
    const std::string dir = make_temp_dir();
    // The name combines umlauts, a symbol, a space and an upper-case suffix, so saving, format
    // detection and loading must all handle it alike.
    const QString name = QString::fromStdString(dir) + QString::fromUtf8("/Grün Ärger ☀.TIF");
    ov::image_freeimage image = noisy_image(6, 5);
    ASSERT_TRUE(image.save(name, -1, 1));
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_EQ(ov::format_from_file_name(name), FIF_TIFF);
    ov::image_freeimage reloaded;
    capture_stream out(std::cout);
    reloaded.load(name, no_tags);
    ASSERT_TRUE(reloaded.is_valid());
    // The last row is 6 pixels of 4 bytes, which is 24 bytes.
    EXPECT_EQ(std::memcmp(reloaded.scan_line(4), image.scan_line(4), 24), 0);
}

TEST(image_freeimage_io, format_from_signature_then_suffix)
{
    const std::string dir = make_temp_dir();
    // PNG bytes under a JPEG name in a mixed-case folder: the signature wins and the path keeps its case.
    QDir().mkpath(QString::fromStdString(dir + "/Mixed"));
    const std::string disguised = write_row(dir + "/Mixed/Photo.JPG", FIF_PNG, sample_colours);
    {
        capture_stream out(std::cout);
        // A recognised signature settles the matter without any log line; the "ending" line below
        // belongs to the fallback on the suffix.
        EXPECT_EQ(ov::format_from_file_name(QString::fromStdString(disguised)), FIF_PNG);
        EXPECT_EQ(out.text(), "");
    }
    struct name_case {
        std::string name;
        std::string ending;
        FREE_IMAGE_FORMAT format;
    };
    // None of these files exists, so no signature can be read and the suffix alone decides,
    // whatever its case.
    const name_case cases[] = {
        {"x/B.JPG", "jpg", FIF_JPEG},     {"x/c.Tiff", "tiff", FIF_TIFF}, {"x/d.jfif", "jfif", FIF_JPEG},
        {"x/e.mj2", "mj2", FIF_JP2},      {"x/f.wdp", "wdp", FIF_JXR},    {"x/g.xyz", "xyz", FIF_UNKNOWN},
        {"x/noending", "x/noending", FIF_UNKNOWN},
    };
    for (const auto& c : cases) {
        capture_stream out(std::cout);
        EXPECT_EQ(ov::format_from_file_name(QString::fromStdString(dir + "/" + c.name)), c.format) << c.name;
        // The logged ending is the lower-cased text after the last dot. A path without a dot is
        // logged whole, temporary folder included, which is why the folder is lower-cased here
        // too.
        const std::string ending =
            c.name.find('.') == std::string::npos ? QString::fromStdString(dir).toLower().toStdString() + "/" + c.ending
                                                  : c.ending;
        // The -1 is the unsuccessful answer from the signature, printed before the suffix is
        // tried, so it appears even when the suffix then finds a format.
        EXPECT_EQ(out.text(), "ending: " + ending + " (int)ret: -1 \n");
    }
}

TEST(image_freeimage_io, folder_lists_image_files_only)
{
    const std::string dir = make_temp_dir();
    for (const char* name : {"a.JPG", "b.tif", "c.gif", "d.png", "e.txt"})
        write_file(dir + "/" + name, "x");
    // A folder with a picture's suffix and a symbolic link to a real picture must both be left
    // out, as must the gif and the text file.
    QDir().mkpath(QString::fromStdString(dir + "/sub.jpg"));
    QFile::link(QString::fromStdString(dir + "/d.png"), QString::fromStdString(dir + "/link.png"));
    QStringList names;
    for (const QFileInfo& info : ov::folder_image_files(QString::fromStdString(dir)))
        names << info.fileName();
    EXPECT_EQ(names, QStringList({"a.JPG", "b.tif", "d.png"}));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ov::folder_image_files(QString::fromStdString(dir + "/none")).isEmpty());
}

TEST(image_freeimage_profile, transforms_follow_the_target)
{
    const std::string path = write_row(make_temp_dir() + "/t.png", FIF_PNG, sample_colours);
    ov::image_freeimage image;
    capture_stream out(std::cout);
    image.load(QString::fromStdString(path), no_tags);
    ASSERT_NE(image.get_icc_profile_transform(), nullptr);
    ASSERT_NE(image.get_icc_profile_transform_reverse(), nullptr);

    // A display profile with another gamma makes the forward transform change mid-grey.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.0);
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE monitor = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    image.set_target_profile(monitor);
    const ov::pixel_argb grey(128, 128, 128, 255);
    ov::pixel_argb shown;
    cmsDoTransform(image.get_icc_profile_transform(), &grey, &shown, 1);
    // The display profile is linear, so mid-grey comes out as its linear light: 128 in sRGB is
    // about 0.216, or 55 of 255.
    EXPECT_LT(shown.g, 100);

    // A copy re-derives its transforms towards sRGB, whatever target the source had.
    const ov::image_freeimage copy(image);
    cmsDoTransform(copy.get_icc_profile_transform(), &grey, &shown, 1);
    EXPECT_NEAR(shown.g, 128, 1);

    image.set_null_transform();
    const ov::pixel_argb odd(3, 200, 77, 9);
    cmsDoTransform(image.get_icc_profile_transform(), &odd, &shown, 1);
    // With the null transform the colour channels pass through unchanged, although the image and
    // the target still have profiles.
    EXPECT_EQ(shown.r, 3);
    EXPECT_EQ(shown.g, 200);
    EXPECT_EQ(shown.b, 77);

    // Setting a profile embeds a private copy; the caller may close its own afterwards (the image's profile then
    // still reads, and would be a use after free if it were the caller's), or pass the image's own profile.
    const QString monitor_description = ov::icc_profile_description(monitor);
    ASSERT_FALSE(monitor_description.isEmpty());
    image.set_icc_profile(monitor);
    cmsCloseProfile(monitor);
    EXPECT_EQ(ov::icc_profile_description(image.icc_profile), monitor_description);
    // Passing the image's own profile means the copy must be taken before the old profile is
    // closed.
    image.set_icc_profile(image.icc_profile);
    ASSERT_NE(image.icc_profile, nullptr);
    cmsDoTransform(image.get_icc_profile_transform(), &grey, &shown, 1);
    // The pixels now count as linear while the target is sRGB, the reverse of the case above: 128
    // / 255 is about 0.502, which is near 188 in sRGB.
    EXPECT_GT(shown.g, 170);

    // The cast picks the overload for a profile handle; a bare nullptr would fit the one for an
    // embedded record as well. Clearing the profile must also clear the embedded record.
    image.set_icc_profile(static_cast<cmsHPROFILE>(nullptr));
    EXPECT_EQ(image.icc_profile, nullptr);
    EXPECT_EQ(image.embedded_icc_profile()->data, nullptr);

    ov::image_freeimage other(2, 2);
    other.copy_icc_profile(copy);
    EXPECT_EQ(ov::icc_profile_description(other.icc_profile), "sRGB built-in");
    // The record is empty by now, so setting the profile from it leaves the image without one
    // instead of failing.
    image.set_icc_profile(image.embedded_icc_profile());
    EXPECT_EQ(image.icc_profile, nullptr);
}

TEST(image_freeimage_profile, create_transform_reports_missing_profiles)
{
    ov::image_freeimage image(2, 2);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Valid transforms are made first, so that the next step can show that a failed call removes
    // both of them and does not leave old ones in use.
    image.create_transform(srgb, srgb, 0);
    ASSERT_NE(image.get_icc_profile_transform(), nullptr);
    {
        capture_stream err(std::cerr);
        image.create_transform(nullptr, srgb, 0);
        EXPECT_EQ(err.text(), "create_transform from_profile is nullptr. Can't create transform!\n");
    }
    EXPECT_EQ(image.get_icc_profile_transform(), nullptr);
    EXPECT_EQ(image.get_icc_profile_transform_reverse(), nullptr);
    {
        capture_stream err(std::cerr);
        image.create_transform(srgb, nullptr, 0);
        EXPECT_EQ(err.text(), "create_transform to_profile is nullptr. Can't create transform!\n");
    }
    {
        // A grey profile cannot serve 8-bit B, G, R, A pixels: both transforms fail and say so.
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
        cmsFreeToneCurve(gamma);
        capture_stream err(std::cerr);
        image.create_transform(grey, srgb, 0);
        EXPECT_NE(err.text().find("create_transform failed to create icc_profile_transform!\n"
                                  "create_transform failed to create icc_profile_transform_reverse!\n"),
                  std::string::npos)
            << err.text();
        cmsCloseProfile(grey);
    }
    cmsCloseProfile(srgb);
}

TEST(image_freeimage_profile, s15fixed16_numbers_and_d50)
{
    EXPECT_EQ(ov::swap_endian32(0x11223344u), 0x44332211u);
    // The number is scaled by 65536 and rounded to the nearest: 0.9642 gives 63189.8 and so 63190,
    // and 0.8249 gives 54060.6 and so 54061. These are the X and Z of D50.
    EXPECT_EQ(ov::double_to_s15fixed16(0.9642), 63190);
    EXPECT_EQ(ov::double_to_s15fixed16(1.0), 65536);
    EXPECT_EQ(ov::double_to_s15fixed16(0.8249), 54061);
    EXPECT_EQ(ov::double_to_s15fixed16(-0.5), -32768);
    EXPECT_DOUBLE_EQ(ov::s15fixed16_to_double(65536 + 32768), 1.5);
    EXPECT_DOUBLE_EQ(ov::s15fixed16_to_double(-(65536 + 16384)), -1.25);

    ov::image_freeimage image(3, 3);
    // An image without a profile has no illuminant to test, so the answer is false.
    EXPECT_FALSE(image.has_d50_illuminant());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    image.set_icc_profile(srgb);
    EXPECT_TRUE(image.has_d50_illuminant());
    const QByteArray d65 = with_d65_header(bytes_of(srgb));
    // The record only points into the byte array and owns nothing, so the array must stay alive
    // and unchanged while the record is in use.
    FIICCPROFILE record{0, DWORD(d65.size()), const_cast<char*>(d65.constData())};
    image.set_icc_profile(&record);
    EXPECT_FALSE(image.has_d50_illuminant());
    cmsCloseProfile(srgb);
}

TEST(image_freeimage_io, error_channels_write_their_lines)
{
    capture_stream err(std::cerr);
    // The library calls these handlers itself during a load or save; here they are called directly
    // to fix their wording. A missing message is printed as an empty one, and an unknown format
    // gets a readable name instead of a lookup that finds nothing.
    ov::freeimage_error_handler(FIF_PNG, "bad chunk");
    ov::freeimage_error_handler(FIF_UNKNOWN, nullptr);
    ov::lcms_error_handler(nullptr, 12, "wrong profile");
    EXPECT_EQ(err.text(), "\nFreeImage Error (fif=13, format=PNG Format): 'bad chunk'\n"
                          "\nFreeImage Error (fif=-1, format=Unknown Format): ''\n"
                          "LCMS2 Error (12): wrong profile\n");
}
