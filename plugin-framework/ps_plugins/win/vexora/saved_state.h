#pragma once

#include "filter_entry.h"

#include <cstdint>

namespace ov1 {

/// The key of the registry entry holding the saved state; the PiPL's terminology property names it too.
inline constexpr const char* saved_state_unique_id = "1EEFE31F-7D1D-45CF-B7FE-C1714737DD39";
/// The item of that entry holding the component's state blob.
inline constexpr OSType saved_state_key = four_cc("psc1");
/// The object class of a scripted colour and its three integer items.
inline constexpr OSType colour_class = four_cc("RGBC");
inline constexpr OSType colour_red_key = four_cc("Rd  ");
inline constexpr OSType colour_green_key = four_cc("Grn ");
inline constexpr OSType colour_blue_key = four_cc("Bl  ");

/// The four-character scripting key of a parameter id: b = (id >> 12) XOR (id AND 0xFFFFF), written as four
/// characters of "0123456789ABCDEFGHIJKLMNOPQRSTUV" (bits 19..15, 14..10, 9..5, 4..0), first most significant.
constexpr OSType scripting_key(uint32_t id)
{
    constexpr const char* alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    const uint32_t b = (id >> 12) ^ (id & 0xFFFFF);
    const char code[5] = {alphabet[b >> 15], alphabet[(b >> 10) & 31], alphabet[(b >> 5) & 31], alphabet[b & 31], 0};
    return four_cc(code);
}
static_assert(scripting_key(0x884590BE) == four_cc("Q577"));

/// The enumeration code of an integral value `offset` above its minimum (0..14): 'PRV0' … 'PRV9', 'PRVA' … 'PRVE'.
constexpr OSType enumeration_code(int32_t offset)
{
    return four_cc("PRV0") - uint32_t('0') + uint32_t(uint8_t("0123456789ABCDE"[offset]));
}
/// The offset an enumeration code stands for; -1 for a code outside 'PRV0' … 'PRVE'.
int32_t enumeration_offset(OSType code);

/// Restores the component's state from the registry entry (from the host); 0 also when nothing is registered.
int16_t read_saved_state(filter_globals& globals);
/// Registers the component's state blob, persistently.
int16_t write_saved_state(filter_globals& globals);
/// Applies the scripting descriptor's values and sets the show-dialog flag from the play information; a reading
/// error other than a missing key goes into the globals' result.
int16_t read_script_parameters(filter_globals& globals);
/// Puts every scripted parameter into a new scripting descriptor for the host to record.
int16_t write_script_parameters(filter_globals& globals);

} // namespace ov1
