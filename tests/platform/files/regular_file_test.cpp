#include "files/regular_file.h"

#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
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

} // namespace
