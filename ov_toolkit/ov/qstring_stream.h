#pragma once

#include <QString>

#include <ostream>

namespace ov {

/// Writes the string's UTF-8 bytes, for log lines on std::cout and std::cerr.
inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toUtf8().constData();
}

} // namespace ov
