/*
 * Turns the host's filter calls into work on one component. PluginMain finds or creates the
 * globals whose address the host keeps in its data slot, points them at the current record and
 * result, and dispatches on the selector. Parameters raises a one-byte flag in the host's
 * parameters handle; Start shows the dialog if that flag is set, clears it, then reads, renders
 * and writes the pixels. Finish writes out the state that a later Start reads back. Errors travel
 * through the result pointer in the globals, so later steps test that value to decide whether to
 * go on.
 */
#include "filter_entry.h"

#include "ps_host_interface.h"
#include "saved_state.h"
#include "suite.h"
#include "framework/utils.h"
#include "framework/view.h"
#include "framework/window.h"
#include "vexora/vexora.h"

#include <iostream>
#include <new>
#include <sstream>

namespace ov1 {

SPBasicSuite* basic_suite = nullptr;
filter_globals* current_globals = nullptr;
version_info host_version{1, 0, 0, 0};

namespace {

component_holder& holder()
{
    // Made when the module loads (the first call comes after), released when it is unloaded.
    static component_holder made{std::shared_ptr<icomponent_v1>(create_ccomponent()), false};
    return made;
}
// Nothing reads this reference; its initializer is there to make the first call to holder().
[[maybe_unused]] const component_holder& made_at_load = holder();

// The Property suite: acquired at the first Start and held until the module is unloaded.
struct held_property_suite {
    // Kept beside the suite because PluginMain replaces basic_suite on each call, and About may
    // set it to null, while the release has to go through the pointer that acquired.
    SPBasicSuite* basic = nullptr;
    const PSPropertySuite1* suite = nullptr;
    held_property_suite() = default;
    // A copy would release the same suite a second time in its destructor.
    held_property_suite(const held_property_suite&) = delete;
    held_property_suite& operator=(const held_property_suite&) = delete;
    ~held_property_suite()
    {
        if (suite != nullptr && basic != nullptr)
            basic->ReleaseSuite(kPSPropertySuite, 1);
    }
} property_suite;

std::string version_text(const version_info& v)
{
    std::ostringstream text;
    text << v.major << '.' << v.minor << '.' << v.patch << '.' << v.build;
    return text.str();
}

void set_result(const filter_globals& globals, int16_t code)
{
    *globals.result = code;
}

// Allocates the one-byte handle only when the record has none, so a flag already stored by
// Parameters survives. Several selectors call this because each call brings its own record
// pointer. A host without newProc ends in the same out-of-memory code as a failed allocation.
void ensure_parameters_handle(filter_globals& globals)
{
    FilterRecord& record = *globals.record;
    if (record.parameters == nullptr && record.handleProcs != nullptr && record.handleProcs->newProc != nullptr) {
        record.parameters = record.handleProcs->newProc(1);
        // New host memory holds anything: the flag starts cleared, so only Parameters asks for the dialog.
        if (record.parameters != nullptr && *record.parameters != nullptr)
            (*record.parameters)[0] = 0;
    }
    if (record.parameters == nullptr)
        set_result(globals, ps_error_out_of_memory);
}

// Returns null on any nonzero code from the host. The cast is unchecked, so Suite must be the
// structure that belongs to this name and version.
template <typename Suite>
const Suite* acquire_kept(const char* name, int32_t version)
{
    const void* found = nullptr;
    if (basic_suite == nullptr || basic_suite->AcquireSuite(name, version, &found) != 0)
        return nullptr;
    return static_cast<const Suite*>(found);
}

// Runs once, when the globals are created. A missing suite does not stop the remaining steps;
// PluginMain tests both suite pointers afterwards.
void init_globals(filter_globals& globals)
{
    globals.document = globals.record->documentInfo;
    globals.channel_ports = acquire_kept<PSChannelPortsSuite3>(kPSChannelPortsSuite, 3);
    if (globals.channel_ports == nullptr)
        set_result(globals, ps_error_host_insufficient);
    globals.buffer_suite = acquire_kept<PSBufferSuite2>(kPSBufferSuite, 2);
    if (globals.buffer_suite == nullptr)
        set_result(globals, ps_error_host_insufficient);
    ensure_parameters_handle(globals);
}

// Gives null when no host is attached or the host is of another type; callers report that as
// ps_error_nil_handle.
ps_host_interface* host_object(icomponent_v1& component)
{
    // The component keeps its host alive: the pointer stays good while the component does.
    return dynamic_cast<ps_host_interface*>(component.get_host().get());
}

} // namespace

icomponent_v1* get_component()
{
    component_holder& h = holder();
    if (!h.component)
        return nullptr;
    // The flag is set before attaching, so a nested call to get_component() during attach_host
    // would not attach a second host.
    if (!h.host_attached) {
        h.host_attached = true;
        h.component->attach_host(std::make_shared<ps_host_interface>(h.component));
    }
    return h.component.get();
}

void debug_output(const char* text)
{
    std::cerr << text << '\n';
}

// The flag is the first byte of the handle, and any nonzero value means show. A missing handle or
// one smaller than a byte counts as "no dialog".
bool show_dialog_flag(const filter_globals& globals)
{
    const Handle parameters = globals.record->parameters;
    const HandleProcs* procs = globals.record->handleProcs;
    if (parameters == nullptr || *parameters == nullptr)
        return false;
    if (procs != nullptr && procs->getSizeProc != nullptr && procs->getSizeProc(parameters) < 1)
        return false;
    return (*parameters)[0] != 0;
}

void set_show_dialog_flag(const filter_globals& globals, bool show)
{
    const Handle parameters = globals.record->parameters;
    const HandleProcs* procs = globals.record->handleProcs;
    if (parameters == nullptr || *parameters == nullptr)
        return;
    if (procs != nullptr && procs->getSizeProc != nullptr && procs->getSizeProc(parameters) < 1)
        return;
    (*parameters)[0] = show ? 1 : 0;
}

// Needs no globals, since current_globals is null during About. get_component() attaches the host
// object if this is the first call.
void about_box()
{
    icomponent_v1* component = get_component();
    if (component == nullptr)
        return;
    const auto host = component->get_host();
    if (!host)
        return;
    void* owner = nullptr;
    host->get_main_window(&owner);
    std::ostringstream text;
    text << component->get_name() << " v" << version_text(component->get_version()) << '\n'
         << "Host name: " << host->get_name() << '\n'
         << "Host version: v" << version_text(host->get_version());
    utils().message_box(owner, component->get_vendor() + " - " + component->get_name(), text.str(), "");
}

void filter_parameters(filter_globals& globals)
{
    ensure_parameters_handle(globals);
    set_show_dialog_flag(globals, true);
}

void filter_prepare(filter_globals& globals)
{
    module_instance = this_module_base();
    ensure_parameters_handle(globals);
}

void filter_finish(filter_globals& globals)
{
    write_script_parameters(globals);
    write_saved_state(globals);
}

void filter_start(filter_globals& globals)
{
    // A throw in this block ends in PluginMain's handlers, which report ps_error_exception. The
    // suite pointer is then still null, so the next Start tries again.
    if (property_suite.suite == nullptr) {
        if (basic_suite == nullptr)
            throw four_cc("Parm");
        const void* found = nullptr;
        if (const SPErr e = basic_suite->AcquireSuite(kPSPropertySuite, 1, &found))
            throw e;
        property_suite.basic = basic_suite;
        property_suite.suite = static_cast<const PSPropertySuite1*>(found);
    }
    intptr_t v = 0;
    if (property_suite.suite != nullptr &&
        property_suite.suite->GetPropertyProc(kPhotoshopSignature, propVersion, 0, &v, nullptr) == 0) {
        // The major version is in the upper 16 bits, minor and patch in one byte each: 0x00190203
        // gives 25, 2, 3. The build number is carried over, and a failed query leaves host_version
        // as it was.
        const uint32_t packed = uint32_t(v);
        host_version = {packed >> 16, (packed >> 8) & 255, packed & 255, host_version.build};
    }
    ensure_parameters_handle(globals);
    // Saved state is read first, so the script parameters are applied on top of it.
    read_saved_state(globals);
    read_script_parameters(globals);
    // init_globals took this from the record of the call that created the globals; the present
    // record may differ.
    globals.document = globals.record->documentInfo;

    icomponent_v1* component = get_component();
    ps_host_interface* host = component != nullptr ? host_object(*component) : nullptr;
    if (host == nullptr) {
        set_result(globals, ps_error_nil_handle);
        return;
    }
    // The flag is cleared whatever the dialog's outcome, so a later Start without a Parameters
    // call in between runs without a dialog.
    if (show_dialog_flag(globals)) {
        run_filter_dialog(globals);
        set_show_dialog_flag(globals, false);
    }
    if (*globals.result != ps_no_error)
        return;
    // Cancelling has to be asked for separately, because run_filter_dialog() sets the result to
    // ps_no_error when it ends.
    if (host->take_cancel_request()) {
        set_result(globals, ps_error_user_cancelled);
        return;
    }
    // A read that stopped without a host code must not lead to a write of lanes never read.
    if (!host->read_pixels(globals, false)) {
        // A code already set by the read is kept, as it says more than this general one.
        if (*globals.result == ps_no_error)
            set_result(globals, ps_error_host_insufficient);
        return;
    }
    // The dialog's read and renders pass true; this pass uses false and is the one whose pixels
    // are written back.
    host->request_update();
    host->render(globals, false);
    if (!host->write_pixels(globals) && *globals.result == ps_no_error)
        set_result(globals, ps_error_host_insufficient);
}

// Returns false only if there is no host object or no window, with the reason in the result. True
// means the dialog ran, not that the user accepted; Start ignores the return value and checks the
// result and the cancel request.
bool run_filter_dialog(filter_globals& globals)
{
    icomponent_v1* component = get_component();
    ps_host_interface* host = component != nullptr ? host_object(*component) : nullptr;
    if (host == nullptr) {
        set_result(globals, ps_error_nil_handle);
        return false;
    }
    const std::string title = component->get_vendor() + " - " + component->get_name();
    const std::shared_ptr<iview_v1> view = component->create_view();
    void* owner = nullptr;
    host->get_main_window(&owner);
    const std::shared_ptr<window> dialog =
        window_class::instance("ov_icon").create(view ? view->get_preferred_size() : view_size{}, title, owner);
    if (!dialog) {
        set_result(globals, ps_error_out_of_memory);
        return false;
    }
    if (view)
        view->open(dialog);
    dialog->begin_modal();
    host->read_pixels(globals, true);
    host->request_update();
    host->render(globals, true);
    // Alternates message handling with rendering until the view closes, so changes made in the
    // dialog reach the preview. Without a view the loop is skipped and the dialog ends at once.
    while (view && view->is_open()) {
        view->process_messages();
        host->render(globals, true);
    }
    dialog->end_modal();
    if (view)
        view->close();
    // Drops codes left by the preview's read and renders, so that Start judges the final read and
    // write by themselves.
    set_result(globals, ps_no_error);
    return true;
}

} // namespace ov1

using namespace ov1;

// Being noexcept, this must catch everything itself: an exception that escaped would terminate the
// host process.
extern "C" OV1_EXPORT void PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result) noexcept
{
    if (result == nullptr)
        return;
    // About and every later call must not see this call's record, which the host may free when it returns.
    struct call_scope {
        ~call_scope() { current_globals = nullptr; }
    } scope;
    try {
        // Handled before the checks below because About passes an AboutRecord, not a FilterRecord,
        // and needs no data slot.
        if (selector == filterSelectorAbout) {
            basic_suite = record != nullptr ? static_cast<AboutRecord*>(record)->sSPBasic : nullptr;
            about_box();
            return;
        }
        if (record == nullptr || data == nullptr) {
            *result = ps_error_exception;
            return;
        }
        auto* filter = static_cast<FilterRecord*>(record);
        basic_suite = filter->sSPBasic;
        // The slot holds the globals' address as an integer; zero means none have been created
        // yet.
        auto* globals = reinterpret_cast<filter_globals*>(*data);
        if (globals != nullptr) {
            globals->result = result;
            globals->record = filter;
            *result = ps_no_error;
        } else {
            globals = new (std::nothrow) filter_globals;
            if (globals == nullptr) {
                *result = ps_error_out_of_memory;
                return;
            }
            // Result and record must be set, and the result cleared, before init_globals, which
            // reads the record and reports errors through the result.
            globals->result = result;
            globals->record = filter;
            *result = ps_no_error;
            init_globals(*globals);
            *data = reinterpret_cast<intptr_t>(globals);
        }
        current_globals = globals;
        // Tested on each call, since the suites are acquired only once and the result was reset
        // above; without this a later call would carry on with null suites.
        if (globals->channel_ports == nullptr || globals->buffer_suite == nullptr) {
            *result = ps_error_host_insufficient;
            return;
        }
        switch (selector) {
        case filterSelectorParameters:
            filter_parameters(*globals);
            break;
        case filterSelectorPrepare:
            filter_prepare(*globals);
            break;
        case filterSelectorStart:
            filter_start(*globals);
            break;
        case filterSelectorFinish:
            filter_finish(*globals);
            break;
        // Other selectors are accepted without work and leave the result as set above.
        default:
            break;
        }
    } catch (const std::exception& e) {
        // Only a std::exception has text to log; anything else thrown gets the same code silently.
        debug_output(e.what());
        *result = ps_error_exception;
    } catch (...) {
        *result = ps_error_exception;
    }
}
