/*
 * Ties each effect instance to a host-owned block holding a header (magic, state size, id)
 * followed by the component's state bytes. Set-up creates both and registers the component under a
 * random id; the later handlers find it again through that id. Re-set-up loads the block's state
 * into the component, rebuilding the component if the id is unknown, and flatten writes the
 * current state back in place. Set-down frees the block but not the component.
 */
#include "aex_handlers.h"
#include "aex_host_interface.h"
#include "handle_lock.h"
#include "suite_cache.h"

#include "framework/utils.h"

#include <sys/random.h>

#include <cstring>
#include <vector>

namespace ov1 {
namespace {

constexpr const char* unconvertible_message =
    "{en:Parameters from $plugin can't be converted. Your image could look wrong. Please use the version of $plugin "
    "you used to store the project or put a fresh instance to the clip. You can use the presets in the GUI to convert "
    "your settings.}{de:Die Einstellungen der alten $plugin Version konnten nicht geladen werden. Bitte nutze die "
    "alte Version oder ziehe eine neue Instanz des Plugins auf den Clip. Du kannst die Presets in der GUI verwenden "
    "um die Einstellungen zu konvertieren.}";

const PF_HandleSuite2& handle_suite(suite_cache& suites)
{
    return suites.get<PF_HandleSuite2>(kPFHandleSuite, 2);
}

// An id no live instance has: 64 random bits from the kernel, drawn again while taken. Instances set up within
// one second must never share a component, and the host's own random generator is left alone.
uint64_t new_instance_id()
{
    for (;;) {
        uint64_t id = 0;
        if (getrandom(&id, sizeof id, 0) != ssize_t(sizeof id))
            continue; // interrupted before the pool was ready
        if (!is_registered(id))
            return id;
    }
}

// The caller must provide room for the header plus the whole state. An empty state is skipped
// because its data pointer may be null, which memcpy does not allow.
void write_block(void* block, uint64_t id, const std::vector<uint8_t>& state)
{
    const aex_sequence_header header{aex_sequence_magic, uint32_t(state.size()), id};
    std::memcpy(block, &header, sizeof header);
    if (!state.empty())
        std::memcpy(static_cast<uint8_t*>(block) + sizeof header, state.data(), state.size());
}

void show_unconvertible_message(icomponent_v1& component, ihost_v1& host, PF_OutData* out_data)
{
    std::string text = unconvertible_message;
    const std::string name = component.get_name();
    // The search resumes after the inserted name, so a name that itself contained the placeholder
    // could not keep the loop going for ever. The 7 is the placeholder's length.
    for (size_t at = text.find("$plugin"); at != std::string::npos; at = text.find("$plugin", at + name.size()))
        text.replace(at, 7, name);
    text = iutils::localize(host.get_language(), text);
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    const size_t length = std::min(text.size(), sizeof out_data->return_msg - 1);
    std::memcpy(out_data->return_msg, text.data(), length);
    out_data->return_msg[length] = '\0';
}

} // namespace

PF_Err on_sequence_setup(PF_InData* in_data, PF_OutData* out_data)
{
    suite_cache suites(in_data);
    const PF_HandleSuite2& handles = handle_suite(suites);
    const auto component = make_attached_component();
    if (!component)
        return PF_Err_OUT_OF_MEMORY;
    const std::vector<uint8_t> state = component->get_state();
    PF_Handle handle = handles.host_new_handle(sizeof(aex_sequence_header) + state.size());
    if (handle == nullptr)
        return PF_Err_OUT_OF_MEMORY;
    handle_lock lock(handles, handle);
    // Unlocking by hand clears the lock's handle, so its destructor does not touch the handle
    // after it has been disposed.
    if (lock.get() == nullptr) {
        lock.unlock();
        handles.host_dispose_handle(handle);
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    const uint64_t id = new_instance_id();
    // The state goes in now: a re-set-up before the first flatten must find it, not the host's stale bytes.
    write_block(lock.get(), id, state);
    // Registered only once the block is complete, so the failure exits above leave no entry
    // behind.
    register_instance(id, component);
    out_data->sequence_data = handle;
    return PF_Err_NONE;
}

PF_Err on_sequence_resetup(PF_InData* in_data, PF_OutData* out_data)
{
    if (in_data->sequence_data == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    suite_cache suites(in_data);
    const PF_HandleSuite2& handles = handle_suite(suites);
    handle_lock lock(handles, in_data->sequence_data);
    if (lock.get() == nullptr) {
        lock.unlock();
        return on_sequence_setup(in_data, out_data);
    }
    aex_sequence_header header{};
    if (!read_sequence_header(handles, in_data->sequence_data, lock.get(), header, false))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    auto component = find_instance(&header);
    if (!component) {
        // The id is unknown, as when a project is opened in a new session. The component is
        // rebuilt and registered under the stored id, so that later calls with this block find it;
        // a header with a foreign magic is refused before that.
        component = make_component();
        if (!component || header.magic != aex_sequence_magic)
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        register_instance(header.instance_id, component);
        component->attach_host(std::make_shared<aex_host_interface>(component));
    }
    // The size field comes from a project file: never read past the host's block.
    if (!read_sequence_header(handles, in_data->sequence_data, lock.get(), header, true))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const auto* state_bytes = static_cast<const uint8_t*>(lock.get()) + sizeof header;
    const std::vector<uint8_t> state(state_bytes, state_bytes + header.state_size);
    {
        // Keeps the state from being replaced while another holder of render_mutex is at work; the
        // braces limit the hold to this call.
        std::lock_guard hold(render_mutex);
        if (!component->set_state(state, true))
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    // The resize below may move the block, so it must not be locked then. The state was copied out
    // above, and state_bytes must not be used from here on.
    lock.unlock();

    // Flatten demands that the component's state size equals the header's. If 40 bytes were loaded
    // and the component now reports 48, the block has to be enlarged and its header rewritten
    // here, or the next flatten would fail.
    if (component->get_state_size() != int64_t(header.state_size)) {
        const std::vector<uint8_t> current = component->get_state();
        if (handles.host_resize_handle(sizeof header + current.size(), &in_data->sequence_data) != PF_Err_NONE)
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        handle_lock resized(handles, in_data->sequence_data);
        if (resized.get() != nullptr)
            write_block(resized.get(), header.instance_id, current);
    }

    const auto host = component->get_host();
    if (host && host->has_unconvertible_parameters())
        show_unconvertible_message(*component, *host, out_data);
    // Set after the resize, which was given the address of this handle and may have changed it.
    out_data->sequence_data = in_data->sequence_data;
    return PF_Err_NONE;
}

PF_Err on_sequence_flatten(PF_InData* in_data, PF_OutData* out_data)
{
    if (in_data->sequence_data == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    suite_cache suites(in_data);
    const PF_HandleSuite2& handles = handle_suite(suites);
    // Read through the handle without locking it, as the host allows.
    void* block = *in_data->sequence_data;
    aex_sequence_header header{};
    if (!read_sequence_header(handles, in_data->sequence_data, block, header, false))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const auto component = find_instance(&header);
    if (!component)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const std::vector<uint8_t> state = component->get_state();
    // Two checks make the copy fit: the state has the size the header states, and the block really
    // holds that many bytes. The header stays as it is, since neither size nor id changes.
    if (state.size() != header.state_size ||
        !read_sequence_header(handles, in_data->sequence_data, block, header, true))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    if (!state.empty())
        std::memcpy(static_cast<uint8_t*>(block) + sizeof header, state.data(), state.size());
    out_data->sequence_data = in_data->sequence_data;
    return PF_Err_NONE;
}

PF_Err on_sequence_setdown(PF_InData* in_data, PF_OutData* out_data)
{
    if (in_data->sequence_data == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    suite_cache suites(in_data);
    const PF_HandleSuite2& handles = handle_suite(suites);
    aex_sequence_header header{};
    // A block without a readable header or a known instance is left alone and reported, not
    // disposed.
    if (!read_sequence_header(handles, in_data->sequence_data, *in_data->sequence_data, header, false) ||
        !find_instance(&header))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // The component stays registered: an instance restored by undo finds it again through its id.
    handles.host_dispose_handle(in_data->sequence_data);
    // Cleared on both sides so that the disposed handle is not used again.
    in_data->sequence_data = nullptr;
    out_data->sequence_data = nullptr;
    return PF_Err_NONE;
}

} // namespace ov1
