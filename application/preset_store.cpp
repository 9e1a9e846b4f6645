#include "preset_store.h"

#include "files/regular_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <cctype>
#include <vector>

namespace {

const char* const migrated_key = "lut_cone_presets_migrated";
const char* const legacy_key = "lut_cone_presets";
const char* const suffix = ".vxpr";

std::string text_form(const ov::json::value& value)
{
    return value.to_json(true, 0, "%f");
}

std::string local_path(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The file names the legacy presets move to. A name that is a file name already keeps it, so choosing it after the
// move loads the look it loaded before; of a name held twice, that is the first (the one the legacy store read).
// Only names that had to change take a numbered form, "<name> (2)", "<name> (3)" and so on, skipping every name
// taken by another preset or an earlier number. It depends on the names and their order alone, so a migration
// repeated after a failure writes the same files again.
QStringList migrated_file_names(const QStringList& names)
{
    QStringList files;
    QSet<QString> taken;
    std::vector<bool> kept(size_t(names.size()), false);
    for (qsizetype i = 0; i < names.size(); ++i) {
        files << QString();
        if (preset_store::file_name_of(names[i]) == names[i] && !taken.contains(names[i])) {
            files[i] = names[i];
            kept[size_t(i)] = true;
            taken.insert(names[i]);
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (kept[size_t(i)])
            continue;
        const QString base = preset_store::file_name_of(names[i]);
        QString file = base;
        for (int n = 2; taken.contains(file); ++n)
            file = base + QString(" (%1)").arg(n);
        files[i] = file;
        taken.insert(file);
    }
    return files;
}

} // namespace

preset_store::preset_store(QSettings& settings, QString folder) : folder(std::move(folder)), settings(settings) {}

bool preset_store::uses_files() const
{
    return settings.value(migrated_key, false).toBool();
}

QString preset_store::file_name_of(const QString& name)
{
    QString clean = name;
    for (const QChar c : QStringLiteral("<>:/\\|?*"))
        clean.remove(c);
    return clean;
}

// The listed file of a name: "<name>.vxpr" when it is there, else a file whose suffix differs only in case.
QString preset_store::path_of(const QString& name) const
{
    const QString base = file_name_of(name);
    const QString exact = folder + "/" + base + suffix;
    if (QFileInfo::exists(exact))
        return exact;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QString("*") + suffix}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files)
        if (file.completeBaseName() == base)
            return file.filePath();
    return exact;
}

bool preset_store::exists(const QString& name) const
{
    if (!uses_files())
        return legacy_object().contains(name.toStdString());
    return QFileInfo(path_of(name)).isFile();
}

ov::json::value preset_store::read(const QString& name) const
{
    if (!uses_files()) {
        const ov::json::value object = legacy_object();
        return object.contains(name.toStdString()) ? object[name.toStdString()] : ov::json::value();
    }
    const QString path = path_of(name);
    regular_file::status why;
    const std::optional<std::string> text = regular_file::read(local_path(path), max_file_bytes, &why);
    if (!text) {
        qWarning() << "Can't open known preset" << name << "->" << path << "Exists:" << QFileInfo::exists(path)
                   << QString::fromStdString(why.message());
        return {};
    }
    return ov::json::parse(*text);
}

bool preset_store::write_file(const QString& path, const std::string& text) const
{
    const regular_file::status written = regular_file::replace(local_path(path), text);
    if (written.what == regular_file::problem::cannot_open || written.what == regular_file::problem::not_writable)
        qWarning() << "Could not open" << path << "for writing!" << QString::fromStdString(written.message());
    else if (!written.ok())
        qWarning() << "Could not write" << path << QString::fromStdString(written.message());
    return written.ok();
}

bool preset_store::store(const QString& name, const ov::json::value& document)
{
    if (uses_files())
        return write_file(path_of(name), text_form(document));
    // Member names are written as they are: one that would not read back would make the whole value unreadable.
    const std::string key = name.toStdString();
    const ov::json::value probe = ov::json::make_object(key, 0);
    if (!ov::json::parse(text_form(probe)).contains(key))
        return false;
    ov::json::value object = legacy_object();
    object.add(key, document);
    write_legacy(object);
    return true;
}

bool preset_store::remove(const QString& name)
{
    if (!uses_files()) {
        ov::json::value object = legacy_object();
        ov::json::members& members = object.as_object();
        std::erase_if(members, [&](const ov::json::member& m) { return m.first == name.toStdString(); });
        write_legacy(object);
        return true;
    }
    const QString path = path_of(name);
    if (!QFile::remove(path)) {
        qWarning() << "Could not remove preset" << name << "->" << path;
        return false;
    }
    return true;
}

QStringList preset_store::names() const
{
    QStringList entries;
    if (!uses_files()) {
        const ov::json::value object = legacy_object();
        for (const ov::json::member& m : object.as_object())
            entries << QString::fromStdString(m.first);
        return entries;
    }
    // Hidden files too: a name made only of removed characters is the file ".vxpr".
    const QStringList files = QDir(folder).entryList({QString("*") + suffix},
                                                     QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    qDebug() << "Files in preset_file_location with vxpr extension:" << files;
    for (const QString& file : files)
        entries << QFileInfo(file).completeBaseName();
    return entries;
}

ov::json::value preset_store::legacy_object(bool* whole) const
{
    const std::string text = settings.value(legacy_key, "{}").toString().toStdString();
    ov::json::value object = ov::json::parse(text);
    if (object.type() != ov::json::kind::object)
        object = ov::json::value(ov::json::members{});
    // The parser never fails: a damaged text reads as less than it holds. Written back in the same form, a whole
    // text gives itself again, up to the blanks between tokens.
    if (whole != nullptr) {
        auto compact = [](const std::string& s) {
            std::string out;
            bool quoted = false;
            for (size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '"' && (i == 0 || s[i - 1] != '\\'))
                    quoted = !quoted;
                if (quoted || !std::isspace(static_cast<unsigned char>(s[i])))
                    out += s[i];
            }
            return out;
        };
        *whole = compact(text_form(object)) == compact(text);
    }
    return object;
}

void preset_store::write_legacy(const ov::json::value& object)
{
    settings.setValue(legacy_key, QString::fromStdString(text_form(object)));
}

preset_store::migration preset_store::prepare()
{
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        qWarning() << "preset_file_location does not exist and mkpath failed" << folder;
    migration result;
    if (uses_files())
        return result;
    bool whole = true;
    const ov::json::value object = legacy_object(&whole);
    const ov::json::members& members = object.as_object();
    QStringList names;
    for (const ov::json::member& m : members)
        names << QString::fromStdString(m.first);
    const QStringList files = migrated_file_names(names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        ++result.total;
        qInfo() << "Migrating preset" << names[i];
        // A preset counts as moved only when its file reads back as written.
        const QString path = folder + "/" + files[i] + suffix;
        const std::string text = text_form(members[size_t(i)].second);
        if (write_file(path, text) && regular_file::read(local_path(path), max_file_bytes) == text)
            ++result.written;
    }
    if (result.failed())
        return result;
    settings.setValue(migrated_key, true);
    // A legacy text that does not read back whole may hold presets the reader could not see: it stays.
    if (whole)
        settings.remove(legacy_key);
    else
        qWarning() << "Presets that could not be read are kept in the setting" << legacy_key;
    return result;
}
