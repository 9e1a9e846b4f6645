#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

class QThread;

/// ExifTool tag name to its readable value text, kept with every image.
using exif_tag_map = QMap<QString, QString>;

namespace ov {

class exiftool_worker;

/// Why a request ended without a reply; carried by `exif_response::error`.
enum class exif_error : int32_t {
    timed_out = 0,           ///< no reply within the wait
    process_unavailable = 1, ///< ExifTool is not running (never started, ended, or the command could not be sent)
};

/// One request to the ExifTool process. Created by `exiftool::start_task` on the GUI thread and owned by the
/// bridge (freed when the bridge shuts down); the worker thread completes it, the requesting thread waits on it.
class exif_response : public QObject {
    Q_OBJECT

public:
    /// Request number, unique in the run; written into the command and its reply marker.
    int32_t id = 0;
    /// Set (release) by the worker thread once `data` holds the reply; read with acquire before `data`.
    std::atomic<bool> ok{false};
    /// Set (release) by the worker thread when the request cannot be served because ExifTool is not running.
    std::atomic<bool> failed{false};
    /// The reply: every byte the process printed before the reply marker. Read only after `ok` was seen set.
    QByteArray data;
    /// Creation time in milliseconds since the epoch (UTC).
    int64_t created_ms = 0;

    /// Pumps the calling thread's events (user input excluded) in slices of at most 10 ms until the reply has
    /// arrived (true) or `timeout_ms` has passed or the request failed (false, after `error` and `finished`).
    bool wait(int timeout_ms);

signals:
    /// Emitted on the worker thread when the reply has been stored.
    void ready(ov::exif_response* request);
    /// Emitted on the waiting thread when the wait ends without a reply.
    void error(ov::exif_error error);
    /// Emitted after `ready` or after `error`.
    void finished();
};

/// The bridge to the one persistent ExifTool process. Static members only; every operation runs on the GUI
/// thread and blocks it until its request is answered.
class exiftool : public QObject {
public:
    exiftool() = delete;

    /// Queues one command text (arguments one a line, without the execute line) on the worker and returns its
    /// response, never null. The bridge must be running (`exiftool_worker_init`).
    static exif_response* start_task(const QByteArray& data);

    /// Every tag of `file_name` as ExifTool prints it ("-G1" group prefixes when `group_names`); an empty map
    /// when the name is refused (control characters, or not a regular file), ExifTool is not running, or no
    /// reply came in time.
    static exif_tag_map read_tags(QString file_name, bool group_names, bool debug_print);
    /// read_tags in two halves, so that the caller can work while ExifTool reads the file: the request is sent
    /// and returned at once (null when the name is refused, as read_tags refuses it) ...
    static exif_response* request_tags(const QString& file_name, bool group_names);
    /// ... and its tags are waited for here, as read_tags gives them (a null request gives an empty map).
    static exif_tag_map await_tags(exif_response* request, const QString& file_name, bool debug_print);

    /// Writes `tags` into `file_name` in place. Never leaves a backup copy: a "<file>_original" found
    /// afterwards was not made by this call. Entries whose key is not a plain tag name, or whose value holds a
    /// control character, are left out with a warning. False when the name is refused, no reply came in time,
    /// or ExifTool reports that the file was not updated.
    static bool write_tags(const QString& file_name, const exif_tag_map& tags);
    /// Whether the name's suffix (in any case) is that of a picture type our writers make and ExifTool writes no
    /// tags into at all (BMP, ICO, TGA, XPM, ...): `write_tags` on such a file fails without touching it.
    static bool writes_no_tags_into(const QString& file_name);

    /// A copy of `tags` without the tags that are never written back into a saved file, including every
    /// ExifTool pseudo-tag that acts on the file system or reads other files (whatever `keep_file_name` says).
    static exif_tag_map filter_tags_for_writing(const exif_tag_map& tags, bool keep_file_name);

    /// Stops the process, the worker and its thread; the next request starts them again. Does nothing while
    /// the bridge is stopped.
    static void shutdown();

    /// How long a request waits for its reply, in ms (60000).
    static int request_timeout_ms();
    /// Changes that wait; tests shorten it so a time-out costs them no minute.
    static void set_request_timeout_ms(int timeout_ms);

private:
    friend void exiftool_worker_init();

    static QThread* worker_thread;
    static exiftool_worker* worker;
    static std::atomic<int32_t> request_counter;
    static std::atomic<int> timeout_ms;
};

} // namespace ov
