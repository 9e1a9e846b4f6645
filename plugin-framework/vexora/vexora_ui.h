#pragma once

#include "framework/image.h"
#include "framework/view.h"

#include <memory>
#include <string>

namespace ov1 {

class icomponent_v1;

/// The cone effect's editor view as the component sees it. Until the editor exists this stand-in has no window
/// and never opens; a test marks it open to watch what the component hands an open editor (preview images, cone
/// refreshes). On the host's user-interface thread only.
class vexora_ui : public iview_v1 {
public:
    /// Keeps the owner weakly.
    explicit vexora_ui(std::shared_ptr<icomponent_v1> owner);

    /// Answers no name.
    bool query_interface(const std::string& name, void** out) override;
    /// 0 × 0: there is no editor to size.
    view_size get_preferred_size() override;
    /// False: the stand-in never opens.
    bool open(std::shared_ptr<window> window) override;
    /// Sets "Mask 0" … "Mask 5" and "Global Bypass" to false (from_host false; missing ones are skipped), then the
    /// view counts as closed.
    void close() override;
    bool is_open() override;
    /// False: there is no window.
    bool process_messages() override;
    void create_controls() override;
    void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;

    /// Shows a rendered frame in the preview (the component calls it for message 6 while the view is open). The
    /// view keeps no reference to the image.
    virtual void set_preview_image(const image& picture);
    /// Shows the current source and target colours in the cone (after a state was applied while open).
    virtual void refresh_cone();

    /// Tests only: whether the view counts as open.
    void mark_open(bool open) { open_now = open; }
    /// Tests only: what reached the view.
    int preview_images = 0;
    int64_t last_preview_width = 0;
    int64_t last_preview_height = 0;
    int cone_refreshes = 0;

private:
    std::weak_ptr<icomponent_v1> owner;
    bool open_now = false;
};

} // namespace ov1
