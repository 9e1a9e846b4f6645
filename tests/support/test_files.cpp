/*
 * Moves whole files as raw bytes: binary mode leaves line ends alone, and stream buffer iterators,
 * unlike formatted input, keep white space.
 */
#include "support/test_files.h"

#include <fstream>
#include <iterator>

namespace vexora_test {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace vexora_test
