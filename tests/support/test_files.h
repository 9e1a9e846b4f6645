#pragma once

// Whole files in and out, for tests of the program and of the plug-in side alike (no Qt).
#include <string>

namespace vexora_test {

/// The whole file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
/// Writes the bytes to a file, replacing what it held.
void write_file(const std::string& path, const std::string& bytes);

} // namespace vexora_test
