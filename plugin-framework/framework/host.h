#pragma once

#include "framework/color4f.h"
#include "framework/image.h"
#include "framework/iobject.h"
#include "framework/message.h"
#include "framework/version_info.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ov1 {

class icomponent_v1;

/// Host types (get_host_type); names in host_names.
enum host_type : int {
    host_type_standalone = 0,
    host_type_after_effects = 1,
    host_type_premiere = 2,
    host_type_fcp = 3,
    host_type_photoshop = 5,
};

/// Languages (get_language, the argument of iutils::localize).
enum host_language : int { language_english = 0, language_german = 1 };

/// A record the host reports about itself (get_host_info); nothing in the system reads it.
struct host_info {
    uint64_t first = 0;
    uint32_t second = 0;
};

/// What a component knows of the program that loaded the plug-in, and the sink of every framework message.
/// Owned through a shared pointer (the component holds its host strongly, the host its component weakly).
class ihost_v1 : public iobject {
public:
    virtual int get_host_type() = 0;
    virtual std::string get_vendor() = 0;
    virtual std::string get_name() = 0;
    virtual version_info get_version() = 0;
    /// 0 English, 1 German.
    virtual int get_language() = 0;
    /// Stores the host's main window (the owner of the editor and of boxes) in *out; false, `out` untouched,
    /// when there is none.
    virtual bool get_main_window(void** out) = 0;
    virtual host_info get_host_info() = 0;
    /// Whether the host can render a preview for the editor.
    virtual bool has_preview() = 0;
    /// Replaces `colour` by the nearest the host's colour management can show; false, untouched, when it cannot.
    virtual bool find_nearest_color(color4f& colour) = 0;
    /// Converts the pixels in place into the colour space the host displays; false, untouched, when it cannot.
    virtual bool convert_image(image& picture) = 0;
    /// Posts message 8 to this object's own on_message.
    virtual bool request_update() = 0;
    /// Receives every framework message first, then passes it on to the component.
    virtual void on_message(framework_message message) = 0;
    /// Whether the preview must be rendered again. Any thread.
    virtual bool is_dirty() = 0;
    /// Whether a state loaded since the component was attached named parameters the component lacks.
    virtual bool has_unconvertible_parameters() = 0;
};

/// The default host and the base of the host adapters, which replace the identity and capability operations and
/// usually extend on_message (calling this one after their own handling).
class chost_v1 : public ihost_v1 {
public:
    explicit chost_v1(std::weak_ptr<icomponent_v1> component);

    bool query_interface(const std::string& name, void** out) override;
    /// 0 (Standalone).
    int get_host_type() override;
    /// "Orvane".
    std::string get_vendor() override;
    /// "OV Default Host V1".
    std::string get_name() override;
    /// 3.1.0.0.
    version_info get_version() override;
    /// 0 (English).
    int get_language() override;
    /// False.
    bool get_main_window(void** out) override;
    /// {0, 24}.
    host_info get_host_info() override;
    /// False.
    bool has_preview() override;
    /// False.
    bool find_nearest_color(color4f& colour) override;
    /// False.
    bool convert_image(image& picture) override;
    /// Posts message 8 (through the virtual on_message, so an adapter sees it) and answers true.
    bool request_update() override;
    /// Updates the flags (0 clears unconvertible; 2, 3, 8 set dirty; 5 clears it; 10 sets unconvertible), then
    /// passes a copy to the component if it still lives.
    void on_message(framework_message message) override;
    bool is_dirty() override;
    bool has_unconvertible_parameters() override;

protected:
    std::weak_ptr<icomponent_v1> component;
    std::atomic<bool> dirty{false};
    bool unconvertible_parameters = false;
};

} // namespace ov1
