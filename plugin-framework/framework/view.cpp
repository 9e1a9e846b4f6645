/*
 * Connects a component with its editor window: parameter changes flow out to the registered
 * listeners, and control edits flow back as undo steps. open stores the window and fills the
 * editor; from then on is_open decides whether changes are relayed. The owner is held weakly and
 * locked for each use, so the view does not keep it alive and skips the owner's part once it is
 * gone.
 */
#include "framework/view.h"

#include "framework/component.h"
#include "framework/host.h"
#include "framework/parameter.h"
#include "framework/utils.h"
#include "framework/window.h"

#include "vstgui/window_system.h"

#include <algorithm>

namespace ov1 {

cview_v1::cview_v1(std::weak_ptr<icomponent_v1> owner) : owner(std::move(owner)) {}

cview_v1::~cview_v1()
{
    // Listeners go first, so nothing set off by the window's destruction can reach them. The
    // window is destroyed explicitly because another shared pointer may still hold it.
    listeners.clear();
    if (window)
        window->destroy();
}

bool cview_v1::query_interface(const std::string& name, void** out)
{
    return answer_interface(name, cview_v1_id, static_cast<cview_v1*>(this), out);
}

view_size cview_v1::preferred_size(int32_t monitor_width, int32_t monitor_height)
{
    // A 1920 × 1080 monitor gives 1728 × 923; 1366 × 768 gives 1229 × 528; the 0 × 0 reported
    // without a display gives 1024 × 528.
    const double width = std::max(1024.0, 0.9 * monitor_width);
    double height = 528;
    if (width >= 1280)
        height = std::min(0.9 * monitor_height, width * 0.5344129554655871);
    return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

view_size cview_v1::get_preferred_size()
{
    native_window parent = nullptr;
    if (auto component = owner.lock())
        if (auto host = component->get_host()) {
            void* main_window = nullptr;
            if (host->get_main_window(&main_window))
                parent = main_window;
        }
    int32_t width = 0;
    int32_t height = 0;
    utils().get_monitor_size(parent, width, height);
    return preferred_size(width, height);
}

bool cview_v1::open(std::shared_ptr<ov1::window> new_window)
{
    if (is_open() || !new_window || new_window->content_handle() == nullptr)
        return false;
    // Must be stored before the refresh, because on_parameter_changed drops every change while
    // is_open is false.
    window = std::move(new_window);
    create_controls();
    refresh_parameters(false);
    if (auto component = owner.lock()) {
        component->save_snapshot();
        component->clear_undo_history();
    }
    return true;
}

void cview_v1::close()
{
    listeners.clear();
    if (window)
        window->destroy();
}

bool cview_v1::is_open()
{
    // destroy leaves the content handle set, so is_alive is what turns this false after a close
    // and lets open accept a new window.
    return window && window->content_handle() != nullptr && window->is_alive();
}

bool cview_v1::process_messages()
{
    if (!window || window->creating_thread() != current_thread_id())
        return false;
    window_system::pump();
    return true;
}

void cview_v1::create_controls() {}

void cview_v1::on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host)
{
    if (!is_open())
        return;
    // A listener may register or remove listeners while it is told.
    const auto told = listeners;
    // Walks the copy but checks the live set: a listener removed by an earlier one may already be
    // deleted, and one added meanwhile waits for the next change.
    for (iparameter_change_listener_v1* listener : told)
        if (listeners.contains(listener))
            listener->on_parameter_changed(parameter, from_host);
}

void cview_v1::refresh_parameters(bool from_host)
{
    auto component = owner.lock();
    if (!component)
        return;
    for (int i = 0; i < component->get_parameter_count(); ++i)
        on_parameter_changed(component->get_parameter(i), from_host);
}

void cview_v1::add_parameter_listener(iparameter_change_listener_v1* listener)
{
    if (listener)
        listeners.insert(listener);
}

void cview_v1::remove_parameter_listener(iparameter_change_listener_v1* listener)
{
    listeners.erase(listener);
}

void cview_v1::valueChanged(VSTGUI::CControl*) {}

void cview_v1::controlBeginEdit(VSTGUI::CControl* control)
{
    auto component = owner.lock();
    // A control whose tag matches no parameter records nothing; a tag of -1 is looked up as
    // 4294967295.
    if (component && control && component->get_parameter_by_id(static_cast<uint32_t>(control->getTag())))
        component->record_undo_step(true);
}

void cview_v1::controlEndEdit(VSTGUI::CControl* control)
{
    auto component = owner.lock();
    if (component && control && component->get_parameter_by_id(static_cast<uint32_t>(control->getTag())))
        component->record_undo_step(false);
}

} // namespace ov1
