#include "files/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regular_file {

std::string status::message() const
{
    switch (what) {
    case problem::none:
        return "ok";
    case problem::cannot_open:
    case problem::not_writable:
        return std::string("cannot be opened: ") + std::strerror(system_error);
    case problem::broken_link:
        return "a link that names no file";
    case problem::not_regular:
        return "not a regular file";
    case problem::too_large:
        return "larger than " + std::to_string(limit) + " bytes";
    case problem::io_failed:
        return std::string("cannot be read or written: ") + std::strerror(system_error);
    }
    return "unknown problem";
}

namespace {

status failed(problem what, int system_error = 0)
{
    status result;
    result.what = what;
    result.system_error = system_error;
    return result;
}

bool write_all(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put == 0)
            errno = EIO;
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// The longest name a Linux file system takes.
constexpr size_t name_max = 255;

// Cut to at most `size` bytes, never inside a UTF-8 sequence: callers on Qt turn the path into a QString and back.
std::string utf8_prefix(const std::string& text, size_t size)
{
    if (text.size() <= size)
        return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

// A new file `.<name>.` + six random characters + the name's suffix in `folder`, opened for writing. Mode 0600: a
// private picture is never open to others while it is written; the commit gives the final bits.
int create_new_file(const std::string& folder, const std::string& name, std::string& path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t random_count = 6;
    const size_t dot = name.rfind('.');
    std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot);
    // Two dots and the random part besides; a suffix too long to keep is no format's anyway.
    const size_t fixed = 2 + random_count;
    if (suffix.size() + fixed + 1 > name_max)
        suffix.clear();
    std::string stem = "." + utf8_prefix(name, name_max - fixed - suffix.size()) + ".";
    // The new file's name carries no control characters, so that a tool taking one name a line (ExifTool) can be
    // handed it whatever the target is called.
    const auto plain = [](char& c) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    };
    std::for_each(stem.begin(), stem.end(), plain);
    std::for_each(suffix.begin(), suffix.end(), plain);
    stem = folder + "/" + stem;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[random_count];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        path = stem;
        for (const unsigned char r : random)
            path += letters[r % (sizeof letters - 1)];
        path += suffix;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Where a save through a link goes: the file the link names, found by following every link on the way. The target
// itself when no link stands there.
status follow_link(const std::string& target, std::string& followed)
{
    followed = target;
    struct stat info;
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return {};
    char* const named = realpath(target.c_str(), nullptr);
    if (named == nullptr)
        return failed(errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? problem::broken_link
                                                                            : problem::cannot_open,
                      errno);
    followed = named;
    std::free(named);
    if (stat(followed.c_str(), &info) != 0)
        return failed(problem::cannot_open, errno);
    // A link to a folder or a device names no file a picture or a LUT could be.
    return S_ISREG(info.st_mode) ? status{} : failed(problem::not_regular);
}

// The umask, read without setting it: setting it, even for a moment, races with other threads of a host creating
// files. Nothing where /proc does not tell.
std::optional<mode_t> current_umask()
{
    const std::optional<std::string> text = read("/proc/self/status", 1 << 16);
    const std::string key = "\nUmask:";
    const size_t at = text ? text->find(key) : std::string::npos;
    if (at == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long bits = std::strtoul(text->c_str() + at + key.size(), &end, 8);
    if (end == text->c_str() + at + key.size())
        return std::nullopt;
    return static_cast<mode_t>(bits & 0777);
}

// The bits a new name ends with, as a file made for writing gets them. Failing that (a file system with bits of its
// own, such as FAT), the file keeps what it was made with, as any new file there would.
void give_new_name_bits(int fd)
{
    if (const std::optional<mode_t> mask = current_umask())
        fchmod(fd, 0666 & ~*mask);
}

// The new file takes the replaced one's owner, group and permission bits, as far as this process may give them, and
// never grants anyone access the replaced file did not. errno of a failure, else 0.
int take_attributes(int fd, const struct stat& replaced)
{
    struct stat own;
    if (fstat(fd, &own) != 0)
        return errno;
    if (own.st_uid != replaced.st_uid || own.st_gid != replaced.st_gid) {
        // Only a privileged process gives a file away; any process may give it a group it is in.
        if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0 && own.st_gid != replaced.st_gid)
            fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
        if (fstat(fd, &own) != 0)
            return errno;
    }
    mode_t bits = replaced.st_mode & 0777;
    // Another group than the old file's may hold people the old one kept out: it gets what the old file gave all.
    if (own.st_gid != replaced.st_gid)
        bits &= ~(070 & ~((bits & 07) << 3));
    if ((own.st_mode & 07777) == bits || fchmod(fd, bits) == 0)
        return 0;
    // A file system whose bits cannot be set (FAT) is fine as long as the file grants no more than the old one did.
    const int error = errno;
    return (own.st_mode & 0777 & ~bits) == 0 ? 0 : error;
}

} // namespace

int open_for_reading(const std::string& path, std::uint64_t max_bytes, status& result, links how)
{
    result = status{};
    result.limit = max_bytes;
    // O_NONBLOCK: opening a FIFO without a writer, or some devices, would otherwise wait for ever.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (how == links::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        // O_NOFOLLOW on a link gives ELOOP: the link is what was refused, not the open.
        result = failed(how == links::refuse && errno == ELOOP ? problem::not_regular : problem::cannot_open, errno);
        result.limit = max_bytes;
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        result = failed(problem::cannot_open, errno);
    } else if (!S_ISREG(info.st_mode)) {
        result = failed(problem::not_regular);
    } else if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        result = failed(problem::too_large);
        result.size = static_cast<std::uint64_t>(info.st_size);
    } else {
        result.size = static_cast<std::uint64_t>(info.st_size);
        // Reads of a regular file never block anyway; callers that hand the descriptor on get the usual mode.
        const int mode = fcntl(fd, F_GETFL);
        if (mode != -1)
            fcntl(fd, F_SETFL, mode & ~O_NONBLOCK);
        return fd;
    }
    result.limit = max_bytes;
    ::close(fd);
    return -1;
}

std::optional<std::string> read(const std::string& path, std::uint64_t max_bytes, status* result, links how)
{
    status local;
    status& outcome = result ? *result : local;
    const int fd = open_for_reading(path, max_bytes, outcome, how);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    bytes.resize(static_cast<size_t>(outcome.size));
    size_t have = 0;
    while (true) {
        // One byte more than the limit allows tells a file that grew while it was read.
        // Files whose size fstat does not know (those of /proc) grow the buffer as they are read.
        if (have == bytes.size()) {
            const std::uint64_t grown = have + std::max<size_t>(have, 4096);
            bytes.resize(static_cast<size_t>(std::min(grown, max_bytes) + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            outcome = failed(problem::io_failed, error);
            outcome.limit = max_bytes;
            return std::nullopt;
        }
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
        if (have > max_bytes)
            break;
    }
    ::close(fd);
    if (have > max_bytes) {
        outcome = failed(problem::too_large);
        outcome.limit = max_bytes;
        outcome.size = have;
        return std::nullopt;
    }
    bytes.resize(have);
    outcome.size = have;
    return bytes;
}

status replace(const std::string& path, std::string_view bytes, at_link link)
{
    replacement file(path, link);
    if (!file.made().ok())
        return file.made();
    if (!write_all(file.descriptor(), bytes.data(), bytes.size()))
        return failed(problem::io_failed, errno);
    return file.commit();
}

replacement::replacement(const std::string& named, at_link link, attributes from) : target(named), kept(from)
{
    const size_t slash = named.rfind('/');
    const std::string name = slash == std::string::npos ? named : named.substr(slash + 1);
    if (name.empty()) {
        creation = failed(problem::cannot_open, EISDIR);
        return;
    }
    if (link == at_link::write_through) {
        creation = follow_link(named, target);
        if (!creation.ok())
            return;
    }
    // Judged as the kernel would judge an open for writing (by the effective ids), though no open is made: that
    // would tell watchers of the file it had been written. A link about to be replaced is not the file it names.
    const int no_follow = link == at_link::replace ? AT_SYMLINK_NOFOLLOW : 0;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS | no_follow) != 0 && errno != ENOENT) {
        creation = failed(errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY
                              ? problem::not_writable
                              : problem::cannot_open,
                          errno);
        return;
    }
    const size_t target_slash = target.rfind('/');
    folder = target_slash == std::string::npos ? "." : target_slash == 0 ? "/" : target.substr(0, target_slash);
    // The name is the one asked for, not the one a link leads to: writers choose the format by its suffix.
    fd = create_new_file(folder, name, temporary);
    if (fd < 0) {
        creation = failed(problem::cannot_open, errno);
        temporary.clear();
    }
}

replacement::~replacement()
{
    if (fd >= 0)
        ::close(fd);
    if (!done && !temporary.empty())
        ::unlink(temporary.c_str());
}

status replacement::commit()
{
    if (!creation.ok() || done)
        return creation.ok() ? failed(problem::io_failed, EINVAL) : creation;
    done = true;
    int error = 0;
    struct stat own;
    struct stat standing;
    if (fstat(fd, &own) != 0 || lstat(temporary.c_str(), &standing) != 0)
        error = errno;
    // A writer that made its own file at the path (rather than writing into this one) leaves another file to take
    // the target's place; a link there fails the open, anything else but a file the sync.
    int other = -1;
    if (error == 0 && (own.st_dev != standing.st_dev || own.st_ino != standing.st_ino)) {
        other = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (other < 0)
            error = errno;
    }
    const int subject = other >= 0 ? other : fd;
    if (error == 0 && kept == attributes::of_replaced) {
        // Taken now, not when the object was made: what the file is at the moment it is replaced is what it keeps.
        struct stat replaced;
        if (lstat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
            error = take_attributes(subject, replaced);
        else
            give_new_name_bits(subject);
    }
    if (error == 0 && fsync(subject) != 0)
        error = errno;
    if (other >= 0)
        ::close(other);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    fd = -1;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failed(problem::io_failed, error);
    }
    // The rename itself must reach the disk for the new file to be there after a crash.
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        ::close(directory);
    }
    status result;
    result.size = static_cast<std::uint64_t>(standing.st_size);
    return result;
}

} // namespace regular_file
