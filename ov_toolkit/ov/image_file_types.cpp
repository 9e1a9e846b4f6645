/*
 * Supplies the name patterns for file dialogs, recognises camera RAW files by suffix and opens
 * picture files under a size limit. The pattern lists and save entries are built once and then
 * only read. The RAW test walks the shared RAW list, so a pattern added there changes both.
 * Opening hands the memory-based limit to the regular-file check and reports a refusal on
 * std::cerr.
 */
#include "ov/image_file_types.h"

#include "ov/qstring_stream.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <iostream>

#include <utility>
#include <vector>

namespace ov {

const QStringList& raw_image_filters()
{
    // is_raw_file_name drops two characters from each entry and compares the rest with a
    // lower-cased suffix, so an entry must be "*." followed by lower-case letters or digits.
    static const QStringList filters = {
        "*.3fr", "*.arw", "*.bay", "*.bmq", "*.cap", "*.cine", "*.cr2", "*.crw", "*.cs1", "*.dc2", "*.dcr",
        "*.dng", "*.drf", "*.dsc", "*.erf", "*.fff", "*.hdr", "*.ia",  "*.iiq", "*.k25", "*.kc2", "*.kdc",
        "*.mdc", "*.mef", "*.mos", "*.mrw", "*.nef", "*.nrw", "*.orf", "*.pef", "*.ptx", "*.pxn", "*.qtk",
        "*.raf", "*.raw", "*.rdc", "*.rw2", "*.rwz", "*.sr2", "*.srf", "*.sti", "*.x3f"};
    return filters;
}

const QStringList& open_image_filters()
{
    static const QStringList filters = {
        "*.png", "*.jpg", "*.jpeg", "*.jif", "*.jfif", "*.jfi", "*.jpe",  "*.gif",  "*.bmp", "*.tif",
        "*.tiff", "*.psd", "*.tga", "*.targa", "*.jp2", "*.j2k", "*.j2c", "*.ico", "*.hdr", "*.cut",
        "*.dds", "*.exr", "*.g3",  "*.iff",  "*.lbm", "*.jng", "*.jxr", "*.wdp", "*.hdp", "*.koa",
        "*.mng", "*.pbm", "*.pcd", "*.pcx",  "*.pfm", "*.pgm", "*.pct", "*.pict", "*.pic", "*.ppm",
        "*.ras", "*.sgi", "*.wap", "*.wbmp", "*.wbm", "*.webp", "*.xbm", "*.xpm"};
    return filters;
}

QString save_image_filters(bool include_png)
{
    static const std::vector<std::pair<QString, QStringList>> entries = {
        {"JPEG", {"*.jpg", "*.jpeg"}},
        {"PNG", {"*.png"}},
        {"TIFF", {"*.tif", "*.tiff"}},
        {"Bitmap", {"*.bmp"}},
        {"Tagra", {"*.tga", "*.tagra"}},
    };
    QString text;
    for (const auto& [label, patterns] : entries) {
        if (label == "PNG" && !include_png)
            continue;
        text += label + "(" + patterns.join(' ') + ");;";
    }
    // Every entry was added with a trailing ";;", and the last one must go or the text would end
    // in an empty filter.
    text.chop(2);
    return text;
}

bool is_raw_file_name(const QString& file_name)
{
    // Only the part after the last dot counts: "a.b.CR2" gives "cr2". A name without a dot gives
    // an empty suffix, which matches no pattern.
    const QString suffix = QFileInfo(file_name).suffix().toLower();
    for (const QString& pattern : raw_image_filters())
        if (pattern.mid(2) == suffix)
            return true;
    return false;
}

uint64_t picture_file_limit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for a value it cannot tell, which would become a huge number once cast to
    // unsigned.
    if (pages <= 0 || page_size <= 0)
        return uint64_t(1) << 40;
    // Both factors are widened first: 4194304 pages of 4096 bytes give 16 GiB.
    return uint64_t(pages) * uint64_t(page_size);
}

int open_picture_file(const QString& file_name, regular_file::status& why)
{
    const int descriptor =
        regular_file::open_for_reading(QFile::encodeName(file_name).toStdString(), picture_file_limit(), why);
    // A missing file has always been an empty image without a word; what is there but no picture file is told.
    if (descriptor < 0 && why.what != regular_file::problem::cannot_open)
        std::cerr << "Can't load " << file_name << ". It is " << why.message() << "." << std::endl;
    return descriptor;
}

} // namespace ov
