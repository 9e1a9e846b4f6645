#include "ov/exiftool.h"
#include "ov/exiftool_tag_names.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <string_view>

namespace ov {

namespace {

const QStringList& look_tags()
{
    static const QStringList names{
        QStringLiteral("LookAmount"),
        QStringLiteral("LookGroup"),
        QStringLiteral("LookName"),
        QStringLiteral("LookParametersCameraProfile"),
        QStringLiteral("LookParametersConvertToGrayscale"),
        QStringLiteral("LookParametersLookTable"),
        QStringLiteral("LookParametersProcessVersion"),
        QStringLiteral("LookParametersToneCurvePV2012"),
        QStringLiteral("LookParametersToneCurvePV2012Blue"),
        QStringLiteral("LookParametersToneCurvePV2012Green"),
        QStringLiteral("LookParametersToneCurvePV2012Red"),
        QStringLiteral("LookParametersVersion"),
        QStringLiteral("LookSupportsAmount"),
        QStringLiteral("LookSupportsMonochrome"),
        QStringLiteral("LookSupportsOutputReferred"),
        QStringLiteral("LookUuid"),
        QStringLiteral("OverrideLookVignette"),
    };
    return names;
}

const QStringList& file_name_tags()
{
    static const QStringList names{QStringLiteral("FileName"), QStringLiteral("Directory")};
    return names;
}

// ExifTool's writable pseudo-tags that act on the file system or read other files. FileModifyDate and
// FileCreateDate only date the written file itself and are meant to travel with the image.
const QStringList& file_system_pseudo_tags()
{
    static const QStringList names{
        QStringLiteral("Directory"),       QStringLiteral("FileName"),
        QStringLiteral("TestName"),        QStringLiteral("HardLink"),
        QStringLiteral("SymLink"),         QStringLiteral("Geotag"),
        QStringLiteral("Geosync"),         QStringLiteral("Geotime"),
        QStringLiteral("FilePermissions"), QStringLiteral("FileUserID"),
        QStringLiteral("FileGroupID"),     QStringLiteral("ZoneIdentifier"),
        QStringLiteral("XAttrQuarantine"), QStringLiteral("MDItemFSCreationDate"),
        QStringLiteral("MDItemFSLabel"),   QStringLiteral("MDItemFinderComment"),
        QStringLiteral("MDItemUserTags"),
    };
    return names;
}

} // namespace

namespace {

// ExifTool matches tag names without regard to case, takes the name after the last group prefix, and
// writes a tag named with "#" just the same.
QString bare_tag_name(const QString& key)
{
    QString name = key.mid(key.lastIndexOf(QLatin1Char(':')) + 1);
    if (name.endsWith(QLatin1Char('#')))
        name.chop(1);
    return name;
}

} // namespace

bool is_file_system_pseudo_tag(const QString& key)
{
    return file_system_pseudo_tags().contains(bare_tag_name(key), Qt::CaseInsensitive);
}

bool is_every_tag_name(const QString& key)
{
    return bare_tag_name(key).compare(QLatin1String("All"), Qt::CaseInsensitive) == 0;
}

exif_tag_map exiftool::filter_tags_for_writing(const exif_tag_map& tags, bool keep_file_name)
{
    exif_tag_map kept = tags;
    // The map holds a few hundred tags, the table ten thousand names in byte order: look each tag up in the
    // table rather than trying every name on the map. A file can carry pseudo-tags too (in an unknown XMP
    // namespace, say); written back they would link, move or rename files or read a file of their choosing,
    // so they never pass, kept file name or not. Nor does "All" in any group: written back, its value would go
    // into every tag ExifTool can write.
    const auto never_written = exiftool_tag_names();
    for (auto entry = kept.begin(); entry != kept.end();) {
        const QByteArray name = entry.key().toUtf8();
        const bool listed = std::binary_search(never_written.begin(), never_written.end(),
                                               std::string_view(name.constData(), static_cast<size_t>(name.size())));
        const bool refused = listed || is_file_system_pseudo_tag(entry.key()) || is_every_tag_name(entry.key());
        entry = refused ? kept.erase(entry) : std::next(entry);
    }
    for (const QString& name : look_tags())
        kept.remove(name);
    if (!keep_file_name)
        for (const QString& name : file_name_tags())
            kept.remove(name);
    for (const char* name : {"SamplesPerPixel", "Compression", "RowsPerStrip", "BitsPerSample", "ThumbnailLength",
                             "ThumbnailOffset", "PhotoshopThumbnail"})
        kept.remove(QString::fromLatin1(name));
    return kept;
}

} // namespace ov
