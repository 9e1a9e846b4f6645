#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov1 {

class icomponent_v1;

/// The plug-ins' presets: one JSON file per preset in the user's folder (application data, "Plugin Presets", the
/// component's name), holding every parameter by name, id, kind and value, the state blob and a copy of the
/// LUT. Both plug-ins use the same folder. A mix-in of the editor's toolbar, called on the host's
/// user-interface thread.
class preset_manager {
public:
    explicit preset_manager(std::weak_ptr<icomponent_v1> component);

    /// The presets folder, without a trailing separator; both levels are created by the first call of the process
    /// that can make the whole path, which is then kept. Empty when there is no application-data folder or (before
    /// it was first made) no component.
    std::string presets_folder();

    /// Fills `names` with the part before the first ".json" of every file name in the folder that has one, in
    /// the folder's order; false, `names` empty, when the folder cannot be listed.
    bool preset_list(std::vector<std::string>& names);

    /// Writes the preset `name`: 0 written, 2 something of that name stands in the folder and `overwrite` is false
    /// (nothing written), 1 not written (no component or folder, a name that is not a plain file name or holds
    /// ".json", or a file that could not be written whole). A plain file name is not empty, ".", or "..", and
    /// holds no "/", "\" or control character. The file is written beside the old one and renamed over it, so a
    /// failure (a full disk included) leaves the old preset whole, and a link standing there is replaced, never
    /// written through.
    uint8_t preset_write(const std::string& name, bool overwrite);

    /// Applies the preset file at `path`: resets every parameter, applies each block to the parameter of its id
    /// and name, then applies the state blob. True only when all of it was applied. False without changing
    /// anything for a missing component, a file that cannot be read or parsed (a FIFO, a device or a file over
    /// 16 MiB is not read at all), another component's preset or a parameter count that does not fit; false after
    /// the blocks were applied for a state that does not fit or that the component refuses.
    bool preset_read(const std::string& path);

    /// Deletes the preset `name` if it exists; nothing for a name that is not a plain file name.
    void preset_delete(const std::string& name);

    /// Tests only: forgets the process-wide presets folder, so the next call computes it again.
    static void forget_presets_folder();

    /// The largest preset file read and the deepest nesting of its JSON parsed: a preset holds about 200 KB and
    /// nests four levels. The hosts that read presets take the same bounds.
    static constexpr std::uint64_t largest_preset = 16 << 20;
    static constexpr int deepest_nesting = 32;

private:
    std::weak_ptr<icomponent_v1> component;
};

} // namespace ov1
