// The plug-in's JSON preset, read from a file into the cone effect as the editor's toolbar does.
#include "fuzz_support.h"

#include "framework/host.h"
#include "vexora/preset_manager.h"
#include "vexora/vexora.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::shared_ptr<ov1::icomponent_v1> component = [] {
        std::shared_ptr<ov1::icomponent_v1> made(create_ccomponent());
        made->attach_host(std::make_shared<ov1::chost_v1>(made));
        return made;
    }();
    ov1::preset_manager(component).preset_read(fuzz::input_file(data, size, "input.json"));
    return 0;
}
