#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// The identifier of a name: 32-bit FNV-1a over its bytes (no terminator, no case folding). Parameter ids,
/// interface names, the invalid id and control tags are all made this way. Pure; any thread.
constexpr uint32_t hash_id(std::string_view name) noexcept
{
    uint32_t hash = 0x811C9DC5u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

/// Names of the host types, indexed by ov1::ihost_v1::get_host_type (0 Standalone, 1 After Effects, 2 Premiere,
/// 3 FCP; 4 and 5 have no name, the Photoshop host reports 5). A host may report a type outside 0..5 (-1):
/// check the index before reading.
inline constexpr std::array<std::string_view, 6> host_names = {"Standalone", "After Effects", "Premiere", "FCP", "",
                                                               ""};

namespace ov1 {

/// The value carried by framework messages that concern no parameter: hash_id("invalid_id") = 0x6F12B008.
inline constexpr uint32_t invalid_id = hash_id("invalid_id");

/// The one name each framework class answers in query_interface: its class name without namespace.
inline constexpr uint32_t ccomponent_v1_id = hash_id("ccomponent_v1");
inline constexpr uint32_t chost_v1_id = hash_id("chost_v1");
inline constexpr uint32_t cparameter_v1_id = hash_id("cparameter_v1");
inline constexpr uint32_t cview_v1_id = hash_id("cview_v1");

} // namespace ov1
