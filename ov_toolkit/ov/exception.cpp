/*
 * Reports errors either as an exception that logs itself when built or as a failed check thrown as
 * plain text, and turns a caught error back into text.
 */
#include "ov/exception.h"

#include <iostream>
#include <new>

namespace ov {

exception::exception(const std::string& message) : message(message)
{
    std::cerr << this->message << std::endl;
}

const char* exception::what() const noexcept
{
    return message.c_str();
}

void check_assertion(bool condition, const char* file, int line, const char* function, const char* expression)
{
    if (condition)
        return;
    std::string text = "assert \"";
    text += expression;
    text += "\" failed at ";
    text += file;
    text += ':';
    text += std::to_string(line);
    text += " in ";
    text += function;
    text += '\n';
    throw text;
}

void throw_bad_alloc()
{
    throw std::bad_alloc();
}

std::string exception_text(const std::exception_ptr& error)
{
    // Rethrowing an empty pointer is undefined behaviour, so it is answered first.
    if (!error)
        return {};
    try {
        // An exception_ptr does not expose its object; rethrowing lets the handlers select by
        // type.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& text) {
        return text;
    } catch (...) {
    }
    return "unknown exception";
}

} // namespace ov
