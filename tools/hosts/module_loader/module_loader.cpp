/*
 * Opens a module with the dynamic loader, checks its identity through its exported PiPL and
 * resolves the entry point named there. `load` takes the PiPL bytes from `exported_data` and
 * leaves their parsing to the caller's `identify`, so it depends on no particular host. `close`
 * undoes the open and tells whether the module really left the process.
 */
#include "module_loader.h"

#include <dlfcn.h>
#include <link.h>

namespace module_loader {

namespace {

struct known_kind {
    const char* code;
    const char* name;
    const char* host; ///< the simulated host that runs it
};

constexpr known_kind known_kinds[] = {
    {"eFKT", "an effect module", "ae_host"},
    {"8BFM", "a filter module", "ps_host"},
};

// Null means the code is not in the table; callers then fall back to wording without a host.
const known_kind* find_kind(const std::string& code)
{
    for (const known_kind& kind : known_kinds)
        if (code == kind.code)
            return &kind;
    return nullptr;
}

// "eFKT" gives "an effect module ('eFKT')"; an unlisted "abcd" gives "a module of kind 'abcd'".
std::string described(const std::string& code)
{
    const known_kind* kind = find_kind(code);
    return kind != nullptr ? kind->name + std::string(" ('") + code + "')" : "a module of kind '" + code + "'";
}

// Called as another kind, the module's entry point would crash the host: say what the module is and, when we
// have a host for it, which one runs it.
std::string wrong_kind_error(const std::string& path, const std::string& kind, const std::string& expected_kind)
{
    std::string error = path + " is " + described(kind) + ", not " + described(expected_kind);
    if (const known_kind* found = find_kind(kind))
        error += std::string(": run it with ") + found->host;
    return error;
}

} // namespace

loaded load(const std::string& path, const std::string& expected_kind,
            const std::function<identity(const unsigned char* pipl, size_t size)>& identify)
{
    loaded module;
    // RTLD_NOW makes unresolved symbols fail here instead of in a later call, and RTLD_LOCAL keeps
    // the module's symbols out of other libraries' lookups.
    module.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.handle == nullptr) {
        module.error = dlerror();
        return module;
    }
    // The failures from here on return with `handle` still set; this function does not close it.
    size_t size = 0;
    const unsigned char* pipl = exported_data(module.handle, "PiPL", size, &module.base);
    if (pipl == nullptr) {
        module.error = "the module has no PiPL";
        return module;
    }
    const identity found = identify(pipl, size);
    if (!found.valid) {
        module.error = "the module's PiPL is damaged";
        return module;
    }
    // Checked before the entry point is looked up, so `entry` stays unset for a module of another
    // kind.
    if (found.kind != expected_kind) {
        module.wrong_kind = true;
        module.error = wrong_kind_error(path, found.kind, expected_kind);
        return module;
    }
    module.entry = dlsym(module.handle, found.entry_point.c_str());
    if (module.entry == nullptr)
        module.error = "the module lacks its entry point " + found.entry_point;
    return module;
}

// Finds an exported object and its length. dlsym gives only an address, so the length comes from
// the ELF symbol entry that dladdr1 returns. On failure `size` is 0 and `base` is not written.
const unsigned char* exported_data(void* handle, const char* name, size_t& size, void** base)
{
    size = 0;
    if (handle == nullptr)
        return nullptr;
    const void* data = dlsym(handle, name);
    Dl_info info{};
    void* symbol_entry = nullptr;
    if (data == nullptr || dladdr1(data, &info, &symbol_entry, RTLD_DL_SYMENT) == 0 || symbol_entry == nullptr)
        return nullptr;
    size = static_cast<const ElfW(Sym)*>(symbol_entry)->st_size;
    if (base != nullptr)
        *base = info.dli_fbase;
    return static_cast<const unsigned char*>(data);
}

bool close(void*& handle, const std::string& path)
{
    if (handle == nullptr)
        return true;
    // Only drops one reference: the module stays mapped while something else holds it, hence the
    // probe that follows.
    dlclose(handle);
    handle = nullptr;
    // RTLD_NOLOAD never loads anything; it returns a handle only if the module is still resident.
    // That handle adds a reference, which must be released again.
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still != nullptr) {
        dlclose(still);
        return false;
    }
    return true;
}

} // namespace module_loader
