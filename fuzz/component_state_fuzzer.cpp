// The component state blob as a host hands it back (saved projects, undo): applied to the cone effect, which
// then renders a pixel with it and writes its state again.
#include "framework/hash_id.h"
#include "framework/host.h"
#include "vexora/vexora.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::shared_ptr<ov1::icomponent_v1> component(create_ccomponent());
    static const std::shared_ptr<ov1::chost_v1> host = [] {
        auto made = std::make_shared<ov1::chost_v1>(component);
        component->attach_host(made);
        return made;
    }();
    component->set_state(std::vector<uint8_t>(data, data + size), true);
    host->on_message(framework_message(message_type::render_begin, ov1::invalid_id));
    ov1::color4f out{};
    component->process_pixel(0, 0, {1, 0.8f, 0.5f, 0.2f}, out);
    component->get_state();
    return 0;
}
