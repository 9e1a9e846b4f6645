// Renders every picture of the artwork lists into a folder and writes the resource file that compiles them in.
//
// usage: make_artwork OUTPUT_DIR QRC_FILE
#include "artwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <cstdio>

namespace {

// The lists are joined in this order, which is also the order of the resource entries. A list left
// out of the loop is neither drawn nor compiled in.
std::vector<artwork::picture> all_pictures()
{
    std::vector<artwork::picture> all;
    for (auto list : {artwork::widget_pictures(), artwork::image_view_pictures(), artwork::cone_editor_pictures()})
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_artwork OUTPUT_DIR QRC_FILE\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QString qrc = "<RCC>\n  <qresource prefix=\"/\">\n";
    QSet<QString> seen;
    for (const artwork::picture& p : all_pictures()) {
        // The path names both the PNG and its alias, so a second picture with the same path would
        // overwrite the first.
        if (seen.contains(p.path)) {
            std::fprintf(stderr, "make_artwork: %s is drawn twice\n", qPrintable(p.path));
            return 1;
        }
        seen.insert(p.path);
        const QImage image = p.draw();
        if (image.isNull() || image.format() != QImage::Format_ARGB32) {
            std::fprintf(stderr, "make_artwork: %s is not a 32-bit ARGB picture\n", qPrintable(p.path));
            return 1;
        }
        const QString file = out.filePath(p.path);
        // Saving does not create folders, so "images/icon_undo.png" first needs its "images"
        // folder; mkpath also succeeds when that exists.
        if (!QDir().mkpath(QFileInfo(file).path()) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(file));
            return 1;
        }
        qrc += "    <file alias=\"" + p.path + "\">" + file + "</file>\n";
    }
    qrc += "  </qresource>\n</RCC>\n";
    // Written only after every picture is saved, so a failed picture leaves an earlier resource
    // file untouched. The write is checked in UTF-8 bytes, not characters.
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly) || f.write(qrc.toUtf8()) != qrc.toUtf8().size()) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
