#pragma once

#include "photoshop/filter_api.h"
#include "framework/component.h"
#include "framework/export.h"
#include "framework/hash_id.h"
#include "framework/version_info.h"

#include <cstdint>
#include <memory>

namespace ov1 {

/// The per-instance record the module keeps in the host's data slot: made on the first call that is not About,
/// never freed by the module (the host hands the slot back on every later call).
struct filter_globals {
    int16_t* result = nullptr;                  ///< the call in progress's result
    FilterRecord* record = nullptr;             ///< the call in progress's filter record
    ReadImageDocumentDesc* document = nullptr;  ///< the filter record's documentInfo (first call, every Start)
    const PSChannelPortsSuite3* channel_ports = nullptr;
    const PSBufferSuite2* buffer_suite = nullptr; ///< required by the module, not otherwise used
};

/// The process-wide component, made at load; the host object is attached on first use.
struct component_holder {
    std::shared_ptr<icomponent_v1> component;
    bool host_attached = false;
};

/// The id the host object answers in query_interface.
inline constexpr uint32_t ps_host_interface_id = hash_id("ps_host_interface");

// Process-wide values, written by PluginMain and the selectors on the host's main thread.
/// The host's suite dispenser of the call in progress (About's or the filter record's).
extern SPBasicSuite* basic_suite;
/// The globals of the filter call in progress; null outside one (and during About).
extern filter_globals* current_globals;
/// Photoshop's version: {1, 0, 0, 0} until the first Start reads it.
extern version_info host_version;

/// The component, its host object attached on the first call; not owned by the caller. Null only when the
/// module could not make its component.
icomponent_v1* get_component();

// Selector bodies (the globals are set up and current).
void about_box();
void filter_parameters(filter_globals& globals);
void filter_prepare(filter_globals& globals);
void filter_start(filter_globals& globals);
void filter_finish(filter_globals& globals);
/// The editor dialog of Start: opens the component's view in a modal window, keeps a preview rendered while it
/// is open; false (with -109) when there is no component or host object.
bool run_filter_dialog(filter_globals& globals);

/// The show-dialog flag in the one-byte parameters handle; false without a handle.
bool show_dialog_flag(const filter_globals& globals);
void set_show_dialog_flag(const filter_globals& globals, bool show);

/// A line for the debugger's output (standard error here).
void debug_output(const char* text);

} // namespace ov1

/// The module's entry point, named by the PiPL's '8664' property.
extern "C" OV1_EXPORT void PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result) noexcept;
