#include "files/regular_file.h"

#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vexora_test::read_file;
using vexora_test::write_file;
using regular_file::links;
using regular_file::problem;

size_t entries_in(const std::string& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

class regular_file_test : public ::testing::Test {
protected:
    std::string folder = vexora_test::make_temp_dir("files");
};

// Each of these would hang, exhaust memory or read the wrong thing if it were opened as it is named.
TEST_F(regular_file_test, what_is_not_a_small_regular_file_is_refused_before_anything_is_read)
{
    const std::string fifo = folder + "/last.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero_link = folder + "/zero.png";
    std::filesystem::create_symlink("/dev/zero", zero_link);
    const std::string huge = folder + "/huge.json";
    write_file(huge, "");
    std::filesystem::resize_file(huge, 4ull << 30); // sparse: nothing of it is ever written
    const std::string good = folder + "/good.txt";
    write_file(good, "abc");
    const std::string good_link = folder + "/good_link.txt";
    std::filesystem::create_symlink(good, good_link);

    struct refusal {
        std::string path;
        links how;
        problem expected;
        int system_error;
    };
    const refusal cases[] = {
        {folder + "/missing", links::follow, problem::cannot_open, ENOENT},
        {folder, links::follow, problem::not_regular, 0},
        {fifo, links::follow, problem::not_regular, 0},
        {zero_link, links::follow, problem::not_regular, 0},
        {"/dev/null", links::follow, problem::not_regular, 0},
        {huge, links::follow, problem::too_large, 0},
        {good_link, links::refuse, problem::not_regular, ELOOP},
    };
    for (const refusal& c : cases) {
        regular_file::status opened;
        EXPECT_EQ(regular_file::open_for_reading(c.path, 1 << 20, opened, c.how), -1) << c.path;
        EXPECT_EQ(opened.what, c.expected) << c.path;
        EXPECT_EQ(opened.system_error, c.system_error) << c.path;
        regular_file::status read;
        EXPECT_FALSE(regular_file::read(c.path, 1 << 20, &read, c.how)) << c.path;
        EXPECT_EQ(read.what, c.expected) << c.path << ": " << read.message();
    }

    regular_file::status opened;
    EXPECT_EQ(regular_file::read(huge, 1 << 20, &opened), std::nullopt);
    EXPECT_EQ(opened.message(), "larger than 1048576 bytes");
    EXPECT_EQ(opened.size, 4ull << 30);
    EXPECT_EQ(regular_file::read(good_link, 16), "abc");
}

TEST_F(regular_file_test, reads_whole_files_up_to_the_limit_and_files_whose_size_is_unknown)
{
    const std::string path = folder + "/preset.json";
    const std::string bytes = std::string(10000, 'x') + '\0' + "tail";
    write_file(path, bytes);

    regular_file::status result;
    EXPECT_EQ(regular_file::read(path, bytes.size(), &result), bytes);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.size, bytes.size());
    EXPECT_EQ(regular_file::read(path, bytes.size() - 1, &result), std::nullopt);
    EXPECT_EQ(result.what, problem::too_large);

    const int fd = regular_file::open_for_reading(path, bytes.size(), result);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);

    // fstat says 0 bytes for /proc files; they are read all the same, and bounded all the same.
    const std::optional<std::string> status_text = regular_file::read("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status_text);
    EXPECT_NE(status_text->find("Name:"), std::string::npos);
    EXPECT_EQ(regular_file::read("/proc/self/status", 10, &result), std::nullopt);
    EXPECT_EQ(result.what, problem::too_large);
}

TEST_F(regular_file_test, replace_writes_a_new_file_and_replaces_a_link_without_writing_through_it)
{
    const std::string path = folder + "/a.json";
    ASSERT_TRUE(regular_file::replace(path, "first").ok());
    EXPECT_EQ(read_file(path), "first");
    const mode_t umask_bits = umask(0);
    umask(umask_bits);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~umask_bits);

    const std::string elsewhere = vexora_test::make_temp_dir("elsewhere") + "/kept";
    write_file(elsewhere, "someone else's");
    const std::string link = folder + "/b.json";
    std::filesystem::create_symlink(elsewhere, link);
    ASSERT_TRUE(regular_file::replace(link, "second").ok());
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(link), "second");
    EXPECT_EQ(read_file(elsewhere), "someone else's");
    EXPECT_EQ(entries_in(folder), 2u);

    const regular_file::status missing = regular_file::replace(folder + "/no/such/folder/c.json", "x");
    EXPECT_EQ(missing.what, problem::cannot_open);
    EXPECT_EQ(missing.system_error, ENOENT);
}

// A full disk, played by a file-size limit: the old file stays whole and nothing is left beside it.
TEST_F(regular_file_test, a_write_that_fails_part_way_leaves_the_old_file_whole)
{
    const std::string path = folder + "/preset.json";
    const std::string old_bytes(145 * 1024, 'o');
    ASSERT_TRUE(regular_file::replace(path, old_bytes).ok());

    const regular_file::status result = [&] {
        const vexora_test::scoped_file_size_limit full(8 * 1024);
        return regular_file::replace(path, std::string(150 * 1024, 'n'));
    }();

    EXPECT_EQ(result.what, problem::io_failed);
    EXPECT_EQ(result.system_error, EFBIG);
    EXPECT_EQ(read_file(path), old_bytes);
    EXPECT_EQ(entries_in(folder), 1u);
}

// The ways a writer hands its bytes to a replacement: through its descriptor, by opening its path (image encoders),
// or by making a file of its own at that path and renaming it there.
enum class writer { descriptor, opens_path, renames_onto_path };

void write_through(const regular_file::replacement& file, writer how, const std::string& bytes)
{
    if (how == writer::descriptor) {
        ASSERT_EQ(::write(file.descriptor(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
    } else if (how == writer::opens_path) {
        write_file(file.path(), bytes);
    } else {
        const std::string own = file.path() + ".own";
        write_file(own, bytes);
        ASSERT_EQ(rename(own.c_str(), file.path().c_str()), 0);
    }
}

TEST_F(regular_file_test, a_replacement_takes_the_targets_place_only_at_its_commit)
{
    const std::string elsewhere = vexora_test::make_temp_dir("elsewhere") + "/kept.jpg";
    struct replacement_case {
        const char* name;
        writer how;
        const char* standing; ///< what is at the target before: nothing, a file or a link to a file elsewhere
    };
    const replacement_case cases[] = {
        {"new.jpg", writer::descriptor, "nothing"},      {"old.jpg", writer::opens_path, "file"},
        {"link.jpg", writer::renames_onto_path, "link"}, {"old.tif", writer::descriptor, "file"},
        {"link.png", writer::opens_path, "link"},        {"new", writer::renames_onto_path, "nothing"},
    };
    const mode_t umask_bits = umask(0);
    umask(umask_bits);
    for (const replacement_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(elsewhere, "someone else's");
        const std::string target = folder + "/" + c.name;
        if (std::string(c.standing) == "file")
            write_file(target, "old bytes");
        else if (std::string(c.standing) == "link")
            std::filesystem::create_symlink(elsewhere, target);
        const std::string before = std::string(c.standing) == "nothing" ? "" : read_file(target);

        regular_file::replacement file(target);
        ASSERT_TRUE(file.made().ok()) << file.made().message();
        // Hidden, beside the target, and ending as the target does so that a writer picks the same format.
        const std::string name = std::filesystem::path(file.path()).filename();
        EXPECT_EQ(std::filesystem::path(file.path()).parent_path(), folder);
        EXPECT_EQ(name.rfind(std::string(".") + c.name + ".", 0), 0u) << name;
        if (std::filesystem::path(c.name).has_extension()) {
            EXPECT_EQ(std::filesystem::path(name).extension(), std::filesystem::path(c.name).extension()) << name;
        }
        write_through(file, c.how, "new bytes");
        EXPECT_EQ(std::string(c.standing) == "nothing" ? "" : read_file(target), before)
            << "untouched until the commit";

        const regular_file::status committed = file.commit();
        ASSERT_TRUE(committed.ok()) << committed.message();
        EXPECT_EQ(committed.size, 9u);
        EXPECT_FALSE(std::filesystem::is_symlink(target));
        EXPECT_EQ(read_file(target), "new bytes");
        EXPECT_EQ(read_file(elsewhere), "someone else's");
        struct stat info;
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~umask_bits);
        EXPECT_FALSE(std::filesystem::exists(file.path()));
        EXPECT_EQ(file.commit().what, problem::io_failed) << "a second commit has nothing to commit";
    }
    EXPECT_EQ(entries_in(folder), std::size(cases));
}

// Whatever stops a replacement, the target keeps its bytes and nothing is left beside it.
TEST_F(regular_file_test, a_replacement_that_fails_or_is_dropped_leaves_the_target_whole)
{
    const std::string target = folder + "/photo.jpg";
    const std::string old_bytes(96 * 1024, 'o');
    const std::string new_bytes(100 * 1024, 'n');
    struct failure_case {
        const char* name;
        std::function<regular_file::status(regular_file::replacement&)> run;
        problem expected;
        int system_error;
    };
    const failure_case cases[] = {
        {"dropped before the commit",
         [&](regular_file::replacement& file) {
             write_file(file.path(), new_bytes);
             return regular_file::status{};
         },
         problem::none, 0},
        {"a full disk under a path writer",
         [&](regular_file::replacement& file) {
             const vexora_test::scoped_file_size_limit full(20000);
             std::FILE* out = std::fopen(file.path().c_str(), "w+b");
             const bool written = std::fwrite(new_bytes.data(), 1, new_bytes.size(), out) == new_bytes.size();
             const bool closed = std::fclose(out) == 0;
             EXPECT_FALSE(written && closed);
             return regular_file::status{};
         },
         problem::none, 0},
        {"a writer that left a link at the path",
         [&](regular_file::replacement& file) {
             std::filesystem::remove(file.path());
             std::filesystem::create_symlink("/dev/null", file.path());
             return file.commit();
         },
         problem::io_failed, ELOOP},
        {"a folder standing at the target",
         [&](regular_file::replacement& file) {
             write_file(file.path(), new_bytes);
             std::filesystem::remove(target);
             std::filesystem::create_directory(target);
             write_file(target + "/inside", "x");
             return file.commit();
         },
         problem::io_failed, EISDIR},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(target);
        write_file(target, old_bytes);
        regular_file::status result;
        {
            regular_file::replacement file(target);
            ASSERT_TRUE(file.made().ok());
            result = c.run(file);
        }
        EXPECT_EQ(result.what, c.expected) << result.message();
        EXPECT_EQ(result.system_error, c.system_error);
        if (std::filesystem::is_directory(target)) {
            EXPECT_EQ(entries_in(target), 1u);
        } else {
            EXPECT_EQ(read_file(target), old_bytes);
        }
        EXPECT_EQ(entries_in(folder), 1u);
    }

    const regular_file::replacement missing(folder + "/no/such/folder/photo.jpg");
    EXPECT_EQ(missing.made().what, problem::cannot_open);
    EXPECT_EQ(missing.made().system_error, ENOENT);
    EXPECT_EQ(missing.descriptor(), -1);
    EXPECT_TRUE(missing.path().empty());
}

mode_t current_umask()
{
    const mode_t bits = umask(0);
    umask(bits);
    return bits;
}

struct stat status_of(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// A replaced file's permission bits survive the save, by every way of writing; a new name gets what a new file
// gets. While it is written the new file is open to nobody else.
TEST_F(regular_file_test, a_replaced_file_keeps_its_permission_bits)
{
    struct mode_case {
        mode_t before;
        mode_t after;
    };
    // Set-id bits are never carried over: the new file is other bytes than the ones they were granted for.
    const mode_case cases[] = {{0600, 0600}, {0664, 0664}, {0751, 0751}, {0400, 0400}, {06755, 0755}};
    for (const mode_case& c : cases) {
        for (const writer how : {writer::descriptor, writer::opens_path, writer::renames_onto_path}) {
            SCOPED_TRACE(testing::Message() << std::oct << c.before << " written as " << int(how));
            const std::string target = folder + "/kept.png";
            std::filesystem::remove(target);
            write_file(target, "old");
            ASSERT_EQ(chmod(target.c_str(), c.before), 0);
            if (access(target.c_str(), W_OK) != 0)
                continue; // a read-only file is refused to all but root; its own test says how
            regular_file::replacement file(target);
            ASSERT_TRUE(file.made().ok()) << file.made().message();
            EXPECT_EQ(status_of(file.path()).st_mode & 077, 0u) << "others could read the picture while written";
            write_through(file, how, "new");
            ASSERT_TRUE(file.commit().ok());
            EXPECT_EQ(read_file(target), "new");
            EXPECT_EQ(status_of(target).st_mode & 07777, c.after);
        }
        std::filesystem::remove(folder + "/kept.png");
        const std::string by_bytes = folder + "/kept.cube";
        write_file(by_bytes, "old");
        ASSERT_EQ(chmod(by_bytes.c_str(), c.before), 0);
        if (access(by_bytes.c_str(), W_OK) == 0) {
            ASSERT_TRUE(regular_file::replace(by_bytes, "new").ok());
            EXPECT_EQ(status_of(by_bytes).st_mode & 07777, c.after);
        }
        std::filesystem::remove(by_bytes);
    }

    const std::string fresh = folder + "/fresh.cube";
    ASSERT_TRUE(regular_file::replace(fresh, "new").ok());
    EXPECT_EQ(status_of(fresh).st_mode & 07777, 0666 & ~current_umask());
    EXPECT_EQ(entries_in(folder), 1u);
}

// With write_through, a link standing at the name is followed: the file it names is replaced, keeping its bits, the
// new file is made beside that file, and the link stays. Without it, the link gives way (the preset folders' rule).
TEST_F(regular_file_test, a_save_through_a_link_replaces_the_file_it_names_and_keeps_the_link)
{
    const std::string library = vexora_test::make_temp_dir("library");
    const std::string photo = library + "/IMG_0001.jpg";
    const std::string link = folder + "/photo.jpg";
    const std::string second = folder + "/second.jpg"; // a link to the link
    std::filesystem::create_symlink("../" + std::filesystem::path(library).filename().string() + "/IMG_0001.jpg",
                                    link);
    std::filesystem::create_symlink("photo.jpg", second);
    for (const std::string& name : {link, second}) {
        SCOPED_TRACE(name);
        write_file(photo, "old");
        ASSERT_EQ(chmod(photo.c_str(), 0640), 0);
        const ino_t inode = status_of(photo).st_ino;
        {
            regular_file::replacement file(name, regular_file::at_link::write_through);
            ASSERT_TRUE(file.made().ok()) << file.made().message();
            EXPECT_EQ(std::filesystem::path(file.path()).parent_path(), library) << "one file system: the named one's";
            EXPECT_EQ(std::filesystem::path(file.path()).extension(), ".jpg");
            write_through(file, writer::opens_path, "new");
            ASSERT_TRUE(file.commit().ok());
        }
        EXPECT_EQ(read_file(photo), "new");
        EXPECT_NE(status_of(photo).st_ino, inode);
        EXPECT_EQ(status_of(photo).st_mode & 07777, 0640u);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_TRUE(std::filesystem::is_symlink(second));
        EXPECT_EQ(entries_in(library), 1u);
        EXPECT_EQ(entries_in(folder), 2u);
    }
    ASSERT_TRUE(regular_file::replace(second, "bytes", regular_file::at_link::write_through).ok());
    EXPECT_EQ(read_file(photo), "bytes");
    EXPECT_TRUE(std::filesystem::is_symlink(second));

    // Where the link leads to no file, nothing is made and nothing changes.
    std::filesystem::create_symlink(library + "/gone.jpg", folder + "/dangling.jpg");
    std::filesystem::create_symlink("loop_b.jpg", folder + "/loop_a.jpg");
    std::filesystem::create_symlink("loop_a.jpg", folder + "/loop_b.jpg");
    std::filesystem::create_symlink(library, folder + "/folder.jpg");
    std::filesystem::create_symlink("/dev/null", folder + "/device.jpg");
    struct refusal {
        const char* name;
        problem expected;
        int system_error;
        const char* message;
    };
    const refusal refusals[] = {
        {"dangling.jpg", problem::broken_link, ENOENT, "a link that names no file"},
        {"loop_a.jpg", problem::broken_link, ELOOP, "a link that names no file"},
        {"folder.jpg", problem::not_regular, 0, "not a regular file"},
        {"device.jpg", problem::not_regular, 0, "not a regular file"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const std::string path = folder + "/" + r.name;
        const std::filesystem::path before = std::filesystem::read_symlink(path);
        const regular_file::replacement file(path, regular_file::at_link::write_through);
        EXPECT_EQ(file.made().what, r.expected);
        EXPECT_EQ(file.made().system_error, r.system_error);
        EXPECT_EQ(file.made().message(), r.message);
        EXPECT_TRUE(file.path().empty());
        const regular_file::status replaced = regular_file::replace(path, "x", regular_file::at_link::write_through);
        EXPECT_EQ(replaced.what, r.expected);
        EXPECT_EQ(std::filesystem::read_symlink(path), before);
    }
    EXPECT_EQ(entries_in(folder), 7u);
    EXPECT_EQ(entries_in(library), 1u);

    // The program's own folders keep their rule: the link is replaced, the file it names is not written.
    ASSERT_TRUE(regular_file::replace(link, "preset").ok());
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(link), "preset");
    EXPECT_EQ(read_file(photo), "bytes");
}

// What an unprivileged user's save meets, in a child that becomes "nobody" when the tests run as root (as CI does;
// root may write anything) and stays this user otherwise. The body's report comes back through a pipe.
std::string as_unprivileged_user(const std::function<std::string()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string report;
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                report = "could not become nobody";
        }
        if (report.empty())
            report = body();
        const bool sent = write(channel[1], report.data(), report.size()) == ssize_t(report.size());
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? report : "child failed: " + report;
}

std::string outcome(const regular_file::status& result)
{
    return result.ok() ? "ok" : result.message();
}

// A file the user may not write is refused before anything is made, and left as it was; where the process may not
// give the new file the old one's group, its group gets no more than the old file gave everyone.
TEST_F(regular_file_test, read_only_files_are_refused_and_groups_never_widen)
{
    const bool root = geteuid() == 0;
    const passwd* nobody = getpwnam("nobody");
    const uid_t user = !root ? geteuid() : nobody ? nobody->pw_uid : 65534;
    const gid_t group = !root ? getegid() : nobody ? nobody->pw_gid : 65534;
    // Below /tmp, not this process's private folder, which only its own user may enter.
    char pattern[] = "/tmp/vexora-unprivileged-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string shared = pattern;
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const auto make = [&](const std::string& name, uid_t owner, gid_t owner_group, mode_t mode) {
        const std::string path = shared + "/" + name;
        write_file(path, "old " + name);
        EXPECT_EQ(chown(path.c_str(), owner, owner_group), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    };
    const std::string read_only = make("read-only.jpg", user, group, 0444);
    // Only root can set up a file of another user, or of a group the child is not in.
    const std::string others = root ? make("root's.jpg", 0, 0, 0644) : "";
    const std::string foreign_group = root ? make("group.cube", user, 0, 0664) : "";
    const std::string private_group = root ? make("private.cube", user, 0, 0660) : "";
    const std::string given_away = root ? make("given-away.cube", user, group, 0640) : "";
    const size_t entries = entries_in(shared);

    const std::string report = as_unprivileged_user([&] {
        std::string text;
        for (const std::string& path : {read_only, others}) {
            if (path.empty())
                continue;
            const regular_file::replacement file(path);
            text += outcome(file.made()) + (file.path().empty() ? "" : " made") + "; ";
            text += outcome(regular_file::replace(path, "new", regular_file::at_link::write_through)) + "\n";
        }
        for (const std::string& path : {foreign_group, private_group})
            if (!path.empty())
                text += outcome(regular_file::replace(path, "new")) + "\n";
        return text;
    });
    const std::string refused = "cannot be opened: Permission denied; cannot be opened: Permission denied\n";
    EXPECT_EQ(report, root ? refused + refused + "ok\nok\n" : refused);
    EXPECT_EQ(read_file(read_only), "old read-only.jpg");
    EXPECT_EQ(status_of(read_only).st_mode & 07777, 0444u);

    if (root) {
        EXPECT_EQ(read_file(others), "old root's.jpg");
        EXPECT_EQ(read_file(foreign_group), "new");
        EXPECT_EQ(status_of(foreign_group).st_gid, group);
        EXPECT_EQ(status_of(foreign_group).st_mode & 07777, 0644u) << "the group gets what everyone got";
        EXPECT_EQ(status_of(private_group).st_mode & 07777, 0600u);
        // Root may give the new file away: it keeps the old one's owner and group.
        ASSERT_TRUE(regular_file::replace(given_away, "new").ok());
        EXPECT_EQ(status_of(given_away).st_uid, user);
        EXPECT_EQ(status_of(given_away).st_gid, group);
        EXPECT_EQ(status_of(given_away).st_mode & 07777, 0640u);
    }
    EXPECT_EQ(entries_in(shared), entries) << "nothing made beside them";
    std::filesystem::remove_all(shared);
}

// Names at the file system's limit still get a new file beside them, and a long name is cut only between
// characters, as callers on Qt turn the path into text and back.
TEST_F(regular_file_test, a_replacement_of_a_name_at_the_length_limit_keeps_whole_characters)
{
    // 254 bytes: kept whole, the name's part would end inside the second "ä".
    const std::string umlauts = std::string(241, 'a') + "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4.jpeg";
    const std::string names[] = {umlauts, "x." + std::string(252, 's'), std::string(255, 'n')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string target = folder + "/" + name;
        regular_file::replacement file(target);
        ASSERT_TRUE(file.made().ok()) << file.made().message();
        const std::string made = std::filesystem::path(file.path()).filename();
        EXPECT_LE(made.size(), 255u);
        if (name == umlauts) {
            EXPECT_EQ(std::filesystem::path(made).extension(), std::filesystem::path(name).extension());
        }
        // No UTF-8 sequence is cut: each lead byte 0xC3 is followed by its continuation byte.
        for (size_t i = 0; i < made.size(); ++i)
            if (static_cast<unsigned char>(made[i]) == 0xC3) {
                ASSERT_LT(i + 1, made.size());
                EXPECT_EQ(static_cast<unsigned char>(made[i + 1]), 0xA4);
            }
        write_through(file, writer::descriptor, "x");
        ASSERT_TRUE(file.commit().ok());
        EXPECT_EQ(read_file(target), "x");
    }
    EXPECT_EQ(entries_in(folder), 3u);
}

// A tool given the new file's path one name a line (ExifTool) must not meet a line break in it, whatever the target
// is called; the target still gets its own name.
TEST_F(regular_file_test, a_replacement_of_a_name_with_control_characters_makes_a_plainly_named_file)
{
    const std::string name = "line\nbreak\x7f\x01.j\tpg";
    const std::string target = folder + "/" + name;
    regular_file::replacement file(target);
    ASSERT_TRUE(file.made().ok()) << file.made().message();
    const std::string made = std::filesystem::path(file.path()).filename();
    EXPECT_EQ(made.rfind(".line_break__.j_pg.", 0), 0u) << made;
    EXPECT_EQ(made.substr(made.size() - 5), ".j_pg");
    write_through(file, writer::opens_path, "x");
    ASSERT_TRUE(file.commit().ok());
    EXPECT_EQ(read_file(target), "x");
    EXPECT_EQ(entries_in(folder), 1u);
}

} // namespace
