#pragma once

// How both simulated hosts load a plug-in module, as the real hosts do: open it, read the plug-in property list
// (PiPL) it exports, refuse a module of another kind, find the entry point the list names; and close it again,
// telling whether it is gone from the process.

#include <cstddef>
#include <functional>
#include <string>

namespace module_loader {

/// What a host reads from a module's PiPL to load it; `valid` false when the list is damaged or names no entry
/// point.
struct identity {
    bool valid = false;
    std::string kind;        ///< the 'kind' property's code, e.g. "eFKT" or "8BFM"
    std::string entry_point; ///< the exported function the host calls
};

/// A module as loading left it. `handle` stays set when the module was opened and a later step failed, so that
/// close() can take it out of the process.
struct loaded {
    void* handle = nullptr;
    void* entry = nullptr; ///< the entry point; null when loading failed
    void* base = nullptr;  ///< the module's base address, once its PiPL is found
    std::string error;     ///< why loading failed, in the words the host programs print
    bool wrong_kind = false;
};

/// Opens the module at `path` (RTLD_NOW | RTLD_LOCAL), hands its exported "PiPL" bytes to `identify` and checks
/// that the module is of kind `expected_kind` before looking up its entry point.
loaded load(const std::string& path, const std::string& expected_kind,
            const std::function<identity(const unsigned char* pipl, size_t size)>& identify);

/// The same, with the host's own reader of the PiPL: `read` fills `properties`, whose `valid`, `kind` and
/// `entry_point` decide the loading.
template <typename Properties>
loaded load(const std::string& path, const std::string& expected_kind, Properties& properties,
            Properties (*read)(const unsigned char* pipl, size_t size))
{
    return load(path, expected_kind, [&properties, read](const unsigned char* pipl, size_t size) {
        properties = read(pipl, size);
        return identity{properties.valid, properties.kind, properties.entry_point};
    });
}

/// An exported data symbol of the module `handle` and its size in bytes (and the module's base address when
/// `base` is given); null when the module exports no such symbol.
const unsigned char* exported_data(void* handle, const char* name, size_t& size, void** base = nullptr);

/// Closes `handle` (nothing to do when null) and clears it; true when the module at `path` is gone from the
/// process afterwards, false when something still holds it.
bool close(void*& handle, const std::string& path);

} // namespace module_loader
