/*
 * Turns field entries into fader positions, multiplying in 64 bits before the clamp so that a huge
 * entry cannot overflow.
 */
#include "global_controls.h"

#include <algorithm>

int tenth_position(int field) { return int(std::clamp<long long>(10LL * field, -1000, 1000)); }

int luminance_position(int field) { return int(std::clamp<long long>(125LL * field, -12500, 12500)); }

std::optional<int> field_integer(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}
