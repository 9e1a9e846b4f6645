#include "ov/image_save.h"

#include "ov/out_of_memory.h"

#include "files/regular_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ov {

namespace {

// A dangling link is there too.
bool entry_exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A backup or working copy a writer (ExifTool) made of the new file is named after it, so it is this save's to
// remove; a "<file>_original" of the user's is never one of them.
void remove_companions(const QString& path)
{
    for (const char* companion : {"_original", "_exiftool_tmp"}) {
        const QString companion_path = path + QLatin1String(companion);
        if (entry_exists(companion_path))
            QFile::remove(companion_path);
    }
}

// For log lines: a name must not be able to forge lines of its own.
QByteArray printable(const QString& name)
{
    QString shown = name;
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return shown.toUtf8();
}

// An empty name lets the writer choose by the file's suffix, as QImage::save does. Encoded in memory and then
// written through our own file: the image writer closes its files without looking, so a full disk would pass for
// success, and its encoders leak when a write fails under them.
bool write_qimage(const QImage& image, const QString& file_name, const std::string& format, int quality)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.empty() ? QFileInfo(file_name).suffix().toLower().toLatin1()
                                                : QByteArray(format.c_str()));
    // As QImage::save passes the quality.
    if (quality >= 0)
        writer.setQuality(std::min(quality, 100));
    if (!writer.write(image))
        return false;
    QFile device(file_name);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = device.write(encoded) == encoded.size() && device.flush();
    device.close();
    return written && device.error() == QFileDevice::NoError;
}

// An opaque ARGB32 copy of the pixels, each turned into a colour by `colour_of` (the pixel's first byte).
template <typename Image, typename Colour>
std::shared_ptr<QImage> argb_copy(const Image& image, Colour colour_of)
{
    std::shared_ptr<QImage> argb = make_qimage(QSize(image.width, image.height), QImage::Format_ARGB32);
    if (argb->isNull())
        return argb;
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* in = image.scan_line(y);
        auto* out = reinterpret_cast<QRgb*>(argb->scanLine(y));
        for (int x = 0; x < image.width; ++x, in += Image::bytes_per_pixel())
            out[x] = colour_of(in);
    }
    return argb;
}

// Tags that say how the stored pixels are laid out and decoded. The pixel writer has just set them for the
// written file; the source's values (another size, a palette, grey, tiles) written over them would make the
// saved picture undecodable or wrong.
const QStringList& pixel_layout_tags()
{
    static const QStringList names{
        QStringLiteral("ImageWidth"),
        QStringLiteral("ImageHeight"),
        QStringLiteral("PhotometricInterpretation"),
        QStringLiteral("PlanarConfiguration"),
        QStringLiteral("Predictor"),
        QStringLiteral("FillOrder"),
        QStringLiteral("SampleFormat"),
        QStringLiteral("ExtraSamples"),
        QStringLiteral("ColorMap"),
        QStringLiteral("TileWidth"),
        QStringLiteral("TileLength"),
        QStringLiteral("SubfileType"),
        QStringLiteral("OldSubfileType"),
        QStringLiteral("YCbCrSubSampling"),
        QStringLiteral("YCbCrPositioning"),
        QStringLiteral("YCbCrCoefficients"),
        QStringLiteral("ReferenceBlackWhite"),
    };
    return names;
}

} // namespace

exif_tag_map tags_for_saving(const exif_tag_map& own_tags, bool copy_metadata, bool reset_orientation, int width,
                             int height)
{
    exif_tag_map tags;
    if (copy_metadata) {
        tags = own_tags;
        for (const QString& name : pixel_layout_tags())
            tags.remove(name);
    }
    if (reset_orientation) {
        tags.remove(QStringLiteral("Orientation"));
        tags.insert(QStringLiteral("Orientation#"), QStringLiteral("1"));
    }
    tags.insert(QStringLiteral("ExifImageWidth"), QString::number(width));
    tags.insert(QStringLiteral("ExifImageHeight"), QString::number(height));
    return tags;
}

bool save_with_metadata(const QString& file_name, const exif_tag_map& own_tags, int width, int height,
                        bool copy_metadata, bool reset_orientation, bool skip_metadata,
                        const std::function<bool(const QString& path)>& write_pixels, save_step* step)
{
    static const char* const signature = "bool ov::save_with_metadata(const QString&, const exif_tag_map&, int, int, "
                                         "bool, bool, bool, const std::function<bool(const QString&)>&, save_step*)";
    save_step unused;
    save_step& stopped = step != nullptr ? *step : unused;
    if (width <= 0 && height <= 0) {
        stopped = save_step::no_pixels;
        return false;
    }
    // Pixels and tags go into a new file that replaces the old one only once both are in: a full disk met by either
    // writer, or ExifTool failing part way, would otherwise leave the user's file cut short.
    // A link the user chose in the dialog is written through: the file it names is the user's picture.
    regular_file::replacement file(QFile::encodeName(file_name).toStdString(), regular_file::at_link::write_through);
    const regular_file::problem refused = file.made().what;
    if (refused == regular_file::problem::not_writable || refused == regular_file::problem::broken_link ||
        refused == regular_file::problem::not_regular) {
        qWarning("%s: '%s' is not saved: %s.", signature, printable(file_name).constData(),
                 file.made().message().c_str());
        stopped = refused == regular_file::problem::not_writable ? save_step::not_writable : save_step::broken_link;
        return false;
    }
    if (!file.made().ok()) {
        qWarning("%s: No new file can be made beside '%s': %s.", signature, printable(file_name).constData(),
                 file.made().message().c_str());
        stopped = save_step::new_file;
        return false;
    }
    const QString path = QFile::decodeName(file.path().c_str());
    const bool pixels_written = write_pixels(path);
    remove_companions(path);
    if (!pixels_written) {
        stopped = save_step::pixels;
        return false;
    }
    if (!skip_metadata) {
        const exif_tag_map tags = exiftool::filter_tags_for_writing(
            tags_for_saving(own_tags, copy_metadata, reset_orientation, width, height), false);
        const bool written = exiftool::write_tags(path, tags);
        remove_companions(path);
        // ExifTool refuses such a type before it touches the file, so the pixels are whole.
        if (!written && exiftool::writes_no_tags_into(path)) {
            qWarning("%s: The metadata of '%s' could not be written; the picture was saved without it.", signature,
                     printable(file_name).constData());
        } else if (!written) {
            qWarning("%s: The metadata of '%s' could not be written; the picture was not saved.", signature,
                     printable(file_name).constData());
            stopped = save_step::metadata;
            return false;
        }
    }
    const regular_file::status replaced = file.commit();
    if (!replaced.ok()) {
        qWarning("%s: '%s' could not be replaced: %s.", signature, printable(file_name).constData(),
                 replaced.message().c_str());
        stopped = save_step::replacing;
        return false;
    }
    stopped = save_step::saved;
    return true;
}

bool save_image_pixels(const image_simple<1>& image, const QString& file_name, const std::string& format,
                       int quality)
{
    // A grey byte is its own index into a palette of 256 greys: the rows are copied as they are, with no
    // colour image in between and no search for the nearest palette entry.
    const std::shared_ptr<QImage> indexed = make_qimage(QSize(image.width, image.height), QImage::Format_Indexed8);
    if (indexed->isNull())
        return false;
    QVector<QRgb> greys(256);
    for (int i = 0; i < 256; ++i)
        greys[i] = qRgb(i, i, i);
    indexed->setColorTable(greys);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(indexed->scanLine(y), image.scan_line(y), static_cast<size_t>(image.width));
    return write_qimage(*indexed, file_name, format, quality);
}

bool save_image_pixels(const image_simple<3>& image, const QString& file_name, const std::string& format,
                       int quality)
{
    const std::shared_ptr<QImage> argb =
        argb_copy(image, [](const unsigned char* p) { return qRgb(p[0], p[1], p[2]); });
    return write_qimage(argb->convertToFormat(QImage::Format_RGB888), file_name, format, quality);
}

bool save_image_pixels(const image_simple<4>& image, const QString& file_name, const std::string& format,
                       int quality)
{
    const std::shared_ptr<QImage> argb = argb_copy(image, [](const unsigned char* p) {
        QRgb value;
        std::memcpy(&value, p, sizeof value);
        return value;
    });
    return write_qimage(*argb, file_name, format, quality);
}

bool save_image_pixels(const image_crossbreed& image, const QString& file_name, const std::string& format,
                       int quality)
{
    return write_qimage(image, file_name, format, quality);
}

} // namespace ov
