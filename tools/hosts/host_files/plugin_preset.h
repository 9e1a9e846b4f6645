#pragma once

// The plug-ins' preset file (one JSON document: every parameter's block by name, id, kind and value, the component's
// whole state and a copy of its LUT) as the simulated hosts read it to render with (--preset). The plug-in applies
// the blocks and then the state, so the state holds what the preset sets; the blocks give the parameters' names.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host_files {

/// One parameter of a preset: the record the state holds for it, under the name its block gives.
struct preset_value {
    std::string name;
    int32_t kind = -1; ///< 0 continuous, 1 integral, 2 boolean, 3 colour
    float continuous = 0;
    int32_t integral = 0;
    int32_t minimum = 0; ///< an integral parameter's lowest value
    bool boolean = false;
    std::array<float, 4> color{}; ///< alpha, red, green, blue in 0..1
};

struct plugin_preset {
    std::vector<uint8_t> state;       ///< the component's state, byte for byte ("plugin_state")
    std::vector<preset_value> values; ///< each state entry whose id a block names, in the state's order
};

/// Reads a preset file. False, with `error` saying why (the path first), for a file that cannot be read or is larger
/// than the plug-in reads, is not JSON nested within the plug-in's bound (both in `ov1::preset_manager`), or lacks
/// a whole state ("plugin_state" of "plugin_state_size" bytes, each 0..255, in the state layout: "s1vc", a count,
/// 48-byte entries of a record and its id).
bool read_plugin_preset(const std::string& path, plugin_preset& out, std::string& error);

} // namespace host_files
