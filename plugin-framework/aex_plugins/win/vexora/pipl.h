#pragma once

#include "after_effects/effect_api.h"
#include "framework/export.h"

#include <array>
#include <cstdint>

namespace ov1 {

/// What GLOBAL_SETUP reports and the PiPL carries.
inline constexpr uint32_t aex_out_flags = PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_I_DO_DIALOG |
                                          PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_CUSTOM_UI |
                                          PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI;
inline constexpr uint32_t aex_out_flags2 =
    PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS | PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER |
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING | PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER;
static_assert(aex_out_flags == 0x06008430 && aex_out_flags2 == 0x18008040);

/// The effect version packed as hosts read it: major (high bits in 29..26, low in 21..19), minor, patch, stage,
/// build.
constexpr uint32_t pack_effect_version(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t stage = 0)
{
    return ((a >> 3) & 0xF) << 26 | (a & 7) << 19 | (b & 0xF) << 15 | (c & 0xF) << 11 | (stage & 3) << 9 |
           (d & 0x1FF);
}
static_assert(pack_effect_version(3, 1, 0, 0) == 0x00188000);

inline constexpr size_t pipl_size = 274;

} // namespace ov1

/// The module's plug-in property list, as the host's resource reader sees it (little-endian, codes reversed).
extern "C" OV1_EXPORT const std::array<unsigned char, ov1::pipl_size> PiPL;
