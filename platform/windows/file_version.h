#pragma once

#include <cstdint>

// A program's file version as its version resource holds it. ELF programs carry no such resource: a host program
// that wants plug-ins to know its version exports this record under the name "host_fixed_file_info".
struct host_file_version_record {
    uint32_t signature = 0xFEEF04BD;
    uint32_t struct_version = 0x00010000;
    uint32_t file_version_ms = 0; ///< major << 16 | minor
    uint32_t file_version_ls = 0; ///< patch << 16 | build
};
inline constexpr uint32_t host_file_version_signature = 0xFEEF04BD;
inline constexpr const char* host_file_version_symbol = "host_fixed_file_info";
