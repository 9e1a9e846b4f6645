// The registry store's values file of a key: read, listed and written back as the plug-ins and the installer
// use it.
#include "fuzz_support.h"

#include "windows/registry_store.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace registry_store;
    static const key opened = [] {
        setenv("VEXORA_REGISTRY_ROOT", (fuzz::scratch_folder() + "/registry").c_str(), 1);
        key made;
        if (key::create(hive::current_user, "Software\\Orvane\\Vexora", made) != status::ok)
            std::abort();
        return made;
    }();
    fuzz::write_file(opened.folder() + "/.values", data, size);
    std::string text;
    uint32_t number = 0;
    opened.read_string("Path", text, 1 << 16);
    opened.read_dword("Version", number);
    opened.write_string("Path", "/opt/vexora");
    return 0;
}
