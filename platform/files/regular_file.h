#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Files that outside data names (a setting, a preset, the registry store, a project, a LUT or a picture) are opened
// here, so that a FIFO or a device never holds the caller and a huge file is refused before it is read; files a
// user keeps are replaced whole, never cut short. Free of Qt and position-independent: the program, the plug-ins,
// the installer and the simulated hosts all use it.
namespace regular_file {

/// Why a file was not opened, read or replaced.
enum class problem {
    none,
    cannot_open,  ///< open failed; `system_error` says why
    not_regular,  ///< a folder, FIFO, device or socket (or a link, where links are refused)
    too_large,    ///< more bytes than the caller allows
    io_failed,    ///< a read, write, sync or rename failed; `system_error` says why
    not_writable, ///< a file this process may not write, as an open for writing would find; `system_error` says why
    broken_link,  ///< a link that names no file (nothing there, or a loop of links)
};

/// The outcome of a call: `ok()` or what went wrong, with a message for the user.
struct status {
    problem what = problem::none;
    int system_error = 0;   ///< errno of the failed call (cannot_open, io_failed)
    std::uint64_t size = 0; ///< the file's size when it was opened
    std::uint64_t limit = 0;

    bool ok() const { return what == problem::none; }
    /// One line in English, e.g. "not a regular file" or "larger than 1048576 bytes"; a file that may not be written
    /// reads as one that cannot be opened.
    std::string message() const;
};

/// Whether a link standing at the path is followed (a user's own link to a picture) or refused (store files).
enum class links { follow, refuse };

/// Opens an existing file for reading without blocking in open, and keeps it only when fstat says it is a regular
/// file of at most `max_bytes`. Returns the descriptor (close-on-exec, back in blocking mode; the caller closes it)
/// with `result.size` set, or -1 with `result` saying why. Any thread.
int open_for_reading(const std::string& path, std::uint64_t max_bytes, status& result, links how = links::follow);

/// Reads a whole regular file of at most `max_bytes` (opened as open_for_reading does; a file that grows past the
/// limit while it is read is refused too). Nothing when it cannot; `result`, when given, says why.
std::optional<std::string> read(const std::string& path, std::uint64_t max_bytes, status* result = nullptr,
                                links how = links::follow);

/// What a save does with a link standing at the name it replaces.
enum class at_link {
    replace,       ///< the link gives way to the new file (the program's own folders: nobody chose the name)
    write_through, ///< the file the link names is replaced and the link stays (a name the user chose)
};

/// Whose owner, group and permission bits the new file ends with.
enum class attributes {
    of_replaced, ///< the replaced file's, as far as they may be set; a new name gets 0666 less the umask
    of_writer,   ///< what the writer gives it (it is made 0600, owned by this process), as a copy has its source's
};

/// Replaces the file at `path` with `bytes` through a `replacement`: a failure (a full disk included) leaves the old
/// file whole, and the new file keeps the old one's permissions. Any thread.
status replace(const std::string& path, std::string_view bytes, at_link link = at_link::replace);

/// A new file beside `target` that takes its place only when `commit()` succeeds, for writers that want a path of
/// their own (picture encoders, ExifTool) or a descriptor. A target this process may not write is refused before
/// anything is made (`not_writable`); with `at_link::write_through` a link at `target` is followed to the file it
/// names, whose folder then holds the new file, and a link that names no file is refused (`broken_link`, or
/// `not_regular` for a folder or device). The new file is `.<name>.XXXXXX<suffix>`, `<name>` and `<suffix>` (from
/// the last dot, ".jpg") being `target`'s own, so that writers choosing a format by the name choose the same one,
/// and control characters of the name are '_' in it; it is made empty, readable and writable by this process's
/// user alone. The commit gives it its final attributes (`attributes`). Until the commit the target is untouched;
/// an object destroyed uncommitted removes its file. One thread at a time.
class replacement {
public:
    explicit replacement(const std::string& target, at_link link = at_link::replace,
                         attributes from = attributes::of_replaced);
    ~replacement();
    replacement(const replacement&) = delete;
    replacement& operator=(const replacement&) = delete;

    /// Whether the new file was made; when not, `made().message()` says why and `commit()` returns it.
    const status& made() const { return creation; }
    /// The new file's path, for writers that open it themselves (empty when it was not made).
    const std::string& path() const { return temporary; }
    /// The new file, open for writing at offset 0 (close-on-exec; this object closes it); -1 when not made.
    int descriptor() const { return fd; }
    /// Gives the new file (whatever stands at its path, should a writer have replaced it) the replaced file's
    /// permission bits (never the set-id bits), and its owner and group where this process may set them; where the
    /// group cannot be kept, the new file's group gets no more than the old file gave everyone. Then syncs it,
    /// renames it over the target and syncs the folder; `size` is the committed file's. A failure removes the new
    /// file and leaves the target as it was. Call once.
    status commit();

private:
    std::string target; ///< the file replaced: the one a followed link names
    std::string folder;
    std::string temporary;
    status creation;
    attributes kept;
    int fd = -1;
    bool done = false;
};

} // namespace regular_file
