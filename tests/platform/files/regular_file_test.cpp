#include "files/regular_file.h"

#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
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
