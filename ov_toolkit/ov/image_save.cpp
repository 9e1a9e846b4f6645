#include "ov/image_save.h"

#include "ov/out_of_memory.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QVector>

#include <cstring>
#include <memory>

namespace ov {

namespace {

// A dangling link is there too: it is not ours to remove either.
bool entry_exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// An empty name lets the writer choose by the file's suffix.
bool write_qimage(const QImage& image, const QString& file_name, const std::string& format, int quality)
{
    return image.save(file_name, format.empty() ? nullptr : format.c_str(), quality);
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
                        const std::function<bool()>& write_pixels)
{
    if (width <= 0 && height <= 0)
        return false;
    // The bridge writes in place and keeps no backup; a "<file>_original" that is already there is the user's
    // (an earlier backup of their own) and must survive the save.
    const QString backup = file_name + QStringLiteral("_original");
    const bool backup_was_there = entry_exists(backup);

    if (!write_pixels())
        return false;
    if (!skip_metadata) {
        const exif_tag_map tags = exiftool::filter_tags_for_writing(
            tags_for_saving(own_tags, copy_metadata, reset_orientation, width, height), false);
        // A failed metadata write leaves a valid picture; the caller learns only whether the pixels were written,
        // the log that the tags are missing.
        if (!exiftool::write_tags(file_name, tags)) {
            QString shown = file_name;
            for (QChar& c : shown)
                if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                    c = QLatin1Char('?');
            qWarning("%s: The metadata of '%s' could not be written; the picture was saved without it.",
                     "bool ov::save_with_metadata(const QString&, const exif_tag_map&, int, int, bool, bool, bool, "
                     "const std::function<bool()>&)",
                     qUtf8Printable(shown));
        }
    }
    if (!backup_was_there && entry_exists(backup))
        QFile::remove(backup);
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
