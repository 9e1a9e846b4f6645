// Renders every picture of the artwork lists into a folder and writes the resource file that compiles them in;
// with --editor, renders the plug-in editor's pictures into a folder, each under its file name, for embedding.
//
// usage: make_artwork OUTPUT_DIR QRC_FILE
//        make_artwork --editor OUTPUT_DIR
#include "artwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <cstdio>

namespace {

std::vector<artwork::picture> all_pictures()
{
    std::vector<artwork::picture> all;
    for (auto list : {artwork::widget_pictures(), artwork::image_view_pictures(), artwork::cone_editor_pictures(),
                      artwork::main_window_pictures()})
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

// Writes each picture as a PNG file (whatever its name's suffix) under `out`; adds a line per file to `qrc`.
bool write_pictures(const std::vector<artwork::picture>& pictures, const QDir& out, QString& qrc)
{
    QSet<QString> seen;
    for (const artwork::picture& p : pictures) {
        if (seen.contains(p.path)) {
            std::fprintf(stderr, "make_artwork: %s is drawn twice\n", qPrintable(p.path));
            return false;
        }
        seen.insert(p.path);
        const QImage image = p.draw();
        if (image.isNull() || image.format() != QImage::Format_ARGB32) {
            std::fprintf(stderr, "make_artwork: %s is not a 32-bit ARGB picture\n", qPrintable(p.path));
            return false;
        }
        const QString file = out.filePath(p.path);
        if (!QDir().mkpath(QFileInfo(file).path()) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(file));
            return false;
        }
        qrc += "    <file alias=\"" + p.path + "\">" + file + "</file>\n";
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--editor") {
        QString unused;
        return write_pictures(artwork::editor_pictures(), QDir(QString::fromLocal8Bit(argv[2])), unused) ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_artwork OUTPUT_DIR QRC_FILE | make_artwork --editor OUTPUT_DIR\n");
        return 2;
    }
    QString qrc = "<RCC>\n  <qresource prefix=\"/\">\n";
    if (!write_pictures(all_pictures(), QDir(QString::fromLocal8Bit(argv[1])), qrc))
        return 1;
    qrc += "  </qresource>\n</RCC>\n";
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly) || f.write(qrc.toUtf8()) != qrc.toUtf8().size()) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
