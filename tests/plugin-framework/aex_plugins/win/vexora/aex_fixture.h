#pragma once

// Vexora.aex in the simulated host: loaded, set up globally and with its parameters defined; helpers to read a
// parameter's value out of an instance's flattened block.
#include "simulated_host.h"

#include "framework/hash_id.h"
#include "framework/parameter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace aex_test {

inline std::unique_ptr<ae_host::simulated_host> started_host(uint32_t appl_id = PF_APPL_ID_AFTER_EFFECTS)
{
    auto host = std::make_unique<ae_host::simulated_host>(VEXORA_AEX_MODULE, appl_id);
    EXPECT_TRUE(host->load()) << host->error;
    EXPECT_EQ(host->global_setup(), PF_Err_NONE);
    EXPECT_EQ(host->params_setup(), PF_Err_NONE);
    return host;
}

/// Nothing left acquired, locked or open, and no misuse seen.
inline void expect_balanced(const ae_host::simulated_host& host, const std::string& what = "")
{
    EXPECT_EQ(host.suites_held(), 0) << what;
    EXPECT_EQ(host.handles_locked(), 0) << what;
    EXPECT_EQ(host.streams_alive(), 0) << what;
    EXPECT_EQ(host.violations(), std::vector<std::string>{}) << what;
}

/// The block header's fields.
struct header {
    uint32_t magic, state_size;
    uint64_t id;
};

inline header header_of(const std::vector<uint8_t>& block)
{
    header h{};
    if (block.size() >= 16)
        std::memcpy(&h, block.data(), 16);
    return h;
}

/// The record of the named parameter in a block's state ("s1vc", count, 48-byte entries of record and id).
inline std::optional<parameter_value> state_value(const std::vector<uint8_t>& block, const std::string& name)
{
    const uint32_t id = hash_id(name);
    for (size_t at = 16 + 8; at + 48 <= block.size(); at += 48) {
        uint32_t entry_id;
        std::memcpy(&entry_id, block.data() + at + 44, 4);
        if (entry_id == id) {
            parameter_value record;
            std::memcpy(&record, block.data() + at, sizeof record);
            return record;
        }
    }
    return std::nullopt;
}

/// The instance's block after a flatten.
inline std::vector<uint8_t> flattened(ae_host::simulated_host& host, ae_host::instance& target)
{
    EXPECT_EQ(host.send(PF_Cmd_SEQUENCE_FLATTEN, &target), PF_Err_NONE);
    return host.block_of(target.sequence_data);
}

/// A frame holding many colours: 8 bit every value of each channel, 16 bit a spread including 0, 32767, 32768.
inline ae_host::frame pattern(bool deep, int width = 64, int height = 32)
{
    ae_host::frame f(width, height, deep);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            if (deep)
                f.at16(x, y) = {uint16_t(i * 7919 % 32769), uint16_t(i * 131 % 32769), uint16_t(i * 3 % 32769),
                                uint16_t(32768 - i % 32769)};
            else
                f.at8(x, y) = {uint8_t(i * 7), uint8_t(i), uint8_t(i / 256 * 37 + i * 3), uint8_t(255 - i)};
        }
    return f;
}

} // namespace aex_test
