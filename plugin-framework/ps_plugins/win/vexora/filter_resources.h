#pragma once

#include "framework/export.h"

#include <array>
#include <cstddef>

namespace ov1 {

inline constexpr size_t pipl_size = 418;
inline constexpr size_t aete_size = 1444;
/// The resource id of both resources.
inline constexpr int resource_id = 16000;

} // namespace ov1

/// The module's plug-in property list and scripting terminology, as the host's resource reader sees them
/// (little-endian, four-character codes reversed).
extern "C" OV1_EXPORT const std::array<unsigned char, ov1::pipl_size> PiPL;
extern "C" OV1_EXPORT const std::array<unsigned char, ov1::aete_size> AETE;
