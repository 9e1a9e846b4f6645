// Loading with the file's tags from the real exiftool: pictures whose Orientation exiftool set come out as
// ImageMagick's -auto-orient turns them; suffix flags, the camera RAW treatment and the paths that send no
// request.
#include "ov/image_threaded_process.h"

#include "ov_toolkit/ov/exiftool_test_support.h"
#include "ov_toolkit/ov/pixel_test_support.h"
#include "ov_toolkit/ov/stripe_test_support.h"
#include "support/image_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

using vexora_test::pixel_bytes;
using vexora_test::rgb_picture;

namespace {

// The fixture pictures (5 × 3, see the script), made once per test process.
const std::string& fixtures()
{
    static const std::string folder = [] {
        const std::string dir = vexora_test::make_temp_dir("orientation");
        const int status = vexora_test::run_program(
            {vexora_test::python(), vexora_test::source_dir() + "/tests/ov_toolkit/ov/make_orientation_fixtures.py",
             dir, "5", "3"});
        EXPECT_EQ(status, 0) << "fixture script failed";
        return dir;
    }();
    return folder;
}

QString fixture(const std::string& name)
{
    return QString::fromStdString(fixtures() + "/" + name);
}

// ImageMagick's upright picture of a file, as 16-bit samples; each file is asked for once.
const rgb_picture& auto_oriented(const std::string& name)
{
    static std::map<std::string, rgb_picture> known;
    auto found = known.find(name);
    if (found == known.end()) {
        std::string output;
        EXPECT_EQ(vexora_test::image_convert({fixtures() + "/" + name, "-auto-orient", "-depth", "16", "ppm:-"}, &output),
                  0);
        found = known.emplace(name, vexora_test::parse_ppm(output)).first;
    }
    return found->second;
}

// Empty when the loaded picture has the reference's size and colours; else the first difference.
std::string difference(ov::image_unified<ov::image_freeimage>& image, const rgb_picture& reference)
{
    std::ostringstream out;
    if (image.pixel_width() != reference.width || image.pixel_height() != reference.height) {
        out << "size " << image.pixel_width() << " x " << image.pixel_height() << ", expected " << reference.width
            << " x " << reference.height;
        return out.str();
    }
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            int rgb[3];
            if (image.bytes_per_pixel() == 8) {
                for (int c = 0; c < 3; ++c)
                    rgb[c] = vexora_test::word_at(image, x, y, c);
            } else {
                const ov::pixel_argb p = image.get(x, y);
                rgb[0] = p.r * 257;
                rgb[1] = p.g * 257;
                rgb[2] = p.b * 257;
            }
            for (int c = 0; c < 3; ++c)
                if (rgb[c] != reference.at(x, y, c)) {
                    out << "pixel (" << x << ", " << y << ") channel " << c << ": " << rgb[c] << ", expected "
                        << reference.at(x, y, c);
                    return out.str();
                }
        }
    }
    return {};
}

class exif_loading : public testing::Test {
protected:
    void TearDown() override { vexora_test::stop_bridge(); }
};

} // namespace

TEST(orientation_code, from_exiftool_texts)
{
    const std::pair<const char*, int> cases[] = {
        {"Mirror horizontal", 2},
        {"Rotate 180", 3},
        {"Mirror vertical", 4},
        // Holds "Mirror horizontal", but is the transpose.
        {"Mirror horizontal and rotate 270 CW", 5},
        {"Rotate 270 CW", 6},
        {"Mirror horizontal and rotate 90 CW", 7},
        {"Rotate 90 CW", 8},
        {"Horizontal (normal)", 1},
        {"", 1},
        {"rotate 90 cw", 1},
        {"Unknown (9)", 1},
        {"x Rotate 180 y", 3},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(ov::orientation_code(text), code) << text;
}

TEST_F(exif_loading, every_orientation_loads_upright)
{
    for (int o = 1; o <= 8; ++o) {
        const std::string n = std::to_string(o);
        // The 8-bit TIFF is ImageMagick's reference for the PNG as well, which carries the same pixels but whose
        // EXIF chunk ImageMagick does not read.
        const std::pair<std::string, std::string> files[] = {
            {"o" + n + "_8.tif", "o" + n + "_8.tif"},
            {"o" + n + "_16.tif", "o" + n + "_16.tif"},
            {"o" + n + ".png", "o" + n + "_8.tif"},
            {"o" + n + ".jpg", "o" + n + ".jpg"},
        };
        for (const auto& [file, reference] : files) {
            SCOPED_TRACE(file);
            ov::image_unified<ov::image_freeimage> image;
            ASSERT_TRUE(image.load_with_exif(fixture(file), false, false, true));
            EXPECT_EQ(image.metadata.value("Orientation"), vexora_test::orientation_texts[o - 1]);
            EXPECT_EQ(image.bytes_per_pixel(), file.find("_16") != std::string::npos ? 8 : 4);
            EXPECT_EQ(difference(image, auto_oriented(reference)), "");
        }
    }
}

// The decoded rows are widened and turned in bands: whatever their number (more than the picture's rows
// included), the same bytes as in one band, for every turn and both widened depths.
TEST_F(exif_loading, bands_do_not_change_a_turned_load)
{
    for (int o = 1; o <= 8; ++o)
        for (const std::string& name : {"o" + std::to_string(o) + ".jpg", "o" + std::to_string(o) + "_16.tif"}) {
            std::vector<uint8_t> one_band;
            for (int count : vexora_test::stripe_counts()) {
                vexora_test::stripe_count_scope scope(count);
                ov::image_unified<ov::image_freeimage> image;
                ASSERT_TRUE(image.load_with_exif(fixture(name), false, false, true)) << name;
                const std::vector<uint8_t> bytes = pixel_bytes(image);
                if (count == 1)
                    one_band = bytes;
                else
                    EXPECT_EQ(bytes, one_band) << name << ", " << count << " bands";
            }
        }
}

TEST_F(exif_loading, qt_loaded_stores_turn_like_freeimage_but_leave_tiff_files_as_stored)
{
    // Qt's readers here have no TIFF plugin; a PNG named .tif still goes through the TIFF rule.
    const QString tif_named = QString::fromStdString(vexora_test::make_temp_dir("named")) + "/turned.tif";
    ASSERT_TRUE(QFile::copy(fixture("o6.png"), tif_named));
    for (const char* name : {"o2.png", "o5.png", "o6.png", "o7.png", "o8.jpg", "o3.jpg"}) {
        SCOPED_TRACE(name);
        ov::image_unified<ov::image_freeimage> reference;
        ASSERT_TRUE(reference.load_with_exif(fixture(name), false, false, true));
        ov::image_unified<ov::image_crossbreed> picture;
        ASSERT_TRUE(picture.load_with_exif(fixture(name), false, false, true));
        ov::image_unified<ov::image_simple<4>> four;
        ASSERT_TRUE(four.load_with_exif(fixture(name), false, false, true));
        EXPECT_EQ(pixel_bytes(picture), pixel_bytes(reference));
        EXPECT_EQ(pixel_bytes(four), pixel_bytes(reference));
    }

    ov::image_unified<ov::image_freeimage> freeimage;
    ASSERT_TRUE(freeimage.load_with_exif(tif_named, false, false, true));
    EXPECT_TRUE(freeimage.is_tiff);
    EXPECT_EQ(freeimage.pixel_width(), 3) << "turned";
    ov::image_unified<ov::image_crossbreed> picture;
    ASSERT_TRUE(picture.load_with_exif(tif_named, false, false, true));
    EXPECT_TRUE(picture.is_tiff);
    EXPECT_EQ(picture.metadata.value("Orientation"), "Rotate 90 CW");
    EXPECT_EQ(picture.pixel_width(), 5) << "as stored";
    ov::image_unified<ov::image_simple<1>> grey;
    ASSERT_TRUE(grey.load_with_exif(tif_named, false, false, true));
    EXPECT_EQ(grey.pixel_width(), 5) << "as stored";

    // Without apply_orientation nothing turns.
    ov::image_unified<ov::image_freeimage> unturned;
    ASSERT_TRUE(unturned.load_with_exif(fixture("o6_16.tif"), false, false, false));
    EXPECT_EQ(unturned.pixel_width(), 5);
}

TEST_F(exif_loading, flags_from_the_suffix_and_the_raw_treatment)
{
    const std::string dir = vexora_test::make_temp_dir("suffix");
    auto copy = [&](const char* from, const char* to) {
        const QString target = QString::fromStdString(dir + "/" + to);
        EXPECT_TRUE(QFile::copy(fixture(from), target));
        return target;
    };
    struct flag_case {
        QString file;
        bool jpeg, tiff, raw;
    };
    const flag_case cases[] = {
        {copy("plain.jpg", "IMG_1.JPG"), true, false, false},
        {copy("plain8.tif", "scan.TIFF"), false, true, false},
        {copy("plain.jpg", "photo.jpeg"), true, false, false},
        {copy("plain.png", "picture.png"), false, false, false},
        // A camera RAW name; the content is a PNG, which FreeImage decodes by its signature.
        {copy("plain.png", "shot.NEF"), false, false, true},
    };
    for (const flag_case& c : cases) {
        ov::image_unified<ov::image_freeimage> image;
        image.is_raw = !c.raw;
        ASSERT_TRUE(image.load_with_exif(c.file, false, false, true)) << c.file.toStdString();
        EXPECT_EQ(image.is_jpeg, c.jpeg) << c.file.toStdString();
        EXPECT_EQ(image.is_tiff, c.tiff) << c.file.toStdString();
        EXPECT_EQ(image.is_raw, c.raw) << c.file.toStdString();
    }

    // The RAW file gets gamma 0.45454544 and the 0.1 % stretch; a later JPEG into the same image clears the
    // flag and gets neither.
    ov::image_unified<ov::image_freeimage> treated;
    ASSERT_TRUE(treated.load_with_exif(QString::fromStdString(dir + "/shot.NEF"), false, false, true));
    ov::image_unified<ov::image_freeimage> expected;
    ASSERT_TRUE(expected.load_with_exif(fixture("plain.png"), false, false, true));
    expected.gamma(0.45454544f);
    expected.adjust_black_white(0.1f);
    EXPECT_EQ(pixel_bytes(treated), pixel_bytes(expected));

    ASSERT_TRUE(treated.load_with_exif(fixture("plain.jpg"), false, false, true));
    EXPECT_FALSE(treated.is_raw);
    ov::image_unified<ov::image_freeimage> untouched;
    untouched.load_with_exif(fixture("plain.jpg"), false, false, true);
    EXPECT_EQ(pixel_bytes(treated), pixel_bytes(untouched));
}

TEST_F(exif_loading, a_file_without_orientation_keeps_its_pixels_and_an_empty_entry)
{
    ov::image_unified<ov::image_freeimage> image;
    ASSERT_TRUE(image.load_with_exif(fixture("plain.png"), false, false, true));
    ASSERT_TRUE(image.metadata.contains("Orientation"));
    EXPECT_EQ(image.metadata.value("Orientation"), "");
    EXPECT_EQ(difference(image, auto_oriented("plain8.tif")), "");

    ov::image_unified<ov::image_freeimage> missing;
    EXPECT_FALSE(missing.load_with_exif(fixture("missing.png"), false, false, true));
    EXPECT_EQ(missing.bitmap, nullptr);
    ov::image_unified<ov::image_crossbreed> missing_picture;
    EXPECT_FALSE(missing_picture.load_with_exif(fixture("missing.png"), false, false, true));
    ov::image_unified<ov::image_simple<3>> missing_rgb;
    EXPECT_FALSE(missing_rgb.load_with_exif(fixture("missing.png"), false, false, true));
}

TEST(exif_loading_plain, resource_paths_and_plain_loads_send_no_request)
{
    const QString picture = fixture("o6.png");
    vexora_test::fake_exiftool fake;
    const exif_tag_map kept = {{"Orientation", "Rotate 90 CW"}, {"Make", "Vexora"}};
    for (const QString& name : {QStringLiteral(":/help_vx/index_en.html"), picture}) {
        ov::image_unified<ov::image_freeimage> image;
        image.metadata = kept;
        image.is_tiff = true;
        const bool loaded = image.load_with_exif(name, name == picture, false, true);
        EXPECT_EQ(loaded, name == picture) << name.toStdString();
        EXPECT_EQ(image.metadata, kept);
        EXPECT_TRUE(image.is_tiff && !image.is_jpeg && !image.is_raw);
        // Loaded only: not turned by the kept tag either.
        if (loaded) {
            EXPECT_EQ(image.pixel_width(), 5);
        }
    }
    EXPECT_TRUE(fake.commands().isEmpty());
    EXPECT_TRUE(fake.events().isEmpty());
}

// A FIFO without a writer (an open would wait for ever) and a device without end, named like pictures, are
// refused with a log line before ExifTool or any decoder opens them, for every store and with or without tags.
TEST(exif_loading_files, what_is_no_regular_file_is_refused_before_anything_reads_it)
{
    const std::string dir = vexora_test::make_temp_dir("special");
    const QString pipe = QString::fromStdString(dir + "/pipe.jpg"), zero = QString::fromStdString(dir + "/zero.tif");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    vexora_test::fake_exiftool fake;
    for (const QString& name : {pipe, zero})
        for (const bool plain : {false, true}) {
            SCOPED_TRACE(name.toStdString() + (plain ? " plain" : ""));
            vexora_test::capture_stream err(std::cerr);
            ov::image_unified<ov::image_freeimage> freeimage(4, 2, true);
            EXPECT_FALSE(freeimage.load_with_exif(name, plain, false, true));
            EXPECT_EQ(freeimage.bitmap, nullptr);
            ov::image_unified<ov::image_crossbreed> picture;
            EXPECT_FALSE(picture.load_with_exif(name, plain, false, true));
            ov::image_unified<ov::image_simple<3>> rgb;
            EXPECT_FALSE(rgb.load_with_exif(name, plain, false, true));
            const std::string line = "Can't load " + name.toStdString() + ". It is not a regular file.\n";
            EXPECT_EQ(err.text(), line + line + line);
        }
    EXPECT_TRUE(fake.commands().isEmpty());
}
