/*
 * Keeps an effect's parameters and moves their values through one byte format: undo, redo,
 * snapshot and reset hold blobs made by get_state and put them back through set_state. Attaching
 * comes first, since it makes the parameters those calls work on and records the state that reset
 * returns to. Undo steps are numbered upwards, and a step's slot in the ring is its number modulo
 * 32.
 */
#include "framework/component.h"

#include "framework/host.h"
#include "framework/utils.h"
#include "framework/view.h"

#include <algorithm>
#include <cstring>

namespace ov1 {
namespace {

constexpr int product_id = 10;

// Keeps a flag set for one scope, also when a restore throws.
class flag_scope {
public:
    explicit flag_scope(bool& flag) : flag(flag) { flag = true; }
    ~flag_scope() { flag = false; }
    flag_scope(const flag_scope&) = delete;
    flag_scope& operator=(const flag_scope&) = delete;

private:
    bool& flag;
};

} // namespace

bool ccomponent_v1::query_interface(const std::string& name, void** out)
{
    return answer_interface(name, ccomponent_v1_id, static_cast<ccomponent_v1*>(this), out);
}

std::shared_ptr<iview_v1> ccomponent_v1::create_view()
{
    return {};
}

std::string ccomponent_v1::get_name()
{
    return "Vexora";
}

std::string ccomponent_v1::get_vendor()
{
    return "Orvane";
}

version_info ccomponent_v1::get_version()
{
    return {3, 1, 0, 0};
}

std::shared_ptr<ihost_v1> ccomponent_v1::get_host()
{
    return host;
}

void ccomponent_v1::attach_host(std::shared_ptr<ihost_v1> new_host)
{
    if (!new_host)
        return;
    host = new_host;
    create_parameters();
    new_host->on_message(framework_message(message_type::attached, invalid_id));
    // Taken last, so values changed while the attached message was handled belong to the state
    // that reset_to_initial_state restores.
    initial_state = get_state();
}

void ccomponent_v1::detach_host()
{
    const std::shared_ptr<ihost_v1> old_host = host;
    if (!old_host)
        return;
    view.reset();
    // The parameters still exist while this message is handled, and get_host keeps answering until
    // the last of them has been erased.
    old_host->on_message(framework_message(message_type::detached, invalid_id));
    while (!parameters.empty())
        parameters.erase(parameters.begin());
    host.reset();
}

void ccomponent_v1::create_parameters()
{
}

bool ccomponent_v1::set_state(const std::vector<uint8_t>& blob, bool from_host)
{
    if (get_parameter_count() <= 0 || blob.size() <= component_state::header_bytes ||
        std::memcmp(blob.data(), component_state::magic, sizeof component_state::magic) != 0)
        return false;
    int32_t count = 0;
    std::memcpy(&count, blob.data() + 4, sizeof count);
    // A blob shorter than its count says applies the whole entries it holds and reads nothing beyond its end.
    const size_t held = (blob.size() - component_state::header_bytes) / component_state::entry_bytes;
    // The size limits the stored count: a blob of 110 bytes claiming 5 entries has room for (110 -
    // 8) / 48 = 2, and its last 6 bytes are ignored. A negative count must be caught before the
    // cast, which would turn it into a huge number and let all held entries through.
    const size_t entries = count > 0 ? std::min(static_cast<size_t>(count), held) : 0;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* entry = blob.data() + component_state::header_bytes + i * component_state::entry_bytes;
        parameter_value record;
        uint32_t id = 0;
        std::memcpy(&record, entry, sizeof record);
        std::memcpy(&id, entry + sizeof record, sizeof id);
        if (auto parameter = get_parameter_by_id(id))
            parameter->set_value(record, from_host);
        else
            on_unknown_parameter(id, record, from_host);
    }
    return true;
}

std::vector<uint8_t> ccomponent_v1::get_state()
{
    const int count = get_parameter_count();
    if (count <= 0)
        return {};
    std::vector<uint8_t> blob(component_state::header_bytes + component_state::entry_bytes * count);
    const int32_t stored_count = count;
    std::memcpy(blob.data(), component_state::magic, sizeof component_state::magic);
    std::memcpy(blob.data() + 4, &stored_count, sizeof stored_count);
    for (int i = 0; i < count; ++i) {
        uint8_t* entry = blob.data() + component_state::header_bytes + i * component_state::entry_bytes;
        const parameter_value record = parameters[i]->get_value();
        const uint32_t id = parameters[i]->get_id();
        std::memcpy(entry, &record, sizeof record);
        std::memcpy(entry + sizeof record, &id, sizeof id);
    }
    return blob;
}

int64_t ccomponent_v1::get_state_size()
{
    return static_cast<int64_t>(component_state::header_bytes) +
           static_cast<int64_t>(component_state::entry_bytes) * get_parameter_count();
}

// Restores apply a copy of the slot: what a parameter's message sets off may record or replace states meanwhile.
void ccomponent_v1::undo()
{
    // Keeps record_undo_step from storing the restore as a new edit when the parameters' messages
    // lead to it.
    flag_scope running(undoing);
    // With newest 40 and stored 31, undo stops at step 9. Steps 9 to 40 fill the 32 slots exactly;
    // step 8 would share slot 8 with step 40, so going further back would load the newest state
    // instead of an older one.
    if (undo_current > undo_newest - undo_stored) {
        --undo_current;
        const std::vector<uint8_t> state = undo_ring[undo_current % undo_slots];
        set_state(state, false);
    }
}

void ccomponent_v1::redo()
{
    flag_scope running(redoing);
    if (undo_current < undo_newest) {
        ++undo_current;
        const std::vector<uint8_t> state = undo_ring[undo_current % undo_slots];
        set_state(state, false);
    }
}

void ccomponent_v1::save_snapshot()
{
    snapshot = get_state();
}

void ccomponent_v1::record_undo_step(bool advance)
{
    if (!view || !view->is_open() || undoing || redoing)
        return;
    // At the start of an edit this saves the values undo goes back to, at its end (advance false)
    // the values redo returns to. Without the closing call, redo would load whatever the slot held
    // before.
    undo_ring[undo_current % undo_slots] = get_state();
    if (!advance)
        return;
    ++undo_current;
    // Recording after undos cuts off the steps ahead but leaves the oldest one in reach: with
    // newest 5, stored 5 and current 3, current becomes 4, stored drops by 5 - 4 to 4 and newest
    // becomes 4, so undo still gets back to step 0.
    if (undo_current > undo_newest)
        undo_stored = std::min(undo_stored + 1, max_undo_steps);
    else
        undo_stored -= undo_newest - undo_current;
    undo_newest = undo_current;
}

void ccomponent_v1::clear_undo_history()
{
    // With all three at 0 neither undo nor redo has a step to go to, so the other slots may keep
    // their old blobs until they are overwritten.
    undo_newest = 0;
    undo_stored = 0;
    undo_current = 0;
    undo_ring[0].clear();
}

int ccomponent_v1::get_parameter_count()
{
    return static_cast<int>(parameters.size());
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter_by_name(std::string name)
{
    // Only ids are compared, so two names with the same hash both find the first such parameter.
    return get_parameter_by_id(hash_id(name));
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter_by_id(uint32_t id)
{
    for (const auto& parameter : parameters)
        if (parameter->get_id() == id)
            return parameter;
    return {};
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter(int index)
{
    if (index < 0 || index >= get_parameter_count())
        return {};
    return parameters[index];
}

std::shared_ptr<iview_v1> ccomponent_v1::get_view()
{
    return view;
}

void ccomponent_v1::on_message(framework_message)
{
}

void ccomponent_v1::process_pixel(int, int, const color4f&, color4f&)
{
}

void ccomponent_v1::open_shop_page()
{
    utils().open_url(std::string(orvane_web_site) + "/products/index.php?id=" + std::to_string(product_id) +
                     "&buy=1");
}

void ccomponent_v1::open_tutorials_page()
{
    utils().open_url(std::string(orvane_web_site) + "/products/tutorials.php?id=" + std::to_string(product_id));
}

std::shared_ptr<iparameter_v1> ccomponent_v1::bypass_parameter()
{
    for (const auto& parameter : parameters)
        if (parameter->get_flags() & parameter_flag_bypass)
            return parameter;
    return {};
}

bool ccomponent_v1::has_bypass_parameter()
{
    return bypass_parameter() != nullptr;
}

void ccomponent_v1::set_bypass(bool on)
{
    if (auto parameter = bypass_parameter()) {
        parameter_value record = parameter->get_value();
        record.value.boolean = on ? 1 : 0;
        parameter->set_value(record, false);
    }
}

bool ccomponent_v1::is_bypassed()
{
    auto parameter = bypass_parameter();
    return parameter && parameter->get_value().value.boolean != 0;
}

bool ccomponent_v1::reset_to_initial_state()
{
    const std::vector<uint8_t> state = initial_state;
    return set_state(state, false);
}

bool ccomponent_v1::restore_snapshot()
{
    // Posted before the copy below is taken, so a handler that saves a snapshot changes what is
    // restored. It goes out even when no snapshot was saved; the empty blob then makes the answer
    // false.
    if (const auto h = host)
        h->on_message(framework_message(message_type::snapshot_restored, invalid_id));
    const std::vector<uint8_t> state = snapshot;
    return set_state(state, false);
}

void ccomponent_v1::on_unknown_parameter(uint32_t id, const parameter_value&, bool)
{
    if (const auto h = host)
        h->on_message(framework_message(message_type::unknown_parameter, id));
}

} // namespace ov1
