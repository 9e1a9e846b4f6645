#pragma once

#include <QString>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace vexora_test {

/// Redirects a standard stream into a string for the lifetime of the object.
class capture_stream {
public:
    explicit capture_stream(std::ostream& stream) : stream(stream), previous(stream.rdbuf(buffer.rdbuf())) {}
    ~capture_stream() { stream.rdbuf(previous); }
    capture_stream(const capture_stream&) = delete;
    capture_stream& operator=(const capture_stream&) = delete;
    std::string text() const { return buffer.str(); }

private:
    std::ostream& stream;
    std::ostringstream buffer;
    std::streambuf* previous;
};

/// A fresh folder under this test process's private temporary root; removed with the root at exit.
std::string make_temp_dir(const std::string& prefix = "t");

/// The source tree, for fixtures kept in the repo.
inline std::string source_dir() { return VEXORA_SOURCE_DIR; }
inline std::string binary_dir() { return VEXORA_BINARY_DIR; }

/// Debian's interpreter: scripts in tests use its python3-* packages.
inline const char* python() { return "/usr/bin/python3"; }

/// Runs a program without a shell; returns its exit code and fills `output` with its standard output.
int run_program(const std::vector<std::string>& argv, std::string* output = nullptr, const std::string& input = {});

} // namespace vexora_test

/// Shows QString values as text in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
