#pragma once

#include <exception>
#include <string>

namespace ov {

/// The toolkit's error for unsupported input. The constructor already writes the message and a line end to
/// std::cerr, so every constructed exception leaves one line on the error stream, thrown or not.
class exception : public std::exception {
public:
    explicit exception(const std::string& message);
    const char* what() const noexcept override;

private:
    std::string message;
};

/// Returns when `condition` holds; otherwise throws a std::string (not a std::exception) of the form
/// `assert "<expression>" failed at <file>:<line> in <function>\n`. Active in every build type.
void check_assertion(bool condition, const char* file, int line, const char* function, const char* expression);

/// Throws a default-constructed std::bad_alloc; called after a raw buffer allocation returned null.
[[noreturn]] void throw_bad_alloc();

/// The text of a caught exception: what() of a std::exception, the text of a thrown std::string (the
/// assertion check's form), else "unknown exception"; "" for an empty pointer.
/// Any thread.
std::string exception_text(const std::exception_ptr& error);

} // namespace ov

/// Collects the source location, the enclosing function's full signature and the expression as written.
#define OV_ASSERT(expr) ::ov::check_assertion(static_cast<bool>(expr), __FILE__, __LINE__, __PRETTY_FUNCTION__, #expr)
