#pragma once

// What every test process has, Qt or not: a private temporary root with its own HOME, XDG folders and registry
// root, fresh folders below it, and a way to run a program without a shell.
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vexora_test {

/// Makes this process's private temporary root and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
/// XDG_RUNTIME_DIR and VEXORA_REGISTRY_ROOT into it. Called once by each test main; empty on failure.
std::string make_private_environment();

/// Removes the private temporary root (at the end of the test main).
void remove_private_environment();

/// The private temporary root.
const std::string& private_root();

/// A fresh folder under this test process's private temporary root; removed with the root at exit.
std::string make_temp_dir(const std::string& prefix = "t");

/// The source tree, for fixtures kept in the repo.
inline std::string source_dir() { return VEXORA_SOURCE_DIR; }
inline std::string binary_dir() { return VEXORA_BINARY_DIR; }

/// Debian's interpreter: scripts in tests use its python3-* packages.
inline const char* python() { return "/usr/bin/python3"; }

/// Runs a program (looked up on PATH when the name has no "/") without a shell, feeding it `input`; returns its
/// exit code, or -1 when it cannot start, is killed or runs longer than five minutes. With `output` its standard
/// output is captured there, with `errors` its standard error; what is not captured goes to this process's own.
int run_program(const std::vector<std::string>& argv, std::string* output = nullptr, const std::string& input = {},
                std::string* errors = nullptr);

/// Sets (with nullopt: unsets) an environment variable for one scope, then puts the old value back.
class scoped_env {
public:
    scoped_env(const char* name, const std::optional<std::string>& value);
    ~scoped_env();
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

/// Lets this process write files of at most `bytes` bytes for one scope: a full disk, without privileges. A write
/// past the limit fails with EFBIG (SIGXFSZ is ignored meanwhile).
class scoped_file_size_limit {
public:
    explicit scoped_file_size_limit(std::uint64_t bytes);
    ~scoped_file_size_limit();
    scoped_file_size_limit(const scoped_file_size_limit&) = delete;
    scoped_file_size_limit& operator=(const scoped_file_size_limit&) = delete;

private:
    std::uint64_t previous_limit;
    void (*previous_handler)(int);
};

/// Puts a stand-in `xdg-open` first on PATH for one scope. It records each call's arguments, each ended by a zero
/// byte after a line with their count, in the file `calls()` names.
class fake_xdg_open {
public:
    fake_xdg_open();
    const std::string& calls() const { return calls_file; }
    /// The recorded calls: one vector of arguments per call.
    std::vector<std::vector<std::string>> recorded() const;

private:
    std::string folder;
    std::string calls_file;
    std::optional<scoped_env> path;
};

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

} // namespace vexora_test
