// The bridge against the real exiftool: reading JPEG, PNG and TIFF files whose tags exiftool itself set,
// writing tags into another file, and the attacks a crafted file or file name could try.
#include "ov/exiftool.h"

#include "ov_toolkit/ov/exiftool_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <sys/stat.h>

using vexora_test::message_log;

namespace {

// Gives "bild ä 6.jpg" for ("jpg", 6) and "orient6.tif" for ("tif", 6). The space and the
// non-ASCII letter make the JPEG reads test file names in UTF-8 as well. The names must match
// those the fixture script writes.
QString fixture_name(const QString& extension, int orientation)
{
    return extension == "jpg" ? QString("bild ä %1.jpg").arg(orientation)
                              : QString("orient%1.%2").arg(orientation).arg(extension);
}

using vexora_test::copy_into_fresh_folder;
using vexora_test::exiftool_json;
using vexora_test::listing;

// The folder is made on the first call and shared by the whole process, so whatever a test leaves
// in it is seen by the tests after it.
const QString& fixtures()
{
    return vexora_test::exif_fixtures();
}

// The bridge is stopped once after the last test and not between tests, so the tests share one
// running exiftool and request ids keep counting from one test to the next.
class ExiftoolReal : public ::testing::Test {
protected:
    static void TearDownTestSuite() { vexora_test::stop_bridge(); }
};

TEST_F(ExiftoolReal, ReadsOrientationProfileIptcAndXmpOfJpegPngAndTiff)
{
    for (const QString extension : {"jpg", "png", "tif"}) {
        for (int o = 1; o <= 8; ++o) {
            const QString file = fixtures() + "/" + fixture_name(extension, o);
            SCOPED_TRACE(file.toStdString());
            const exif_tag_map tags = ov::exiftool::read_tags(file, false, false);
            // The texts start at index 0 and the tag values at 1: orientation 6 is entry 5,
            // "Rotate 90 CW".
            EXPECT_EQ(tags.value("Orientation"), vexora_test::orientation_texts[o - 1]);
            EXPECT_EQ(tags.value("ProfileDescription"), "Vexora Test sRGB");
            EXPECT_EQ(tags.value("ObjectName"), QString("Object %1").arg(o));
            EXPECT_EQ(tags.value("Title"), QString("Grüße ☀ %1").arg(o));
            EXPECT_EQ(tags.value("Creator"), "Vexora Test");
            EXPECT_EQ(tags.value("FileName"), fixture_name(extension, o));
        }
    }
    // With the second argument set, keys carry their group, as in "IFD0:Orientation" instead of
    // "Orientation".
    const exif_tag_map grouped = ov::exiftool::read_tags(fixtures() + "/orient6.tif", true, false);
    EXPECT_EQ(grouped.value("IFD0:Orientation"), "Rotate 90 CW");
    EXPECT_EQ(grouped.value("XMP-dc:Title"), "Grüße ☀ 6");
    EXPECT_EQ(grouped.value("IPTC:ObjectName"), "Object 6");
}

TEST_F(ExiftoolReal, WritesCopiedTagsIntoAnotherFileInPlace)
{
    for (const QString extension : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(extension.toStdString());
        const exif_tag_map tags = ov::exiftool::filter_tags_for_writing(
            ov::exiftool::read_tags(fixtures() + "/" + fixture_name(extension, 6), false, false), false);
        // Fatal, because the checks on the written file mean nothing unless the source's
        // orientation came through the read and the filter.
        ASSERT_EQ(tags.value("Orientation"), "Rotate 90 CW");

        const QString target = copy_into_fresh_folder(fixtures() + "/plain." + extension, "out." + extension);
        // A backup of the user's own: the write must neither make one nor touch this one.
        QFile backup(target + "_original");
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write("mine");
        backup.close();
        // Taken once the backup exists, so it holds the target and its "_original". Any temporary
        // file left behind or further backup changes the listing.
        const QStringList before = listing(QFileInfo(target).path());

        EXPECT_TRUE(ov::exiftool::write_tags(target, tags));

        // The result is read by a separate run of exiftool, so a mistake in the bridge's own
        // reading cannot hide one in its writing.
        const QJsonObject written = exiftool_json(target);
        EXPECT_EQ(written.value("IFD0:Orientation").toString(), "Rotate 90 CW");
        EXPECT_EQ(written.value("XMP-dc:Title").toString(), "Grüße ☀ 6");
        EXPECT_EQ(written.value("XMP-dc:Creator").toString(), "Vexora Test");
        EXPECT_EQ(written.value("IPTC:ObjectName").toString(), "Object 6");
        EXPECT_EQ(listing(QFileInfo(target).path()), before);
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), "mine");
    }
}

TEST_F(ExiftoolReal, CraftedFileCannotLinkMoveOrReadFilesThroughTheSavedCopy)
{
    // The crafted tags point into this folder. It has to stay empty after the filtered write and
    // gains a link after the unfiltered one.
    const QString trap = fixtures() + "/trap";
    const exif_tag_map read = ov::exiftool::read_tags(fixtures() + "/crafted.jpg", false, false);
    // The payload is there to be copied ...
    for (const char* key : {"HardLink", "Symlink", "TestName", "Geotag", "Geotime", "FileUserID", "ZoneIdentifier"})
        EXPECT_TRUE(read.contains(key)) << key;

    const exif_tag_map tags = ov::exiftool::filter_tags_for_writing(read, false);
    const exif_tag_map kept = ov::exiftool::filter_tags_for_writing(read, true);
    // Asking to keep the file name makes no difference for this map.
    EXPECT_EQ(tags, kept);
    // Looks at values and not keys, so a path into the trap is noticed under whatever tag name it
    // might have slipped through.
    for (auto entry = tags.cbegin(); entry != tags.cend(); ++entry)
        EXPECT_FALSE(entry.value().contains(trap) || entry.value() == "/etc/passwd") << entry.key().toStdString();

    const QString target = copy_into_fresh_folder(fixtures() + "/plain.jpg", "saved.jpg");
    const QStringList before = listing(QFileInfo(target).path());
    EXPECT_TRUE(ov::exiftool::write_tags(target, tags));

    EXPECT_EQ(exiftool_json(target).value("XMP-dc:Title").toString(), "Crafted");
    EXPECT_EQ(listing(QFileInfo(target).path()), before) << "no rename, move or stray file";
    EXPECT_TRUE(listing(trap).isEmpty()) << "no link or test file";
    struct stat info {};
    // lstat() does not follow links, so a symbolic link put in the target's place would show up as
    // a link and fail the regular-file check.
    ASSERT_EQ(lstat(target.toUtf8().constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // A hard link made anywhere would raise this count to 2, even in a folder the listings do not
    // cover.
    EXPECT_EQ(info.st_nlink, 1u);
    // The copy was made with mode 0644. The mask keeps the set-id and sticky bits in the
    // comparison.
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    // ... and it is live: without the pseudo-tag rule (the name table and the file name alone removed), the
    // same map makes exiftool link files where the source file says.
    exif_tag_map unguarded = read;
    // These three would rename, move or change the mode of the victim itself; with them gone, the
    // links are what is left to see.
    for (const char* name : {"FileName", "Directory", "FilePermissions"})
        unguarded.remove(name);
    const QString victim = copy_into_fresh_folder(fixtures() + "/plain.jpg", "unfiltered.jpg");
    // The return value does not matter here, only whether the link appears.
    ov::exiftool::write_tags(victim, unguarded);
    EXPECT_TRUE(QFileInfo::exists(trap + "/hardlink.jpg"));
    // Empties the trap again, since the folder lives as long as the process and a repeated run of
    // this test expects it empty.
    for (const QString& name : listing(trap))
        QFile::remove(trap + "/" + name);
}

TEST_F(ExiftoolReal, TagValueHoldingTheNextMarkerDoesNotCutTheReply)
{
    // Serves only to learn the current request id. Ids rise by one per request, so the next read
    // uses probe->id + 1, provided no other request comes between.
    ov::exif_response* probe = ov::exiftool::start_task("-ver\n");
    ASSERT_TRUE(probe->wait(30000));
    const QString marker = QString("{ready%1}").arg(probe->id + 1);
    const QString forged = copy_into_fresh_folder(fixtures() + "/orient3.png", "forged.png");
    // Runs outside the bridge and so uses up no request id. If the probe had id 7, the Artist
    // value becomes "{ready8}", the very marker that ends the next reply.
    ASSERT_EQ(vexora_test::run_program({"exiftool", "-q", "-overwrite_original", "-Artist=" + marker.toStdString(),
                                        forged.toStdString()}),
              0);

    const exif_tag_map tags = ov::exiftool::read_tags(forged, false, false);
    EXPECT_EQ(tags.value("Artist"), marker);
    EXPECT_EQ(tags.value("Title"), "Grüße ☀ 3") << "tags after the forged value are part of the reply";
    EXPECT_EQ(tags.value("FileName"), "forged.png");

    // A reply cut too early would leave its remaining lines to be taken for this file's tags.
    const exif_tag_map next = ov::exiftool::read_tags(fixtures() + "/orient8.tif", false, false);
    EXPECT_EQ(next.value("FileName"), "orient8.tif");
    EXPECT_EQ(next.value("Orientation"), "Rotate 270 CW");
    EXPECT_FALSE(next.contains("Artist"));
}

TEST_F(ExiftoolReal, FileNamesAreAbsoluteAndNeverCarryOptions)
{
    const QString folder = fixtures();
    const QString pwned = folder + "/pwned";
    // The bridge sends exiftool one argument per line, so this name would turn into four
    // arguments, among them an -if condition that exiftool evaluates as Perl.
    const QString injected = folder + "/bild ä 1.jpg\n-if\n$Sys=system(q{touch " + pwned + "}) or 1\n" + folder +
                             "/bild ä 1.jpg";
    message_log log;
    EXPECT_TRUE(ov::exiftool::read_tags(injected, false, false).isEmpty());
    EXPECT_FALSE(ov::exiftool::write_tags(injected, {{"Artist", "x"}}));
    EXPECT_TRUE(ov::exiftool::read_tags("", false, false).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pwned));
    // Two refusals for the name with line feeds, one read and one write, and a third for the empty
    // name.
    EXPECT_EQ(log.count("Refused file name"), 3);
    EXPECT_TRUE(log.contains("1.jpg\\x0a-if\\x0a")) << "the log shows the name without its line feeds";

    // A relative name, even one that reads like an option, is a file in the working folder.
    const QString old_cwd = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back before the checks.
    QDir::setCurrent(folder);
    // "-G" is also an exiftool option. The Directory value checked below shows that the name was
    // resolved against the working folder.
    QFile::copy("orient5.png", "-G");
    const exif_tag_map tags = ov::exiftool::read_tags("-G", false, false);
    QDir::setCurrent(old_cwd);
    EXPECT_EQ(tags.value("Orientation"), "Mirror horizontal and rotate 270 CW");
    EXPECT_EQ(tags.value("Directory"), folder);
}

TEST_F(ExiftoolReal, WriteLeavesOutEntriesThatWouldAddOptions)
{
    const QString target = copy_into_fresh_folder(fixtures() + "/plain.jpg", "entries.jpg");
    const QString pwned = QFileInfo(target).path() + "/pwned";
    message_log log;
    // A bad entry is left out on its own: the other three are written and the call still succeeds.
    // With "=" and its value appended, "ImageDescription<" would become
    // "-ImageDescription<=/etc/hostname", which tells exiftool to load the value from that file.
    const exif_tag_map tags{{"Artist", "x\n-if\n$Sys=system(q{touch " + pwned + "}) or 1"},
                            {"ImageDescription<", "/etc/hostname"},
                            {"Copyright", "ok © 2024"},
                            {"XMP-dc:Title", "fine"},
                            {"Orientation#", "3"}};
    EXPECT_TRUE(ov::exiftool::write_tags(target, tags));

    const QJsonObject written = exiftool_json(target);
    EXPECT_EQ(written.value("IFD0:Copyright").toString(), "ok © 2024");
    EXPECT_EQ(written.value("XMP-dc:Title").toString(), "fine");
    // The "#" makes exiftool take the 3 as the stored number, which it shows as "Rotate 180".
    EXPECT_EQ(written.value("IFD0:Orientation").toString(), "Rotate 180");
    EXPECT_FALSE(written.contains("IFD0:Artist"));
    EXPECT_FALSE(written.contains("IFD0:ImageDescription"));
    EXPECT_FALSE(QFileInfo::exists(pwned));
    EXPECT_TRUE(log.contains("Left out tag 'Artist': its value holds a control character."));
    EXPECT_TRUE(log.contains("Left out tag 'ImageDescription<': not a plain tag name."));
}

TEST_F(ExiftoolReal, WriteReportsAFileExiftoolCannotUpdate)
{
    const QString folder = QString::fromStdString(vexora_test::make_temp_dir("text"));
    QFile text(folder + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello\n");
    // Closing flushes the text, so exiftool meets a real file of a type it cannot write and not an
    // empty one.
    text.close();
    message_log log;
    EXPECT_FALSE(ov::exiftool::write_tags(text.fileName(), {{"Artist", "x"}}));
    EXPECT_TRUE(log.contains("Failed to execute command on '" + text.fileName() + "'"));
}

} // namespace
