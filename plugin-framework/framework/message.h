#pragma once

#include "framework/image.h"

#include <cstdint>
#include <memory>

/// Framework message types: what happened, who posts it, and what the default host does with it.
enum class message_type : uint32_t {
    attached = 0,                 ///< attach_host; clears the unconvertible-parameters flag
    detached = 1,                 ///< detach_host
    value_changed_by_host = 2,    ///< set_value from the host (value: parameter id); sets dirty
    value_changed_in_plugin = 3,  ///< set_value from the plug-in: edits, undo, resets (value: parameter id); sets dirty
    enabled_changed = 4,          ///< set_enabled (value: parameter id)
    render_begin = 5,             ///< the adapter, before a render; clears dirty
    frame_rendered = 6,           ///< the adapter, after a render; the editor's preview carries input and output
    render_end = 7,               ///< the adapter, after a render
    update_requested = 8,         ///< request_update; sets dirty
    snapshot_restored = 9,        ///< restore_snapshot
    unknown_parameter = 10,       ///< set_state met an id without a parameter (value: that id); sets unconvertible
};

/// An event posted to the host object's on_message, which passes a copy on to the component. Copied by value;
/// it never owns its images: the sender keeps them alive until on_message returns, a receiver locks them there.
struct framework_message {
    message_type type;
    uint32_t value; ///< the parameter concerned, or ov1::invalid_id
    std::weak_ptr<ov1::image> input;
    std::weak_ptr<ov1::image> output;

    /// Keeps only weak references to the images; the pointers handed in are released before it returns.
    framework_message(message_type type, uint32_t value, std::shared_ptr<ov1::image> input_image = {},
                      std::shared_ptr<ov1::image> output_image = {})
        : type(type), value(value), input(input_image), output(output_image)
    {
        input_image.reset();
        output_image.reset();
    }
};
