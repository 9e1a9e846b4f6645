#pragma once

// The strip at the top of the editor's right-hand column: logo and help above; presets, Save, Delete, Export LUT
// and the reset, reset-and-close and bypass commands below.
#include "framework/view.h"
#include "vexora/controls/bitmaps.h"
#include "vexora/controls/buttons.h"
#include "vexora/preset_manager.h"
#include "vstgui/vstgui.h"

#include <memory>
#include <optional>
#include <string>

namespace ov1 {

class icomponent_v1;
class window;

/// The editor's toolbar and preset manager. Its controls carry tag -1 and are told apart by identity. It keeps
/// the frame, the component and the window for its commands, and a 33 ms timer that shows the component's
/// bypass state and runs a requested LUT export. Everything runs on the editor's user-interface thread.
class COVPluginToolbar : public VSTGUI::CAutoLayoutContainerView,
                         public VSTGUI::IControlListener,
                         preset_manager,
                         public iparameter_change_listener_v1 {
public:
    /// Builds every child (Export LUT only when the component offers "lut_exporter", Bypass only with a
    /// bypass parameter), installs the option-menu theme on `frame` and starts the timer. The component must
    /// be alive; a component without a host counts as English.
    COVPluginToolbar(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, std::weak_ptr<icomponent_v1> component,
                     std::weak_ptr<window> window);
    /// Shares every child, the frame and the timer with `other`.
    COVPluginToolbar(const COVPluginToolbar& other);
    ~COVPluginToolbar() override;

    /// The toolbar's own timer runs one tick; other senders go to the container.
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    VSTGUI::CBaseObject* newCopy() const override;
    /// Centres every child vertically in its panel: logo and presets from the left, help and the commands from
    /// the right. The preset menu opens only from its rightmost 17 units; the name field covers the rest.
    void layoutViews() override;

    /// Runs the command of a toolbar control (kick buttons act on their press report only).
    void valueChanged(VSTGUI::CControl* control) override;
    /// Any change of a parameter disables Delete.
    void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;

    /// Rebuilds the menu: "Preset:", a separator, then the presets' names by byte order.
    void refreshPresetMenu();
    /// Makes the entry titled `name` current and enables Delete; false, changing nothing, when none is.
    bool selectPreset(const std::string& name);
    void setDeleteEnabled(bool enabled);
    /// True when no timer tick is running, so a command may act now. Reached from inside a tick (its modal
    /// export dialog), it answers false at once: the caller leaves its command to the next tick.
    bool waitForTimerCallback();

    /// The file a chosen export path is written to, and whether as .3dl: paths ending in ".3dl" stay; any other
    /// gets ".cube" unless it already ends so (byte-exact: "look.3DL" becomes "look.3DL.cube").
    static std::pair<std::string, bool> export_target(const std::string& chosen);

    // Members, for the editor's tests as well.
    bool in_timer_callback = false;
    int32_t language = 0;
    VSTGUI::SharedPointer<VSTGUI::CViewContainer> top_panel;
    VSTGUI::SharedPointer<VSTGUI::CViewContainer> bottom_panel;
    VSTGUI::SharedPointer<VSTGUI::CView> logo_view;
    VSTGUI::SharedPointer<COVButton> help_button;
    VSTGUI::SharedPointer<COVBitmap> delete_icon;
    VSTGUI::SharedPointer<COVBitmap> delete_disabled_icon;
    VSTGUI::SharedPointer<VSTGUI::COptionMenu> preset_menu;
    VSTGUI::SharedPointer<VSTGUI::CTextEdit> preset_name_edit;
    VSTGUI::SharedPointer<COVButton> save_button;
    VSTGUI::SharedPointer<COVButton> delete_button;
    VSTGUI::SharedPointer<COVButton> export_lut_button;
    VSTGUI::SharedPointer<COVButton> reset_and_close_button;
    VSTGUI::SharedPointer<COVButton> reset_button;
    VSTGUI::SharedPointer<COVButton> bypass_button;
    VSTGUI::SharedPointer<VSTGUI::CFrame> frame;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer;
    std::weak_ptr<icomponent_v1> component;
    std::weak_ptr<ov1::window> window;
    bool export_requested = false;
    /// A bypass click met inside a tick: the value the next tick sets.
    std::optional<bool> pending_bypass;

private:
    void timerTick();
    void loadPreset();
    void savePreset();
    void deletePreset();
    void exportLut(icomponent_v1& owner);
    void applyBypass(icomponent_v1& owner);
    /// A warning box over the editor window, captioned with the component's name, showing `shown` (already
    /// localized): a notice, or with `question` OK and Cancel.
    bool messageBox(icomponent_v1& owner, const std::string& shown, bool question);
    std::string text(const std::string& bilingual) const;
};

} // namespace ov1
