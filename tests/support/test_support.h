#pragma once

#include "support/test_environment.h"

#include <QString>

/// Shows QString values as text in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
