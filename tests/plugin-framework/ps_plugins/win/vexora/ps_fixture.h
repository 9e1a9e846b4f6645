#pragma once

// Vexora.8bf in the simulated host: loaded as a host loads it, with documents holding many colours, and helpers
// to read parameter values out of the saved state the module registered.
#include "simulated_host.h"

#include "saved_state.h"
#include "framework/hash_id.h"
#include "framework/parameter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ps_test {

/// The module loaded afresh. Its own copy of the window system finds no display, so its editor dialog opens no
/// window and ends at once (the editor's sessions are driven in this process, on the test's headless display).
inline std::unique_ptr<ps_host::simulated_host> loaded_host()
{
    setenv("VEXORA_WINDOW_BACKEND", "none", 1);
    auto host = std::make_unique<ps_host::simulated_host>(VEXORA_8BF_MODULE);
    EXPECT_TRUE(host->load()) << host->error;
    return host;
}

/// A document whose channels hold many values: 8-bit every value, 16-bit a spread including 0 and 32768; the
/// transparency channel its own pattern; a selection (when asked) ramps from unselected to fully selected.
inline ps_host::document pattern(int32_t width, int32_t height, int32_t depth, bool alpha = false,
                                 int32_t selection_depth = 0)
{
    ps_host::document d(width, height, depth, alpha, selection_depth);
    const uint32_t top = depth == 8 ? 255 : 32768;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t i = uint32_t(y) * uint32_t(width) + uint32_t(x);
            d.channels[0].set(x, y, i * 7 % (top + 1));
            d.channels[1].set(x, y, (i * 131 + 5) % (top + 1));
            d.channels[2].set(x, y, (top - i * 3 % (top + 1)));
            if (alpha)
                d.channels[3].set(x, y, i * 11 % (top + 1));
            if (d.selection) {
                const uint32_t full = selection_depth == 8 ? 255 : 32768;
                d.selection->set(x, y, full * uint32_t(x) / uint32_t(std::max(1, width - 1)));
            }
        }
    return d;
}

/// The key of a parameter name.
inline OSType key(const std::string& name)
{
    return ov1::scripting_key(hash_id(name));
}

/// The state blob the module registered at its last Finish; empty when none.
inline std::vector<uint8_t> saved_blob(const ps_host::simulated_host& host)
{
    const auto found = host.registry.find(ov1::saved_state_unique_id);
    if (found == host.registry.end())
        return {};
    const ps_host::item* data = found->second.find(ov1::saved_state_key);
    return data != nullptr ? data->data : std::vector<uint8_t>{};
}

/// The record of the named parameter in a state blob ("s1vc", count, 48-byte entries of record and id).
inline std::optional<parameter_value> state_value(const std::vector<uint8_t>& blob, const std::string& name)
{
    const uint32_t id = hash_id(name);
    for (size_t at = 8; at + 48 <= blob.size(); at += 48) {
        uint32_t entry_id;
        std::memcpy(&entry_id, blob.data() + at + 44, 4);
        if (entry_id == id) {
            parameter_value record;
            std::memcpy(&record, blob.data() + at, sizeof record);
            return record;
        }
    }
    return std::nullopt;
}

/// A registry entry holding `blob` as the saved state.
inline ps_host::descriptor saved_state_entry(const std::vector<uint8_t>& blob)
{
    ps_host::descriptor d;
    ps_host::item i;
    i.key = ov1::saved_state_key;
    i.type = four_cc("tdta");
    i.data = blob;
    d.items.push_back(i);
    return d;
}

/// A scripted colour object.
inline std::shared_ptr<ps_host::descriptor> colour(int32_t r, int32_t g, int32_t b)
{
    auto c = std::make_shared<ps_host::descriptor>();
    c->integer(ov1::colour_red_key, r).integer(ov1::colour_green_key, g).integer(ov1::colour_blue_key, b);
    return c;
}

/// Nothing left acquired (beyond what the module keeps while loaded) and no misuse seen.
inline void expect_balanced(const ps_host::simulated_host& host, const std::string& what = "")
{
    EXPECT_EQ(host.suites_held(), 0) << what;
    EXPECT_EQ(host.descriptors_alive(), 0) << what;
    EXPECT_EQ(host.violations(), std::vector<std::string>{}) << what;
}

/// A look that changes most colours: more contrast and chroma.
inline ps_host::descriptor look()
{
    ps_host::descriptor d;
    d.number(key("Global Contrast"), 40.0).number(key("Global Chroma"), -30.0);
    return d;
}

} // namespace ps_test
