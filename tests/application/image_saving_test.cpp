// Saving the processed image: the pixels are the final render, the file keeps the loaded image's profile and
// tags, and exiftool and ImageMagick read what we write.
#include "image_saving.h"

#include "ov_toolkit/ov/exiftool_test_support.h"
#include "support/image_fixtures.h"

#include "ov/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

using vexora_test::exif_fixtures;
using vexora_test::exiftool_json;

namespace {

using freeimage_image = ov::image_unified<ov::image_freeimage>;

freeimage_image load_tagged(const QString& file)
{
    freeimage_image image;
    image.metadata = ov::exiftool::read_tags(file, false, false);
    image.load(file, image.metadata);
    EXPECT_TRUE(image.is_valid()) << file.toStdString();
    return image;
}

// A look that moves every channel differently, so that a render that skipped the look, or swapped channels,
// cannot pass for it.
ov::lut3d strong_look()
{
    ov::lut3d lut;
    lut.set_identity();
    for (ov::pixel_argb16& p : lut.lattice)
        p = {uint16_t(65535 - p.b), uint16_t(p.g / 2), uint16_t(std::min(65535, p.r + 9000)), 65535};
    return lut;
}

// What the live view's kernel makes of the loaded image for final output.
ov::image_unified<ov::image_crossbreed> final_render(const freeimage_image& loaded, const ov::lut3d& lut)
{
    ov::image_unified<ov::image_crossbreed> target(loaded.pixel_width(), loaded.pixel_height(), false);
    render_job job;
    job.lut = lut.lattice.data();
    job.source = loaded.readable_rows();
    job.window = {0, 0, loaded.pixel_width() - 1, loaded.pixel_height() - 1, 0, 0, 1};
    job.final = true;
    EXPECT_TRUE(render_image(target, job));
    return target;
}

// The program's save command on `loaded` as the user gives it: its dialog answered with `target` as a PNG, its boxes
// answered and kept as "title|text".
struct save_command {
    save_command(const freeimage_image& loaded, const QString& folder) : loaded(loaded), dir_save(folder)
    {
        ov::message_box::responder = [this](ov::message_box& box) {
            boxes.push_back(box.windowTitle() + "|" + box.text());
            return int(QMessageBox::Ok);
        };
    }
    ~save_command() { ov::message_box::responder = nullptr; }
    save_command(const save_command&) = delete;
    save_command& operator=(const save_command&) = delete;

    void operator()(const ov::lut3d& look)
    {
        const save_file_question ask = [this](QWidget*, const QString&, const QString&, const QString&,
                                              QString* chosen) {
            *chosen = "PNG(*.png)";
            return target;
        };
        run_save_image(
            nullptr, "/p/kept.png", loaded, dir_save, [&]() -> const ov::lut3d& { return look; }, rendered, settings,
            ask);
    }

    QString target;
    std::vector<QString> boxes;

private:
    const freeimage_image& loaded;
    QString dir_save;
    render_window rendered;
    const QSettings settings;
};

class image_saving : public ::testing::Test {
protected:
    static void TearDownTestSuite() { vexora_test::stop_bridge(); }
    QString out = QString::fromStdString(vexora_test::make_temp_dir("saving"));
};

} // namespace

TEST_F(image_saving, jpeg_quality_follows_the_setting_for_jpeg_names_only)
{
    QSettings settings(out + "/settings.ini", QSettings::IniFormat);
    struct quality_case {
        const char* file;
        int expected;
    } cases[] = {{"a.jpg", 95}, {"a.JPEG", 95}, {"a.png", -1}, {"a.tif", -1}, {"a.jpg.png", -1}, {"jpg", -1}};
    for (const quality_case& c : cases)
        EXPECT_EQ(save_quality(c.file, settings), c.expected) << c.file;
    settings.setValue("settings_jpeg_quality", "42");
    EXPECT_EQ(save_quality("photo.final.JPEG", settings), 42);
    EXPECT_EQ(save_quality("photo.png", settings), -1);
}

TEST_F(image_saving, file_holds_the_final_render_with_the_loaded_images_profile_and_tags)
{
    // Orientation 6 in the loaded file: the saved copy is upright and says so.
    const freeimage_image loaded = load_tagged(exif_fixtures() + "/orient6.tif");
    const ov::lut3d lut = strong_look();
    const auto expected = final_render(loaded, lut);

    QStringList files;
    for (const char* name : {"/out.png", "/out.tif", "/out.jpg"}) {
        const QString file = out + name;
        render_window window{5, 5, 1, 1, 3, 3, 2};
        ov::timer stopwatch("save_image", false);
        int between = 0;
        EXPECT_EQ(save_processed_image(loaded, lut, file, save_quality(file, QSettings()), window, stopwatch,
                                       [&] { ++between; }),
                  save_outcome::saved)
            << name;
        EXPECT_EQ(between, 1);
        EXPECT_EQ(window.x0, 0);
        EXPECT_EQ(window.x1, loaded.pixel_width() - 1);
        EXPECT_EQ(window.y1, loaded.pixel_height() - 1);
        EXPECT_EQ(window.scale, 1.0f);
        ASSERT_EQ(stopwatch.checkpoints().size(), 3u);
        EXPECT_EQ(stopwatch.checkpoints()[0].label, "0 pre calc");
        EXPECT_EQ(stopwatch.checkpoints()[2].label, "2 save");
        files << file;
    }

    // PNG and TIFF decode to the render exactly.
    for (const QString& file : files.mid(0, 2)) {
        const vexora_test::rgb_picture decoded = vexora_test::decode_with_imagemagick(file.toStdString());
        ASSERT_EQ(decoded.width, expected.pixel_width()) << file.toStdString();
        ASSERT_EQ(decoded.height, expected.pixel_height());
        int wrong = 0;
        for (int y = 0; y < decoded.height; ++y)
            for (int x = 0; x < decoded.width; ++x) {
                const QRgb p = expected.pixel(x, y);
                if ((decoded.at(x, y, 0) != qRed(p) * 257 || decoded.at(x, y, 1) != qGreen(p) * 257 ||
                     decoded.at(x, y, 2) != qBlue(p) * 257) &&
                    ++wrong <= 3)
                    ADD_FAILURE() << file.toStdString() << " pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(vexora_test::run_program({"pngcheck", "-q", (out + "/out.png").toStdString()}), 0);

    const std::vector<QJsonObject> written = exiftool_json(files);
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(files[int(i)].toStdString());
        const QJsonObject& tags = written[i];
        EXPECT_EQ(tags.value("IFD0:Orientation").toString(), "Horizontal (normal)");
        EXPECT_EQ(tags.value("ExifIFD:ExifImageWidth").toInt(), loaded.pixel_width());
        EXPECT_EQ(tags.value("ExifIFD:ExifImageHeight").toInt(), loaded.pixel_height());
        EXPECT_EQ(tags.value("XMP-dc:Title").toString(), "Grüße ☀ 6");
        EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), "Object 6");
        EXPECT_EQ(tags.value("ICC_Profile:ProfileDescription").toString(), "Vexora Test sRGB");
    }
}

TEST_F(image_saving, failures_are_told_apart)
{
    const freeimage_image loaded = load_tagged(exif_fixtures() + "/orient1.png");
    const ov::lut3d lut = strong_look();
    struct failing_case {
        const char* name;
        save_outcome outcome;
        ov::save_step step;
        uint64_t file_size_limit; ///< a full disk when not 0
    } cases[] = {
        {"/photo", save_outcome::not_written, ov::save_step::pixels, 0},
        {"/photo.unknown", save_outcome::not_written, ov::save_step::pixels, 0},
        {"/missing/photo.png", save_outcome::not_written, ov::save_step::new_file, 0},
        {"/full.png", save_outcome::not_written, ov::save_step::pixels, 100},
    };
    for (const failing_case& c : cases) {
        render_window window;
        ov::timer stopwatch("save_image", false);
        ov::save_step step = ov::save_step::saved;
        std::optional<vexora_test::scoped_file_size_limit> full;
        if (c.file_size_limit != 0)
            full.emplace(c.file_size_limit);
        EXPECT_EQ(save_processed_image(loaded, lut, out + c.name, -1, window, stopwatch, {}, &step), c.outcome)
            << c.name;
        full.reset();
        EXPECT_EQ(step, c.step) << c.name;
    }

    // No image: nothing is written and nothing is to be told.
    render_window window;
    ov::timer stopwatch("save_image", false);
    EXPECT_EQ(save_processed_image(freeimage_image(), lut, out + "/empty.png", -1, window, stopwatch),
              save_outcome::nothing);
    EXPECT_TRUE(vexora_test::listing(out).isEmpty());
}

// The program's save over a picture the user kept, with its metadata, meeting a full disk (a file-size limit that
// ExifTool, started again, runs under too) at the pixels or at the metadata: the kept file keeps every byte, nothing
// is left beside it, and the box says why and that the file is unchanged. Then the save goes through whole.
TEST_F(image_saving, a_failed_save_over_a_kept_picture_leaves_it_whole_and_says_so)
{
    freeimage_image loaded(200, 150, true);
    uint32_t state = 7;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            state = state * 1664525u + 1013904223u;
            loaded.get(x, y) = ov::pixel_argb(0xFF000000u | state >> 8);
        }
    loaded.metadata = load_tagged(exif_fixtures() + "/orient6.tif").metadata;
    loaded.metadata.insert("Description", QString(60000, 'd'));
    ov::lut3d kept_look;
    kept_look.set_identity();
    const ov::lut3d new_look = strong_look();

    save_command save(loaded, out);
    std::vector<QString>& boxes = save.boxes;
    QString& target = save.target;
    target = out + "/kept.png";

    save(kept_look);
    ASSERT_TRUE(boxes.empty());
    vexora_test::write_file((target + "_original").toStdString(), "the user's own backup");
    const std::string kept_bytes = vexora_test::read_file(target);
    const QStringList kept_listing{"kept.png", "kept.png_original"};

    struct failing_case {
        const char* name;
        uint64_t file_size_limit;
        QString why;
    };
    const failing_case cases[] = {
        {"full disk at the pixels", 20000, ""},
        // The metadata is the last 60 KB of the kept file.
        {"full disk at the metadata", kept_bytes.size() - 30000, "Its metadata could not be written. "},
    };
    for (const failing_case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        {
            const vexora_test::scoped_file_size_limit full(c.file_size_limit);
            vexora_test::stop_bridge();
            save(new_look);
            vexora_test::stop_bridge();
        }
        EXPECT_EQ(boxes, std::vector<QString>{"Could not save image|The image could not be saved as " + target +
                                              ".\n\n" + c.why + "The file that was there is unchanged."});
        EXPECT_TRUE(vexora_test::read_file(target) == kept_bytes) << "the kept picture was changed";
        EXPECT_EQ(vexora_test::listing(out), kept_listing);
    }

    boxes.clear();
    save(new_look);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(vexora_test::read_file(target), kept_bytes);
    const QJsonObject written = exiftool_json(target);
    EXPECT_EQ(written.value("XMP-dc:Title").toString(), "Grüße ☀ 6");
    EXPECT_EQ(written.value("PNG:Description").toString(), QString(60000, 'd'));
    EXPECT_EQ(written.value("IFD0:Orientation").toString(), "Horizontal (normal)");
    EXPECT_EQ(vexora_test::read_file(target + "_original"), "the user's own backup");
    EXPECT_EQ(vexora_test::listing(out), kept_listing);

    // A folder that is not there: nothing can be made, and no file was there to keep.
    target = out + "/missing/kept.png";
    save(new_look);
    EXPECT_EQ(boxes, std::vector<QString>{"Could not save image|The image could not be saved as " + target +
                                          ".\n\nNo new file can be made in that folder."});
}

namespace {

// A file nobody may write, root included: immutable where this process may set that (root, as CI runs), else
// read-only. False when neither can be had.
bool make_unwritable(const QString& file, bool unwritable = true)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = false;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = unwritable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    if (!done && geteuid() != 0)
        done = chmod(QFile::encodeName(file).constData(), unwritable ? 0444 : 0644) == 0;
    return done && (!unwritable || access(QFile::encodeName(file).constData(), W_OK) != 0);
}

mode_t permission_bits(const QString& file)
{
    struct stat info {};
    EXPECT_EQ(stat(QFile::encodeName(file).constData(), &info), 0);
    return info.st_mode & 07777;
}

} // namespace

// The save a user asks for in the dialog: a picture reached through a link is written where the link leads, keeping
// its permissions, with the link left as it was and no new file in either folder. A file the user may not write, or
// a link that leads nowhere, is refused with a box, and nothing changes.
TEST_F(image_saving, a_save_through_a_link_writes_the_file_it_names_and_refusals_say_so)
{
    const freeimage_image loaded = load_tagged(exif_fixtures() + "/orient6.tif");
    const QString library = QString::fromStdString(vexora_test::make_temp_dir("library"));
    const QString photo = library + "/IMG_0001.png";
    save_command save(loaded, out);
    std::vector<QString>& boxes = save.boxes;
    QString& target = save.target;
    target = photo;
    ov::lut3d identity;
    identity.set_identity();
    save(identity);
    ASSERT_TRUE(boxes.empty());
    ASSERT_EQ(chmod(QFile::encodeName(photo).constData(), 0600), 0);
    const std::string kept_bytes = vexora_test::read_file(photo.toStdString());

    target = out + "/photo.png";
    ASSERT_TRUE(QFile::link(photo, target));
    save(strong_look());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(QFileInfo(target).symLinkTarget(), photo) << "the link stays as it was";
    EXPECT_NE(vexora_test::read_file(photo.toStdString()), kept_bytes);
    EXPECT_EQ(exiftool_json(photo).value("XMP-dc:Title").toString(), "Grüße ☀ 6") << "saved whole, tags and all";
    EXPECT_EQ(permission_bits(photo), 0600u) << "a private picture stays private";
    EXPECT_EQ(vexora_test::listing(out), QStringList{"photo.png"});
    EXPECT_EQ(vexora_test::listing(library), QStringList{"IMG_0001.png"});

    const std::string saved_bytes = vexora_test::read_file(photo.toStdString());
    target = out + "/nowhere.png";
    ASSERT_TRUE(QFile::link(library + "/gone.png", target));
    save(identity);
    const QString unchanged = " The file that was there is unchanged.";
    EXPECT_EQ(boxes, std::vector<QString>{"Could not save image|The image could not be saved as " + target +
                                          ".\n\nIt is a link that leads to no file." + unchanged});
    EXPECT_EQ(QFileInfo(target).symLinkTarget(), library + "/gone.png");

    boxes.clear();
    target = out + "/photo.png";
    if (!make_unwritable(photo))
        GTEST_SKIP() << "no file can be made unwritable here";
    save(identity);
    make_unwritable(photo, false);
    EXPECT_EQ(boxes, std::vector<QString>{"Could not save image|The image could not be saved as " + target +
                                          ".\n\nYou may not write to that file." + unchanged});
    EXPECT_TRUE(vexora_test::read_file(photo.toStdString()) == saved_bytes);
    EXPECT_EQ(vexora_test::listing(out), (QStringList{"nowhere.png", "photo.png"}));
    EXPECT_EQ(vexora_test::listing(library), QStringList{"IMG_0001.png"});
    EXPECT_EQ(permission_bits(photo), 0600u);
}

TEST_F(image_saving, save_command_proposes_remembers_and_tells)
{
    const freeimage_image loaded = load_tagged(exif_fixtures() + "/orient1.png");
    const ov::lut3d lut = strong_look();
    std::vector<QString> boxes;
    ov::message_box::responder = [&](ov::message_box& box) {
        boxes.push_back(box.windowTitle() + "|" + box.text());
        return int(QMessageBox::Ok);
    };
    std::vector<QString> proposed;
    QString answer, answer_filter;
    const save_file_question ask = [&](QWidget*, const QString& caption, const QString& path, const QString& filter,
                                       QString* chosen) {
        EXPECT_EQ(caption, "Save Image");
        EXPECT_EQ(filter, "JPEG(*.jpg *.jpeg);;PNG(*.png);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
        proposed.push_back(path);
        *chosen = answer_filter;
        return answer;
    };
    int calculations = 0;
    const auto final_lut = [&]() -> const ov::lut3d& {
        ++calculations;
        return lut;
    };
    QString dir_save = "/start";
    render_window rendered;
    const QSettings settings;

    // Cancelled: the base name up to the first dot is proposed, nothing else happens; a pasted image has none.
    run_save_image(nullptr, "/p/photo.final.jpg", loaded, dir_save, final_lut, rendered, settings, ask);
    run_save_image(nullptr, "", loaded, dir_save, final_lut, rendered, settings, ask);
    EXPECT_EQ(proposed, (std::vector<QString>{"/start/photo", "/start/"}));
    EXPECT_EQ(dir_save, "/start");
    EXPECT_EQ(calculations, 0);

    // A bare name takes the chosen filter's suffix.
    answer = out + "/photo";
    answer_filter = "PNG(*.png)";
    run_save_image(nullptr, "/p/photo.final.jpg", loaded, dir_save, final_lut, rendered, settings, ask);
    EXPECT_EQ(dir_save, out);
    EXPECT_EQ(calculations, 1);
    EXPECT_TRUE(QFileInfo(out + "/photo.png").isFile());
    EXPECT_EQ(rendered.x1, loaded.pixel_width() - 1);
    EXPECT_TRUE(boxes.empty());

    // Accepted but not written: the folder is remembered all the same, and the user is told.
    answer = out + "/sub/photo.png";
    QDir(out).mkdir("sub");
    answer = out + "/sub/photo.unknown";
    run_save_image(nullptr, "/p/photo.final.jpg", loaded, dir_save, final_lut, rendered, settings, ask);
    EXPECT_EQ(dir_save, out + "/sub");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Could not save image|The image could not be saved as " + answer + ".");
    ov::message_box::responder = nullptr;
}
