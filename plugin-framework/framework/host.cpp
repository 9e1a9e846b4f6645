/*
 * Answers fixed defaults for a host without window, preview or colour conversion, and condenses
 * the message stream into two flags. Messages meet in on_message, which updates the flags first
 * and then forwards, so the component's handler already sees the new values. The component is held
 * weakly because it owns its host; a strong pointer back would keep both alive for good.
 */
#include "framework/host.h"

#include "framework/component.h"

namespace ov1 {

chost_v1::chost_v1(std::weak_ptr<icomponent_v1> component) : component(std::move(component))
{
}

bool chost_v1::query_interface(const std::string& name, void** out)
{
    return answer_interface(name, chost_v1_id, static_cast<chost_v1*>(this), out);
}

int chost_v1::get_host_type()
{
    return host_type_standalone;
}

std::string chost_v1::get_vendor()
{
    return "Orvane";
}

std::string chost_v1::get_name()
{
    return "OV Default Host V1";
}

version_info chost_v1::get_version()
{
    return {3, 1, 0, 0};
}

int chost_v1::get_language()
{
    return language_english;
}

bool chost_v1::get_main_window(void**)
{
    return false;
}

host_info chost_v1::get_host_info()
{
    return {0, 24};
}

bool chost_v1::has_preview()
{
    return false;
}

bool chost_v1::find_nearest_color(color4f&)
{
    return false;
}

bool chost_v1::convert_image(image&)
{
    return false;
}

bool chost_v1::request_update()
{
    on_message(framework_message(message_type::update_requested, invalid_id));
    return true;
}

void chost_v1::on_message(framework_message message)
{
    switch (message.type) {
    case message_type::attached:
        unconvertible_parameters = false;
        break;
    case message_type::value_changed_by_host:
    case message_type::value_changed_in_plugin:
    case message_type::update_requested:
        dirty.exchange(true);
        break;
    case message_type::render_begin:
        // Cleared when the render begins, not when it ends, so a change arriving during the render
        // sets the flag again and is not lost.
        dirty.exchange(false);
        break;
    case message_type::unknown_parameter:
        unconvertible_parameters = true;
        break;
    default:
        break;
    }
    if (auto receiver = component.lock())
        receiver->on_message(message);
}

bool chost_v1::is_dirty()
{
    return dirty.load();
}

bool chost_v1::has_unconvertible_parameters()
{
    return unconvertible_parameters;
}

} // namespace ov1
