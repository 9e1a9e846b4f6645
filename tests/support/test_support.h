#pragma once

#include "support/test_environment.h"
#include "support/test_files.h"

#include <QString>

/// Shows QString values as text in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace vexora_test {

/// read_file and write_file for a path the program's types hold.
inline std::string read_file(const QString& path) { return read_file(path.toStdString()); }
inline void write_file(const QString& path, const std::string& bytes) { write_file(path.toStdString(), bytes); }

/// A function's name as an assertion text gives it, which is the compiler's __PRETTY_FUNCTION__: GCC's form, the
/// one the program is built with and whose texts are pinned, or clang's.
inline const char* pretty_function([[maybe_unused]] const char* gcc, [[maybe_unused]] const char* clang)
{
#ifdef __clang__
    return clang;
#else
    return gcc;
#endif
}

} // namespace vexora_test
