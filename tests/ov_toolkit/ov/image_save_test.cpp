// Saving an image with its metadata: against the real exiftool (files that exiftool tagged, loaded, saved and
// read back), and against the fake one for the exact tag set, time-outs and garbage replies.
#include "ov/image_save.h"
#include "ov/image_unified.h"

#include "ov_toolkit/ov/exiftool_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>

using vexora_test::copy_into_fresh_folder;
using vexora_test::exif_fixtures;
using vexora_test::exiftool_json;
using vexora_test::fake_exiftool;
using vexora_test::listing;
using vexora_test::message_log;

namespace {

using freeimage_image = ov::image_unified<ov::image_freeimage>;

// Each call makes a new folder, which lets the tests compare its whole listing and so notice a
// leftover file.
QString fresh_folder(const char* prefix)
{
    return QString::fromStdString(vexora_test::make_temp_dir(prefix));
}

// The JPEG names hold a space and a letter outside ASCII, so those paths also test quoting and
// encoding on the way to ExifTool: ("jpg", 6) gives "bild ä 6.jpg", ("tif", 3) gives
// "orient3.tif".
QString fixture_name(const QString& extension, int orientation)
{
    return extension == "jpg" ? QString("bild ä %1.jpg").arg(orientation)
                              : QString("orient%1.%2").arg(orientation).arg(extension);
}

// A picture as the program opens one: its tags from the bridge, its pixels from the file.
freeimage_image load_tagged(const QString& file)
{
    // The tags have to be read first, because load takes them as an argument along with the file.
    freeimage_image image;
    image.metadata = ov::exiftool::read_tags(file, false, false);
    image.load(file, image.metadata);
    EXPECT_TRUE(image.is_valid()) << file.toStdString();
    return image;
}

// A 32-bit picture whose every pixel differs from its neighbours.
freeimage_image pattern_image(int width, int height)
{
    // Red is 40 times x and green 50 times y, so pixel (2, 1) is 0xFF503263. The width may be at
    // most 7 and the height at most 6: x = 7 would give 280, which no longer fits its byte and
    // would spill into alpha.
    freeimage_image image(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.get(x, y) = ov::pixel_argb(0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 50) << 8 | 99u);
    return image;
}

// A 32-bit picture of noise: no encoder makes it much smaller than its pixels.
freeimage_image noise_image(int width, int height, uint32_t seed)
{
    // A linear congruential generator that wraps at 32 bits. Its low bits repeat after short
    // periods, so the top 24 are used as colour and alpha is fixed at 255. The same seed gives the
    // same picture, and seeds 1 and 2 give the kept one and its replacement.
    freeimage_image image(width, height, true);
    uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.get(x, y) = ov::pixel_argb(0xFF000000u | state >> 8);
        }
    return image;
}

// Both images hold the same 32-bit pixels.
bool same_pixels(const ov::image_freeimage& a, const ov::image_freeimage& b)
{
    // A picture that was read back with another pixel size counts as different, so a lost alpha
    // channel fails the check instead of being compared byte by byte against wider rows.
    if (a.width() != b.width() || a.height() != b.height() || a.bytes_per_pixel() != 4 || b.bytes_per_pixel() != 4)
        return false;
    // Rows are compared one at a time over their pixel bytes, since a scan line may be followed by
    // padding that means nothing.
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.scan_line(y), b.scan_line(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

// Drops alpha, for formats from which it may not come back as it was saved.
uint32_t rgb_of(const ov::pixel_argb& p)
{
    return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// ImageMagick's decode of the file holds the image's colours. (FreeImage itself reads freed memory when a TIFF
// carries both an EXIF directory and a profile, so a saved TIFF is not read back through it.)
bool same_as_decoded(const ov::image_freeimage& image, const QString& path)
{
    const vexora_test::rgb_picture decoded = vexora_test::decode_with_imagemagick(path.toStdString());
    if (decoded.width != image.width() || decoded.height != image.height())
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The decoded samples have 16 bits, and multiplying by 257 spreads a byte over that
            // range: 0x12 becomes 0x1212 and 255 becomes 65535. Alpha is not compared.
            const ov::pixel_argb& p = image.get(x, y);
            if (decoded.at(x, y, 0) != p.r * 257 || decoded.at(x, y, 1) != p.g * 257 || decoded.at(x, y, 2) != p.b * 257)
                return false;
        }
    return true;
}

// The description of the image's embedded profile.
QString profile_description(const ov::image_freeimage& image)
{
    // Without a profile the result is an empty string. That equals what a missing JSON value turns
    // into, so the caller can compare pictures with and without a profile in one line.
    const FIICCPROFILE* record = image.embedded_icc_profile();
    if (record == nullptr || record->data == nullptr)
        return {};
    cmsHPROFILE profile = cmsOpenProfileFromMem(record->data, record->size);
    // The buffer starts zeroed, so a profile without a description yields an empty string rather
    // than stray bytes.
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    cmsCloseProfile(profile);
    return QString::fromLatin1(text);
}

// A failed open ends this helper and marks the test as failed, but the caller carries on. The file
// is flushed and closed when the QFile goes out of scope, so the text can be read as soon as the
// call returns.
void write_text(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The tag lines of every write command the fake received, one list per command.
QList<QStringList> written_tag_lines(const fake_exiftool& fake)
{
    // Walks through the argument lines the fake received. A write is recognised by its overwrite
    // option, and the lines after it are collected until the next line starting with -execute.
    // Requests without that option, such as reads, add no list, and the file path is left out
    // because it comes before the option.
    QList<QStringList> commands;
    QStringList current;
    bool in_write = false;
    for (const QString& line : QString::fromUtf8(fake.commands()).split('\n')) {
        if (line == "-overwrite_original_in_place") {
            in_write = true;
            current.clear();
        } else if (line.startsWith("-execute")) {
            // The list is stored only when the command is executed, so a write with no tag lines
            // still counts as one empty list, and a command that was never finished does not
            // count.
            if (in_write)
                commands << current;
            in_write = false;
        } else if (in_write && !line.isEmpty() && line != "-m") {
            current << line;
        }
    }
    return commands;
}

mode_t current_umask()
{
    // POSIX offers no call that just reads the mask: it has to be set to learn the old value, and
    // is put back at once. The mask belongs to the whole process, so no other thread should create
    // files in between.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The tests of this suite share one running ExifTool process, which is stopped after the last of
// them rather than after each.
class ImageSaveReal : public ::testing::Test {
protected:
    static void TearDownTestSuite() { vexora_test::stop_bridge(); }
};

TEST_F(ImageSaveReal, CopiedTagsArriveUprightWithThePixelSize)
{
    const QString out = fresh_folder("saved");
    QStringList saved;
    QStringList expected_titles;
    QStringList expected_profiles;
    QStringList expected_objects;
    // Every orientation once, the formats taking turns.
    for (int o = 1; o <= 8; ++o) {
        // The remainder picks the format: orientations 3 and 6 are JPEG, 1, 4 and 7 PNG, and 2, 5
        // and 8 TIFF.
        const QString extension = QStringList{"jpg", "png", "tif"}[o % 3];
        const QString source = exif_fixtures() + "/" + fixture_name(extension, o);
        SCOPED_TRACE(source.toStdString());
        freeimage_image image = load_tagged(source);
        const exif_tag_map before = image.metadata;
        const QString target = out + "/" + fixture_name(extension, o);
        // After the file come the format (empty leaves the choice to the suffix), the quality (-1
        // where none is given), the encoder, then whether to copy the tags, reset the orientation
        // and skip the metadata. The rest of these tests use the same order.
        ASSERT_TRUE(image.save(target, "", extension == "jpg" ? 95 : -1, 1, true, true, false));
        EXPECT_EQ(image.metadata, before) << "saving leaves the image's own tags alone";
        // JPEG is left out of the pixel check because its compression changes the values.
        if (extension == "tif") {
            EXPECT_TRUE(same_as_decoded(image, target)) << "the metadata write keeps the written pixels";
        } else if (extension == "png") {
            ov::image_freeimage reread;
            reread.load(target, {});
            EXPECT_TRUE(same_pixels(image, reread)) << "the metadata write keeps the written pixels";
        }
        saved << target;
        expected_titles << QString("Grüße ☀ %1").arg(o);
        expected_objects << QString("Object %1").arg(o);
        expected_profiles << profile_description(image);
    }

    // One ExifTool run reads all the saved files, and its results are matched to them by position,
    // so the lists of expected values have to grow in the same order as the list of files.
    const std::vector<QJsonObject> written = exiftool_json(saved);
    for (int i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(saved[i].toStdString());
        const QJsonObject& tags = written[size_t(i)];
        // The tags must describe the pixels as saved: whatever orientation the source had, the
        // copy says it is upright and 16 × 8. A leftover orientation tag would make a viewer turn
        // the picture a second time.
        EXPECT_EQ(tags.value("IFD0:Orientation").toString(), "Horizontal (normal)");
        EXPECT_EQ(tags.value("ExifIFD:ExifImageWidth").toInt(), 16);
        EXPECT_EQ(tags.value("ExifIFD:ExifImageHeight").toInt(), 8);
        EXPECT_EQ(tags.value("XMP-dc:Title").toString(), expected_titles[i]);
        EXPECT_EQ(tags.value("XMP-dc:Creator").toString(), "Vexora Test");
        EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), expected_objects[i]);
        EXPECT_EQ(tags.value("ICC_Profile:ProfileDescription").toString(), expected_profiles[i]);
        // Two empty strings would also pass the comparison above, so for JPEG and TIFF the profile
        // is pinned by name to show that one was really there.
        if (!saved[i].endsWith(".png")) {
            EXPECT_EQ(expected_profiles[i], "Vexora Test sRGB");
        }
    }
    // The folder prefix is stripped and the names are sorted to bring them into the form in which
    // listing returns them.
    saved.replaceInStrings(out + "/", "");
    saved.sort();
    EXPECT_EQ(listing(out), saved) << "no backup, rename or stray file";
}

TEST_F(ImageSaveReal, SmallerCopyReportsItsOwnSize)
{
    const freeimage_image source = load_tagged(exif_fixtures() + "/" + fixture_name("jpg", 6));
    // The tags come from a 16 × 8 picture but the pixels are 5 × 3, so a size copied from the
    // source can be told from one taken from the picture being saved.
    freeimage_image small = pattern_image(5, 3);
    small.metadata = source.metadata;
    // Tags that speak of another size, as a camera's would.
    small.metadata.insert("ExifImageWidth", "4000");
    small.metadata.insert("ExifImageHeight", "3000");

    const QString out = fresh_folder("small");
    ASSERT_TRUE(small.save(out + "/small.jpg", "", 90, 1, true, true, false));
    ASSERT_TRUE(small.save(out + "/fresh.png", "", -1, 1, false, true, false));

    // A TIFF's own layout tags stay the written file's: the source's size and palette would spoil its pixels.
    small.metadata = load_tagged(exif_fixtures() + "/" + fixture_name("tif", 3)).metadata;
    // If the source did not carry this palette tag, the TIFF check below would pass without
    // testing anything, so the test stops here in that case.
    ASSERT_EQ(small.metadata.value("PhotometricInterpretation"), "RGB Palette");
    ASSERT_TRUE(small.save(out + "/small.tif", "", -1, 1, true, true, false));
    EXPECT_TRUE(same_as_decoded(small, out + "/small.tif"));

    const std::vector<QJsonObject> written =
        exiftool_json({out + "/small.jpg", out + "/fresh.png", out + "/small.tif"});
    EXPECT_EQ(written[0].value("ExifIFD:ExifImageWidth").toInt(), 5);
    EXPECT_EQ(written[0].value("ExifIFD:ExifImageHeight").toInt(), 3);
    EXPECT_EQ(written[0].value("IFD0:Orientation").toString(), "Horizontal (normal)");
    EXPECT_EQ(written[0].value("XMP-dc:Title").toString(), "Grüße ☀ 6");
    // This size is read from the JPEG data itself and not from a tag, so it confirms the pixels as
    // well as the claim about them.
    EXPECT_EQ(written[0].value("File:ImageWidth").toInt(), 5);
    EXPECT_FALSE(written[0].contains("IFD0:ImageWidth")) << "the source's size is not copied";
    // Without copying, only the orientation and the size are written.
    EXPECT_EQ(written[1].value("ExifIFD:ExifImageWidth").toInt(), 5);
    EXPECT_EQ(written[1].value("IFD0:Orientation").toString(), "Horizontal (normal)");
    EXPECT_FALSE(written[1].contains("XMP-dc:Title"));
    EXPECT_FALSE(written[1].contains("IPTC:ObjectName"));
    // In a TIFF the layout tags share IFD0 with the descriptive ones. The writer's own width and
    // RGB layout must stand there, although the map passed in said "RGB Palette".
    EXPECT_EQ(written[2].value("IFD0:ImageWidth").toInt(), 5);
    EXPECT_EQ(written[2].value("IFD0:PhotometricInterpretation").toString(), "RGB");
    EXPECT_EQ(written[2].value("ExifIFD:ExifImageHeight").toInt(), 3);
    EXPECT_EQ(written[2].value("IFD0:Orientation").toString(), "Horizontal (normal)");
    EXPECT_EQ(written[2].value("XMP-dc:Title").toString(), "Grüße ☀ 3");
}

TEST_F(ImageSaveReal, UsersOwnOriginalFileSurvives)
{
    // The backup was there before the save and must outlive it on both paths. A backup made during
    // the save is treated differently, as OriginalFileMadeDuringTheSaveIsRemoved shows.
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "metadata skipped" : "metadata written");
        const QString out = fresh_folder("backup");
        const QString target = out + "/photo.jpg";
        write_text(target + "_original", "an earlier backup of the user's");
        freeimage_image image = pattern_image(6, 4);
        image.metadata.insert("Artist", "Someone");

        ASSERT_TRUE(image.save(target, "", 95, 1, true, true, skip));

        EXPECT_EQ(vexora_test::read_file(target + "_original"), "an earlier backup of the user's");
        EXPECT_EQ(listing(out), (QStringList{"photo.jpg", "photo.jpg_original"}));
        // The tag is present exactly when the metadata was not skipped, which proves that the two
        // rounds really took different paths.
        EXPECT_EQ(exiftool_json(target).contains("IFD0:Artist"), !skip);
    }
}

// A full disk, played by a file-size limit, met by each pixel writer over a picture the user kept: the save fails at
// the pixels, the old file keeps every byte and nothing is left beside it. The same save without the limit then
// replaces it whole, metadata included.
TEST_F(ImageSaveReal, FullDiskLeavesTheKeptPictureWhole)
{
    struct row {
        const char* writer;
        const char* name;
        std::function<bool(const freeimage_image&, const QString&, ov::save_step*)> save;
    };
    // Builds a save function for one encoder number: 1 is FreeImage's writer and 2 the fast PNG
    // one, while the last row uses 0 for Qt's. The picture is copied first because the table
    // passes it as const.
    const auto freeimage_store = [](int encoder) {
        return [encoder](const freeimage_image& image, const QString& file, ov::save_step* step) {
            freeimage_image copy = image;
            return copy.save(file, "", 90, encoder, true, true, false, step);
        };
    };
    const row rows[] = {
        {"FreeImage JPEG", "kept.jpg", freeimage_store(1)},
        {"FreeImage TIFF", "kept.tif", freeimage_store(1)},
        {"FreeImage PNG", "kept.png", freeimage_store(1)},
        {"fast PNG", "kept.png", freeimage_store(2)},
        {"QImage PNG", "kept.png",
         [](const freeimage_image& image, const QString& file, ov::save_step* step) {
             // The new image is built from the FreeImage part alone, which carries no tag map, so
             // the tags are handed over separately.
             ov::image_unified<ov::image_crossbreed> cross(static_cast<const ov::image_freeimage&>(image));
             cross.metadata = image.metadata;
             return cross.save(file, "", -1, 0, true, true, false, step);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.writer);
        const QString folder = fresh_folder("full");
        const QString target = folder + "/" + r.name;
        write_text(target + "_original", "the user's own backup");
        // Noise of 200 × 150 pixels holds 90,000 colour bytes that hardly compress, which puts
        // each format's file well above the 20,000-byte limit used below.
        freeimage_image kept = noise_image(200, 150, 1);
        kept.metadata.insert("Artist", "Kept");
        ASSERT_TRUE(r.save(kept, target, nullptr));
        const std::string kept_bytes = vexora_test::read_file(target);
        ASSERT_GT(kept_bytes.size(), 20000u) << "the limit would not be met";

        freeimage_image image = noise_image(200, 150, 2);
        image.metadata.insert("Artist", "New");
        // The step starts out as saved, so the check after the failure passes only if the save
        // really reported where it stopped.
        ov::save_step step = ov::save_step::saved;
        {
            // The limit holds for this block alone; the repeat below has to run without it to show
            // that the failed attempt left nothing in the way.
            const vexora_test::scoped_file_size_limit full(20000);
            EXPECT_FALSE(r.save(image, target, &step));
        }
        EXPECT_EQ(step, ov::save_step::pixels);
        // The bytes are compared inside EXPECT_TRUE so that a failure does not print two binary
        // files into the log.
        EXPECT_TRUE(vexora_test::read_file(target) == kept_bytes) << "the kept picture is cut short";
        const QStringList clean{r.name, QString(r.name) + "_original"};
        EXPECT_EQ(listing(folder), clean);

        ASSERT_TRUE(r.save(image, target, &step));
        EXPECT_EQ(step, ov::save_step::saved);
        EXPECT_NE(vexora_test::read_file(target), kept_bytes);
        EXPECT_EQ(exiftool_json(target).value("IFD0:Artist").toString(), "New");
        EXPECT_EQ(vexora_test::read_file(target + "_original"), "the user's own backup");
        EXPECT_EQ(listing(folder), clean);
    }
}

// ExifTool meeting the full disk (it runs under the limit too) fails the save after the pixels were written: the
// picture without its metadata does not take the kept one's place.
TEST_F(ImageSaveReal, MetadataThatDoesNotFitLeavesTheKeptPictureWhole)
{
    const QString folder = fresh_folder("no-room");
    const QString target = folder + "/kept.png";
    freeimage_image kept = noise_image(60, 40, 1);
    kept.metadata.insert("Artist", "Kept");
    ASSERT_TRUE(kept.save(target, "", -1, 1, true, true, false));
    const std::string kept_bytes = vexora_test::read_file(target);

    freeimage_image image = noise_image(60, 40, 2);
    image.metadata.insert("Artist", "New");
    // The description alone is 60,000 characters, far more than the 8,192 bytes of room that the
    // limit leaves beyond the pixels.
    image.metadata.insert("Description", QString(60000, 'd'));
    const QString alone = fresh_folder("alone") + "/kept.png";
    // Saving once with the metadata skipped measures how large the pixels are on their own. The
    // limit is set from that size, so the pixel step fits and the metadata step does not.
    ASSERT_TRUE(image.save(alone, "", -1, 1, true, true, true));
    const qint64 pixels_only = QFileInfo(alone).size();

    ov::save_step step = ov::save_step::saved;
    {
        const vexora_test::scoped_file_size_limit full(uint64_t(pixels_only) + 8192);
        // A process inherits its limits when it starts, so one that was already running would not
        // feel this one.
        vexora_test::stop_bridge(); // ExifTool starts again, under the limit
        message_log log;
        EXPECT_FALSE(image.save(target, "", -1, 1, true, true, false, &step));
        // The failed command names a hidden file beside the target and not the target itself: tags
        // are written into the new file before it takes the old one's place.
        EXPECT_TRUE(log.contains("Failed to execute command on '" + folder + "/.kept.png."))
            << log.lines().join('\n').toStdString();
        // The process started under the limit is stopped as well; if it stayed, the next save
        // would fail in the same way.
        vexora_test::stop_bridge();
    }
    EXPECT_EQ(step, ov::save_step::metadata);
    EXPECT_TRUE(vexora_test::read_file(target) == kept_bytes) << "the kept picture was replaced";
    EXPECT_EQ(listing(folder), QStringList{"kept.png"});

    ASSERT_TRUE(image.save(target, "", -1, 1, true, true, false, &step));
    const QJsonObject written = exiftool_json(target);
    EXPECT_EQ(written.value("IFD0:Artist").toString(), "New");
    EXPECT_EQ(written.value("PNG:Description").toString(), QString(60000, 'd'));
    EXPECT_EQ(listing(folder), QStringList{"kept.png"});
}

// A link standing at the name is written through: the picture it names is replaced, pixels and tags, and the link
// stays; nothing is left in either folder.
TEST_F(ImageSaveReal, LinkAtTheNameIsWrittenThrough)
{
    const QString folder = fresh_folder("link");
    const QString library = fresh_folder("elsewhere");
    const QString elsewhere = library + "/picture.jpg";
    write_text(elsewhere, "the picture the link names");
    // The link and its picture lie in different folders, so a stray file could end up in either;
    // both listings are checked at the end.
    ASSERT_TRUE(QFile::link(elsewhere, folder + "/photo.jpg"));
    freeimage_image image = pattern_image(6, 4);
    image.metadata.insert("Artist", "Someone");

    ASSERT_TRUE(image.save(folder + "/photo.jpg", "", 95, 1, true, true, false));

    EXPECT_EQ(QFileInfo(folder + "/photo.jpg").symLinkTarget(), elsewhere);
    EXPECT_EQ(exiftool_json(elsewhere).value("IFD0:Artist").toString(), "Someone");
    // The first three bytes of a JPEG replace the text that stood there, so the pixels, too, went
    // through the link.
    EXPECT_EQ(vexora_test::read_file(elsewhere.toStdString()).substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(listing(folder), QStringList{"photo.jpg"});
    EXPECT_EQ(listing(library), QStringList{"picture.jpg"});
}

TEST(ImageSave, OriginalFileMadeDuringTheSaveIsRemoved)
{
    const QString folder = fresh_folder("made");
    const QString target = folder + "/photo.png";
    // The metadata is skipped here, so no ExifTool is needed. The callback stands in for the pixel
    // writer and leaves a backup beside the path it is given; the save has to remove that one, as
    // it did not exist before.
    const bool saved = ov::save_with_metadata(target, {}, 4, 4, true, true, true, [&](const QString& path) {
        write_text(path, "pixels");
        write_text(path + "_original", "a backup this save made");
        return true;
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(vexora_test::read_file(target), "pixels");
    EXPECT_EQ(listing(folder), QStringList{"photo.png"});
}

TEST_F(ImageSaveReal, CraftedSourceMakesNoLinkRenameOrStrayFile)
{
    const QString trap = fresh_folder("trap");
    const QString crafted = exif_fixtures() + "/crafted.jpg";
    freeimage_image image = load_tagged(crafted);
    // The fixture has to supply these two tags by itself; without them the test would cover only
    // the entries added by hand.
    ASSERT_TRUE(image.metadata.contains("HardLink"));
    ASSERT_TRUE(image.metadata.contains("TestName"));
    // What else a file could put in the map, plainly and in the spellings ExifTool also accepts.
    const exif_tag_map payload{{"HardLink", trap + "/hard.jpg"},  {"SymLink", trap + "/sym.jpg"},
                               {"TestName", trap + "/test.jpg"},  {"FileName", "renamed.jpg"},
                               {"Directory", trap},               {"System:SymLink", trap + "/sym2.jpg"},
                               {"hardlink", trap + "/hard2.jpg"}, {"FilePermissions", "0777"},
                               {"Geotag", "/etc/passwd"}};
    // Inserting replaces a value of the same name, so HardLink and TestName now point into the
    // trap folder like the rest, and one listing shows whether any of them was acted on.
    for (auto entry = payload.cbegin(); entry != payload.cend(); ++entry)
        image.metadata.insert(entry.key(), entry.value());

    const QString out = fresh_folder("crafted-out");
    const QString target = out + "/saved.jpg";
    ASSERT_TRUE(image.save(target, "", 95, 1, true, true, false));

    EXPECT_EQ(listing(out), QStringList{"saved.jpg"}) << "no rename, move or stray file";
    EXPECT_TRUE(listing(trap).isEmpty()) << "no link or test file";
    EXPECT_TRUE(listing(exif_fixtures() + "/trap").isEmpty());
    struct stat info {};
    // lstat looks at the name itself where stat would follow a link, so a symbolic link in place
    // of the file would be noticed. A link count of 1 then rules out a second hard link.
    ASSERT_EQ(lstat(target.toUtf8().constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    // The new file gets the permissions of an ordinarily created one: a mask of 022 gives 0644.
    // The 0777 from the tag map must not show up here.
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~current_umask());
    const QJsonObject written = exiftool_json(target);
    EXPECT_EQ(written.value("XMP-dc:Title").toString(), "Crafted") << "the harmless tags still travel";
    // Geotag names a track file from which ExifTool would derive positions, so a GPS tag in the
    // copy would mean that the entry had been passed on.
    EXPECT_FALSE(written.contains("GPS:GPSLatitude"));
}

// A source whose XMP holds a property "All" (and an empty "Exif" beside it): the copy gets neither that value in
// all its tags nor a failed write, and the bridge goes on serving later requests.
TEST_F(ImageSaveReal, PropertyNamedAllDoesNotFillTheSavedCopy)
{
    freeimage_image image = load_tagged(exif_fixtures() + "/every.jpg");
    // ExifTool takes the name All to mean all tags at once, so passing this entry on as an
    // assignment would put its value into many of them.
    ASSERT_EQ(image.metadata.value("All"), "Hacked");
    ASSERT_TRUE(image.metadata.contains("Exif"));
    const QString target = fresh_folder("every") + "/saved.jpg";
    message_log log;
    ASSERT_TRUE(image.save(target, "", 95, 1, true, true, false));

    EXPECT_FALSE(log.contains("could not be written")) << log.lines().join('\n').toStdString();
    // The value stays only where it came from: the property itself, in the XMP packet the writer carries over.
    const QJsonObject written = exiftool_json(target);
    // Goes through all tags of the saved file instead of a chosen few, because there is no telling
    // which ones such an assignment would reach.
    for (auto tag = written.begin(); tag != written.end(); ++tag) {
        if (tag.key() != "XMP-evil:All") {
            EXPECT_NE(tag.value().toString(), "Hacked") << tag.key().toStdString();
        }
    }
    EXPECT_EQ(written.value("XMP-dc:Title").toString(), "Everything");
    EXPECT_EQ(written.value("ExifIFD:ExifImageWidth").toInt(), 16);
    // Reading the saved file sends a new request through the same bridge, so this fails if the
    // earlier write left it stuck or out of step with its replies.
    EXPECT_EQ(load_tagged(target).metadata.value("Title"), "Everything") << "later requests are served";
}

// The two types of the save dialog that ExifTool writes no tags into: their pictures are saved without the tags,
// over a picture the user kept too.
TEST_F(ImageSaveReal, BmpKeepsItsPixelsWhenExiftoolCannotWriteIt)
{
    struct row {
        const char* name;
        const char* refusal;
    };
    // Beside each name stands ExifTool's own refusal, which has to reach the log so that the
    // reason for the missing tags can be found there.
    const row rows[] = {
        {"picture.bmp", "Writing of BMP files is not yet supported"},
        {"picture.tga", "Writing of this type of file is not supported"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString out = fresh_folder("bmp");
        const QString target = out + "/" + r.name;
        write_text(target, "a picture the user kept");
        freeimage_image image = pattern_image(7, 5);
        image.metadata.insert("Artist", "Someone");
        message_log log;

        EXPECT_TRUE(image.save(target, "", -1, 1, true, true, false)) << "a type without metadata is saved without it\n"
                                                                      << log.lines().join('\n').toStdString();

        EXPECT_TRUE(log.contains("Failed to execute command on '" + out + "/." + r.name + "."));
        EXPECT_TRUE(
            log.contains("The metadata of '" + target + "' could not be written; the picture was saved without it"));
        EXPECT_TRUE(log.contains(r.refusal)) << log.lines().join('\n').toStdString();
        ov::image_freeimage reread;
        reread.load(target, {});
        // Reading back may give another pixel size, and get asserts 4 bytes per pixel, so the
        // picture is converted before its pixels are compared.
        reread.convert_to_32_bits();
        ASSERT_EQ(reread.width(), 7);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(rgb_of(reread.get(x, y)), rgb_of(image.get(x, y))) << x << "," << y;
        EXPECT_EQ(listing(out), QStringList{r.name});
    }
}

TEST(ImageSave, TagSetFollowsTheCopyAndOrientationChoices)
{
    struct row {
        bool copy;
        bool reset;
        QStringList lines;
    };
    // The size lines appear in all four cases, since they describe the new pixels. Resetting
    // writes the orientation as the number 1 and replaces the copied text; without a reset it
    // travels only as part of the copied tags, so the last row has none. The lines come in the
    // alphabetical order of the tag names.
    const row rows[] = {
        {true, true, {"-Artist=Someone", "-ExifImageHeight=3", "-ExifImageWidth=5", "-Orientation#=1"}},
        {false, true, {"-ExifImageHeight=3", "-ExifImageWidth=5", "-Orientation#=1"}},
        {true, false, {"-Artist=Someone", "-ExifImageHeight=3", "-ExifImageWidth=5", "-Orientation=Rotate 90 CW"}},
        {false, false, {"-ExifImageHeight=3", "-ExifImageWidth=5"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "copy " << r.copy << ", reset " << r.reset);
        fake_exiftool fake;
        freeimage_image image = pattern_image(5, 3);
        // Tags of the loaded file: a different size, and tags the filter keeps out.
        image.metadata = {{"Orientation", "Rotate 90 CW"}, {"Artist", "Someone"},    {"ExifImageWidth", "4000"},
                          {"ExifImageHeight", "3000"},     {"FileName", "a.jpg"},   {"ExifToolVersion", "12.57"},
                          {"BitsPerSample", "8"},          {"HardLink", "/tmp/x"},
                          {"ImageWidth", "4000"},          {"PhotometricInterpretation", "RGB Palette"}};
        const exif_tag_map before = image.metadata;
        const QString target = fake.path() + "/out.png";
        ASSERT_TRUE(image.save(target, "", -1, 1, r.copy, r.reset, false));
        // Comparing with a list of one list also proves that the save sent a single write command.
        EXPECT_EQ(written_tag_lines(fake), QList<QStringList>{r.lines});
        // Into the new file beside the target, which takes the target's place afterwards.
        const QRegularExpression written_file("\n" + QRegularExpression::escape(fake.path() + "/.out.png.") +
                                              "[A-Za-z0-9]{6}\\.png\n-overwrite_original_in_place\n");
        EXPECT_TRUE(QString::fromUtf8(fake.commands()).contains(written_file));
        EXPECT_EQ(image.metadata, before);
    }

    fake_exiftool fake;
    freeimage_image image = pattern_image(5, 3);
    ASSERT_TRUE(image.save(fake.path() + "/skipped.png", "", -1, 1, true, true, true));
    EXPECT_TRUE(fake.commands().isEmpty()) << "skipping the metadata makes no ExifTool call";
}

// The PNG header's bit depth and colour type (0 grey, 2 RGB, 3 palette, 6 RGBA).
std::pair<int, int> png_depth_and_type(const QString& path)
{
    // A PNG starts with an 8-byte signature, a 4-byte length, the 4-byte chunk name and two 4-byte
    // sizes, which puts the bit depth at byte 24 and the colour type at byte 25. A shorter file
    // gives (0, 0), which matches no valid header.
    const std::string bytes = vexora_test::read_file(path);
    if (bytes.size() < 26)
        return {0, 0};
    return {uint8_t(bytes[24]), uint8_t(bytes[25])};
}

TEST(ImageSave, EveryKindWritesItsPixelsAndItsOwnSize)
{
    fake_exiftool fake;
    const QString out = fresh_folder("kinds");

    ov::image_unified<ov::image_simple<1>> grey(5, 3, false);
    // The 15 values run from 0 to 238 in steps of 17, so each pixel has a grey of its own and a
    // swapped row or column would show.
    for (int i = 0; i < 15; ++i)
        grey.data[i] = uint8_t(i * 17);
    ASSERT_TRUE(grey.save(out + "/grey.png", "", -1, 0, false, true, false));
    // Qt's writer stores an indexed image whose palette is all greys as an 8-bit grey PNG.
    EXPECT_EQ(png_depth_and_type(out + "/grey.png"), std::make_pair(8, 0));
    const QImage grey_read(out + "/grey.png");
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(grey_read.pixel(i % 5, i / 5), qRgb(i * 17, i * 17, i * 17)) << i;

    ov::image_unified<ov::image_simple<3>> rgb(5, 3, false);
    for (int i = 0; i < 45; ++i)
        rgb.data[i] = uint8_t(i * 5);
    // The format argument names the writer, whatever the suffix says.
    ASSERT_TRUE(rgb.save(out + "/rgb.data", "png", -1, 0, false, true, false));
    EXPECT_EQ(png_depth_and_type(out + "/rgb.data"), std::make_pair(8, 2));
    const QImage rgb_read(out + "/rgb.data", "png");
    // Pixel (1, 0) starts at byte 3, and 3, 4 and 5 times 5 are 15, 20 and 25, which fixes the
    // order as red, green, blue. The last pixel starts at byte 42 and gives 210, 215 and 220.
    EXPECT_EQ(rgb_read.pixel(1, 0), qRgb(15, 20, 25));
    EXPECT_EQ(rgb_read.pixel(4, 2), qRgb(210, 215, 220));

    ov::image_unified<ov::image_simple<4>> argb(5, 3, false);
    // Each pixel is written as one 32-bit word with half-transparent alpha and its index as red.
    // Pixel (3, 2) has index 13, or 0x0D, which gives the 0x800D2040 expected below.
    for (int i = 0; i < 15; ++i)
        reinterpret_cast<uint32_t*>(argb.data)[i] = 0x80000000u | uint32_t(i) << 16 | 0x2040u;
    ASSERT_TRUE(argb.save(out + "/argb.png", "", -1, 0, false, true, false));
    EXPECT_EQ(png_depth_and_type(out + "/argb.png"), std::make_pair(8, 6));
    EXPECT_EQ(QImage(out + "/argb.png").pixel(3, 2), 0x800D2040u);

    ov::image_unified<ov::image_crossbreed> cross(5, 3, true);
    cross.setPixel(2, 1, 0xFF123456u);
    ASSERT_TRUE(cross.save(out + "/cross.png", "", -1, 0, false, true, false));
    EXPECT_EQ(QImage(out + "/cross.png").pixel(2, 1), 0xFF123456u);

    freeimage_image free = pattern_image(5, 3);
    // With the FreeImage encoder the format argument has no effect: an unknown name does not stop
    // the save, and the file is read back under its own suffix.
    ASSERT_TRUE(free.save(out + "/free.tif", "ignored", -1, 1, false, true, false));
    ov::image_freeimage free_read;
    free_read.load(out + "/free.tif", {});
    EXPECT_TRUE(same_pixels(free, free_read)) << "the fake leaves the file as the pixel write made it";

    const QList<QStringList> commands = written_tag_lines(fake);
    // Five saves have to give five commands. The loop below then finds the same lines in each, so
    // the size and the orientation are written whichever store the pixels came from.
    ASSERT_EQ(commands.size(), 5);
    for (const QStringList& lines : commands)
        EXPECT_EQ(lines, (QStringList{"-ExifImageHeight=3", "-ExifImageWidth=5", "-Orientation#=1"}));
}

TEST(ImageSave, FailedPixelWriteWritesNoMetadata)
{
    fake_exiftool fake;
    const QString out = fresh_folder("fail");
    struct row {
        const char* name;
        freeimage_image image;
        QString target;
    };
    // The three rows fail for different reasons: there is nowhere to write, no writer for the
    // suffix, or nothing to write.
    const row rows[] = {
        {"missing folder", pattern_image(4, 4), out + "/missing/x.jpg"},
        {"unknown format", pattern_image(4, 4), out + "/x.unknownformat"},
        {"no pixels", freeimage_image(), out + "/empty.png"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The first row's folder does not exist, so no backup can be placed there; the matching
        // check after the save is skipped for the same reason.
        if (QFileInfo(r.target).dir().exists())
            write_text(r.target + "_original", "kept");
        freeimage_image image = r.image;
        image.metadata.insert("Artist", "Someone");
        EXPECT_FALSE(image.save(r.target, "", 90, 1, true, true, false));
        if (QFileInfo(r.target).dir().exists()) {
            EXPECT_EQ(vexora_test::read_file(r.target + "_original"), "kept");
        }
    }
    // The fake served all three rows, so one check at the end covers them together. Tags must
    // never be sent for a file whose pixels were not written.
    EXPECT_TRUE(written_tag_lines(fake).isEmpty());
}

// What stands at the name cannot be replaced (a folder holding files): the written picture is removed again and the
// save fails at its last step, the folder untouched.
TEST(ImageSave, WhatCannotBeReplacedFailsTheLastStep)
{
    fake_exiftool fake;
    const QString folder = fresh_folder("replace");
    const QString target = folder + "/out.png";
    // A folder that holds a file cannot be replaced by renaming a file onto it, so pixels and
    // metadata both succeed and just the final move is left to fail.
    ASSERT_TRUE(QDir(folder).mkdir("out.png"));
    write_text(target + "/inside", "kept");
    freeimage_image image = pattern_image(6, 5);
    message_log log;

    ov::save_step step = ov::save_step::saved;
    EXPECT_FALSE(image.save(target, "", -1, 1, true, true, false, &step));

    // The step tells the caller that the picture could be written but not put in place, unlike the
    // pixels and metadata steps reported in the tests above.
    EXPECT_EQ(step, ov::save_step::replacing);
    EXPECT_TRUE(log.contains("'" + target + "' could not be replaced")) << log.lines().join('\n').toStdString();
    EXPECT_EQ(vexora_test::read_file(target + "/inside"), "kept");
    EXPECT_EQ(listing(folder), QStringList{"out.png"});
}

// A metadata write that fails (or may have failed part way) fails the save: the file already at the name keeps
// its bytes and nothing is left beside it. A reply that does not say the file went unchanged counts as written, and
// one saying only that ExifTool writes no file of that type leaves a picture without metadata.
TEST(ImageSave, BridgeFailuresLeaveTheOldFileAndFailTheSave)
{
    // The middle outcome also counts as a successful save, but with a message in the log that the
    // tags are missing.
    enum class expected { saved, saved_without_metadata, not_saved };
    struct row {
        const char* name;
        const char* plan;
        bool with_program;
        expected outcome;
        const char* target = "out.png";
    };
    // Each plan is JSON that tells the fake how to answer. Two rows give the same reply, "1 files
    // weren't updated due to errors", and differ only in the target: for out.png the save fails,
    // while for out.bmp, a type ExifTool cannot tag, the picture is kept without its metadata.
    const row rows[] = {
        {"no reply in time", R"({"replies":[{"silent":true}]})", true, expected::not_saved},
        {"garbage reply", R"({"replies":[{"chunks":["\u0000\u00ff\u00fe garbage\n-=\n=x\n{ready}\n"]}]})", true,
         expected::saved},
        {"not updated", R"({"replies":[{"chunks":["1 files weren't updated due to errors\n{ready}\n"]}]})", true,
         expected::not_saved},
        {"failed part way",
         R"({"replies":[{"chunks":["Error: Error writing output file - x.png\n    0 image files updated\n    )"
         R"(1 files weren't updated due to errors\n{ready}\n"]}]})",
         true, expected::not_saved},
        {"not updated, a type ExifTool writes no tags into",
         R"({"replies":[{"chunks":["1 files weren't updated due to errors\n{ready}\n"]}]})", true,
         expected::saved_without_metadata, "out.bmp"},
        {"process ends", R"({"replies":[{"chunks":["half a rep"],"then":"exit"}]})", true, expected::not_saved},
        {"no ExifTool", "{}", false, expected::not_saved},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake_exiftool fake(r.plan, r.with_program);
        // The short time-out lets the silent row fail after 400 ms instead of the usual wait.
        ov::exiftool::set_request_timeout_ms(400);
        freeimage_image image = pattern_image(6, 5);
        image.metadata.insert("Artist", "Someone");
        const exif_tag_map before = image.metadata;
        const QString folder = fresh_folder("bridge");
        const QString target = folder + "/" + r.target;
        // The kept picture is plain text, so its survival can be checked exactly and it cannot be
        // mistaken for a newly written image.
        write_text(target, "the picture the user kept");
        message_log log;

        ov::save_step step = ov::save_step::saved;
        const bool saved = image.save(target, "", -1, 1, true, true, false, &step);

        // Both successful outcomes report the step as saved; just the log message below tells them
        // apart.
        const bool written = r.outcome != expected::not_saved;
        EXPECT_EQ(saved, written);
        EXPECT_EQ(step, written ? ov::save_step::saved : ov::save_step::metadata);
        const QString said = "The metadata of '" + target + "' could not be written; the picture was ";
        // Each message is checked in both directions, so a row fails if its message is missing and
        // also if it appears where it does not belong.
        EXPECT_EQ(log.contains(said + "not saved"), !written) << log.lines().join('\n').toStdString();
        EXPECT_EQ(log.contains(said + "saved without it"), r.outcome == expected::saved_without_metadata);
        if (written) {
            ov::image_freeimage reread;
            reread.load(target, {});
            EXPECT_TRUE(same_pixels(image, reread));
        } else {
            EXPECT_EQ(vexora_test::read_file(target), "the picture the user kept");
        }
        EXPECT_EQ(image.metadata, before);
        // The listing holds the target alone for all outcomes, so the temporary file is gone
        // whether it was moved into place or thrown away.
        EXPECT_EQ(listing(folder), QStringList{r.target});
    }
}

} // namespace
