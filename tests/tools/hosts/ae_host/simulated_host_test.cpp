// The effect host's project files: what it saves it loads back, and a file that is not a project, or claims more
// than it holds, is refused before anything is allocated by its claims.
#include "simulated_host.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using ae_host::simulated_host;

TEST(ae_simulated_host, a_saved_project_loads_back_block_for_block)
{
    const std::string file = vexora_test::make_temp_dir("project") + "/project.bin";
    // An empty block, one with line feeds at both ends and the bytes 0 and 255 inside, and one of
    // 70000 bytes, more than 16 bits can count. Line feeds also separate the parts of the file, so
    // only the stored size can tell where a block ends.
    const std::vector<std::vector<uint8_t>> blocks = {{}, {'\n', 0, 255, '\n'}, std::vector<uint8_t>(70000, 7)};
    std::string error;
    ASSERT_TRUE(simulated_host::save_project(file, blocks, &error)) << error;
    std::vector<std::vector<uint8_t>> loaded;
    ASSERT_TRUE(simulated_host::load_project(file, loaded, &error)) << error;
    EXPECT_EQ(loaded, blocks);
}

TEST(ae_simulated_host, a_project_is_refused_for_what_it_claims_beyond_its_bytes)
{
    const std::string dir = vexora_test::make_temp_dir("projects");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    // Reading this one never reaches an end. The link itself is harmless; what it points to has to
    // be looked at.
    fs::create_symlink("/dev/zero", dir + "/zero");
    const std::string header = "ae_host project 1\n";
    const struct {
        const char* what;
        // After the header come the block count and then, for each block, its size, its bytes and
        // a line feed. With "4\nabc\n" four bytes are left, but the block and its line feed need
        // five, so it is refused.
        std::string bytes;
        // Blocks are numbered from 1. Twenty nines exceed 64 bits and are reported as no size
        // instead of wrapping to a smaller number.
        std::string error;
    } cases[] = {
        {"a block claiming 1 GiB", header + "1\n1073741824\nabc\n",
         "block 1 of 1 claims more bytes than the file has"},
        {"a block one byte longer than the file", header + "1\n4\nabc\n", "block 1 of 1 claims more bytes than the file has"},
        {"more blocks than bytes", header + "999999999999\n0\n\n",
         "block 2 of 999999999999 has no size"},
        {"a size of twenty digits", header + "1\n99999999999999999999\nabc\n", "block 1 of 1 has no size"},
        {"a size that is no number", header + "1\n-3\nabc\n", "block 1 of 1 has no size"},
        {"no line feed after a block", header + "1\n3\nabcd", "block 1 of 1 does not end where its size says"},
        {"bytes after the last block", header + "1\n3\nabc\nmore", "bytes after the last block"},
        {"another header", "ae_host project 2\n0\n", "not an ae_host project"},
        {"no count", header, "no block count"},
    };
    for (const auto& c : cases) {
        const std::string file = dir + "/project.bin";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        // Starts out filled, to show that a refused file leaves the caller's blocks alone.
        std::vector<std::vector<uint8_t>> blocks = {{1, 2}};
        std::string error;
        EXPECT_FALSE(simulated_host::load_project(file, blocks, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(blocks, (std::vector<std::vector<uint8_t>>{{1, 2}})) << "unchanged: " << c.what;
    }
    for (const char* name : {"fifo", "zero", "missing"}) {
        std::vector<std::vector<uint8_t>> blocks;
        std::string error;
        EXPECT_FALSE(simulated_host::load_project(dir + "/" + name, blocks, &error)) << name;
        // Only the missing file reports the system's own reason; the pipe and the device exist and
        // are refused by their kind.
        EXPECT_EQ(error, std::string(name) == "missing" ? "cannot be opened: No such file or directory"
                                                        : "not a regular file");
    }
}

} // namespace
