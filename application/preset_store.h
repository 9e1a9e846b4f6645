#pragma once

#include "ov/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QSettings;

/// The named presets behind the preset box: one UTF-8 file "<name>.vxpr" per preset in the preset folder, or,
/// until the one-time migration has moved them there ("lut_cone_presets_migrated"), the legacy settings value
/// "lut_cone_presets" holding one JSON object of name → document. Every call asks the settings which store is
/// in use. In the file store a name loses the characters < > : / \ | ? * (so it always names a file of the
/// folder) and finds its file whatever the case of the ".vxpr" suffix. GUI thread.
class preset_store {
public:
    preset_store(QSettings& settings, QString folder);

    /// The file store is in use.
    bool uses_files() const;
    bool exists(const QString& name) const;
    /// The stored document; null when there is none or it cannot be read (a warning says which): a file that
    /// is not a regular one (a FIFO, a device) or holds more than `max_file_bytes` is not read.
    ov::json::value read(const QString& name) const;
    /// Writes or replaces a preset; false when it was not stored (the file could not be written, or a legacy
    /// name that would not read back: one holding a double quote or a backslash). A file is replaced whole (a
    /// failure leaves the old one as it was) and a link standing in its place is replaced, not written through.
    bool store(const QString& name, const ov::json::value& document);
    /// Deletes the preset (in the legacy store every member of that name); false when a file stays.
    bool remove(const QString& name);
    /// The entries of the preset box: file names without ".vxpr" in case-sensitive name order, hidden files
    /// included; in the legacy store the member names in stored order.
    QStringList names() const;

    /// What a migration did: presets taken from the legacy value and presets written as files.
    struct migration {
        int total = 0;
        int written = 0;
        bool failed() const { return written != total; }
    };
    /// Creates the folder, then, while the legacy store is in use, writes every legacy preset as a file. A name
    /// without the eight characters keeps its name and its look (of a name held twice, the first holder); a name
    /// that had to change gets its name without them or, when another preset has that, the first of "<name> (2)",
    /// "<name> (3)" and so on that none has, in legacy order ("x", "x<", "x>" give "x", "x (2)", "x (3)"). When
    /// every file was written and reads back as written (or there was nothing to move) the file store is used from
    /// then on and the legacy value is removed, unless its text does not read back whole: then it stays (with a
    /// warning), so nothing is lost.
    migration prepare();

    /// The eight characters a file name may not hold, taken out.
    static QString file_name_of(const QString& name);

    /// The largest preset file read: tens of thousands of points, far more than a look holds.
    static constexpr std::uint64_t max_file_bytes = 16u << 20;

    const QString folder;

private:
    QString path_of(const QString& name) const;
    bool write_file(const QString& path, const std::string& text) const;
    ov::json::value legacy_object(bool* whole = nullptr) const;
    void write_legacy(const ov::json::value& object);

    QSettings& settings;
};
