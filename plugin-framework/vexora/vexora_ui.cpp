#include "vexora/vexora_ui.h"

#include "framework/component.h"
#include "framework/parameter.h"

namespace ov1 {

vexora_ui::vexora_ui(std::shared_ptr<icomponent_v1> owner) : owner(owner)
{
}

bool vexora_ui::query_interface(const std::string&, void** out)
{
    if (out != nullptr)
        *out = nullptr;
    return false;
}

view_size vexora_ui::get_preferred_size()
{
    return {};
}

bool vexora_ui::open(std::shared_ptr<window>)
{
    return false;
}

void vexora_ui::close()
{
    if (auto component = owner.lock()) {
        const auto switch_off = [&](const std::string& name) {
            auto p = std::dynamic_pointer_cast<cparameter_boolean_v1>(component->get_parameter_by_id(hash_id(name)));
            if (p)
                p->set(false, false);
        };
        for (int n = 0; n < 6; ++n)
            switch_off("Mask " + std::to_string(n));
        switch_off("Global Bypass");
    }
    open_now = false;
}

bool vexora_ui::is_open()
{
    return open_now;
}

bool vexora_ui::process_messages()
{
    return false;
}

void vexora_ui::create_controls()
{
}

void vexora_ui::on_parameter_changed(std::shared_ptr<iparameter_v1>, bool)
{
}

void vexora_ui::set_preview_image(const image& picture)
{
    ++preview_images;
    last_preview_width = picture.width;
    last_preview_height = picture.height;
}

void vexora_ui::refresh_cone()
{
    ++cone_refreshes;
}

} // namespace ov1
