#pragma once

#include <string>
#include <vector>

namespace ov {

/// Cuts `text` at every `separator`; with `max_splits` > 0 the rest after that many cuts stays one piece
/// (further separators included). An empty text gives one empty piece; adjacent separators give empty pieces.
std::vector<std::string> split(const std::string& text, char separator, int max_splits);

} // namespace ov
