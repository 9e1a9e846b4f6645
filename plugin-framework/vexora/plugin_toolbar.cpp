/*
 * Builds a two-panel toolbar and turns its control events into calls on the plug-in's component:
 * presets, reset, bypass, LUT export, manual and closing. The constructor creates the controls at
 * the origin, and layoutViews gives them their places. Events arrive in valueChanged, which mostly
 * acts at once but leaves an export, or a bypass change made during a tick, for timerTick. The
 * ticks also bring the bypass button in line with the component. Component and window are held
 * weakly and have to be locked for use.
 */
#include "vexora/plugin_toolbar.h"

#include "framework/component.h"
#include "framework/host.h"
#include "framework/utils.h"
#include "framework/window.h"
#include "vexora/lut3d.h"
#include "vexora/vexora.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ov1 {

using namespace VSTGUI;

namespace {

constexpr const char* preset_title = "Preset:";
constexpr const char* text_preset_load_failed = "{en:Error loading preset}{de:Fehler beim Laden des Presets}";
constexpr const char* text_preset_save_failed = "{en:Error saving preset}{de:Fehler beim Speichern des Presets}";
constexpr const char* text_preset_exists =
    "{en:Preset exists already. Overwrite file?}{de:Preset existiert bereits. Datei überschreiben?}";
// The name goes between the two localized halves, so braces in a name cannot change which language is shown.
constexpr const char* text_delete_before =
    "{en:Are you sure you want to delete the selected preset (}{de:Soll das ausgewählte Preset (}";
constexpr const char* text_delete_after = "{en:)?}{de:) gelöscht werden?}";
constexpr const char* text_preset_list_failed = "{en:Error loading presets}{de:Fehler beim Laden der Presets.}";
constexpr const char* text_export_failed = "{en:Error exporting LUT}{de:Fehler beim Exportieren der LUT}";
constexpr const char* text_export_title = "{en:Export LUT}{de:LUT exportieren}";
constexpr const char* text_cancel = "{en:Cancel}{de:Abbrechen}";

// Integer division gives 33 ms, so the timer runs at about 30 ticks a second.
constexpr uint32 timer_period_ms = 1000 / 30;

bool ends_with(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

SharedPointer<CCachedNinePartTiledBitmap> panel_background(const char* name)
{
    CNinePartTiledBitmap::PartOffsets offsets;
    // The 3-pixel corners stay as they are and the parts between them are tiled, so one small
    // picture serves panels of different sizes.
    offsets.left = offsets.top = offsets.right = offsets.bottom = 3;
    return CCachedNinePartTiledBitmap::create(owned(new CNinePartTiledBitmap(CResourceDescription(name), offsets)));
}

void set_tooltip(CView& view, const std::string& tooltip)
{
    // The attribute is stored as raw bytes, so the size counts the terminating zero as well.
    view.setAttribute(kCViewTooltipAttribute, uint32(tooltip.size() + 1), tooltip.c_str());
}

/// Places `view` at `left`, keeping its size, centred vertically in a panel `panel_height` high.
CRect placed(const CView& view, CCoord left, CCoord panel_height)
{
    const CRect& r = view.getViewSize();
    const CCoord w = r.getWidth(), h = r.getHeight();
    // A button 22 high in a panel 40 high gets top 20 − 11 = 9 and bottom 31.
    const CCoord top = panel_height / 2 - h / 2;
    return CRect(left, top, left + w, top + h);
}

void place(CView* view, CCoord left, CCoord panel_height)
{
    if (!view)
        return;
    const CRect r = placed(*view, left, panel_height);
    // VSTGUI keeps the mouse area apart from the view size. Setting only the size would leave
    // clicks landing at the old place.
    view->setViewSize(r, true);
    view->setMouseableArea(r);
}

void prepare_background(CViewContainer& panel, CFrame* frame)
{
    // A missing background or one of another type makes the cast null and is left alone. The
    // cached picture depends on the panel's size, so layoutViews calls this on each run.
    if (auto* cached = dynamic_cast<CCachedNinePartTiledBitmap*>(panel.getDrawBackground()))
        cached->prepare(frame, panel.getViewSize().getWidth(), panel.getViewSize().getHeight());
}

} // namespace

COVPluginToolbar::COVPluginToolbar(const CRect& size, CFrame* frame, std::weak_ptr<icomponent_v1> component,
                                   std::weak_ptr<ov1::window> window)
    : CAutoLayoutContainerView(size), preset_manager(component), frame(frame), component(component),
      window(std::move(window))
{
    // Has to come before the first control is made, because the tooltips go through text(), which
    // reads language. If the component or its host is gone, language keeps its initial value.
    if (auto owner = this->component.lock())
        if (auto host = owner->get_host())
            language = host->get_language();

    const CCoord W = size.getWidth(), H = size.getHeight();
    auto button = [&](CCoord w, const char* background, const char* icon, CTextButton::Style style,
                      const char* tooltip) {
        // The controls share the tag −1; valueChanged tells them apart by address, so a new
        // control needs a member to compare with.
        auto b = owned(new COVButton(CRect(0, 0, w, 22), this, -1, style, background));
        if (icon)
            b->setIcon(COVBitmap::create(icon, 2).get());
        set_tooltip(*b, text(tooltip));
        return b;
    };
    auto adopt = [](CViewContainer& parent, CView* child) {
        // addView takes over one reference and the member's shared pointer holds another. Without
        // the extra remember(), both would release the same reference.
        child->remember();
        parent.addView(child);
    };

    top_panel = owned(new CViewContainer(CRect(0, 0, W, H * 0.5)));
    top_panel->setBackground(panel_background("panel_top.png").get());
    adopt(*this, top_panel.get());

    auto logo = COVBitmap::create("logo_small.png", 2);
    logo_view = owned(new CView(CRect(0, 0, logo->getWidth(), logo->getHeight())));
    logo_view->setBackground(logo.get());
    adopt(*top_panel, logo_view.get());
    help_button = button(23, "button.png", "help.png", CTextButton::kKickStyle, "{en:Open Manual}{de:Handbuch öffnen}");
    adopt(*top_panel, help_button.get());

    CRect lower(0, H * 0.5, W, H * 0.5 + H * 0.5);
    bottom_panel = owned(new CViewContainer(lower));
    bottom_panel->setBackground(panel_background("panel_first.png").get());
    adopt(*this, bottom_panel.get());

    SharedPointer<CFontDesc> menu_font = owned(new CFontDesc("Arial", 12, kBoldFace));
    GenericOptionMenuTheme theme;
    theme.font = menu_font;
    theme.backgroundColor = CColor(47, 47, 47, 252);
    theme.selectedBackgroundColor = CColor(200, 200, 200, 235);
    theme.textColor = CColor(100, 100, 100, 255);
    theme.selectedTextColor = CColor(0, 0, 0, 255);
    theme.disabledTextColor = CColor(150, 150, 150, 255);
    theme.titleTextColor = CColor(100, 100, 100, 255);
    theme.separatorColor = CColor(100, 100, 100, 255);
    theme.inset = CPoint(6, 6);
    theme.menuAnimationTime = 240;
    // The theme is set on the platform frame, not on this menu, so it also applies to other
    // generic option menus opened in the same frame.
    if (frame)
        frame->getPlatformFrame()->setupGenericOptionMenu(true, &theme);

    auto menu_picture = COVBitmap::create("preset_menu.png", 2);
    auto menu_clicked = COVBitmap::create("preset_menu_clicked.png", 2);
    const CRect menu_rect(0, 0, menu_picture->getWidth(), menu_picture->getHeight());
    preset_menu = owned(new COptionMenu(menu_rect, this, -1, menu_picture.get(), menu_clicked.get(), 0));
    // Alpha 0 hides the menu's own text. The edit field that layoutViews lays over the menu shows
    // the text instead.
    preset_menu->setFontColor(CColor(255, 255, 255, 0));
    refreshPresetMenu();
    set_tooltip(*preset_menu, text("{en:Select preset}{de:Preset auswählen}"));
    adopt(*bottom_panel, preset_menu.get());

    preset_name_edit = owned(new CTextEdit(menu_rect, this, -1, preset_title, nullptr, 0));
    preset_name_edit->setTextInset(CPoint(5, 0));
    preset_name_edit->setFrameColor(CColor(255, 255, 255, 0));
    preset_name_edit->setFontColor(CColor(100, 100, 100, 255));
    preset_name_edit->setBackColor(CColor(255, 255, 255, 0));
    preset_name_edit->setHoriAlign(kLeftText);
    preset_name_edit->setFont(menu_font.get());
    adopt(*bottom_panel, preset_name_edit.get());

    save_button = button(23, "button.png", "save.png", CTextButton::kKickStyle, "{en:Save preset}{de:Preset speichern}");
    save_button->setWantsFocus(false);
    adopt(*bottom_panel, save_button.get());

    delete_icon = COVBitmap::create("delete.png", 2);
    delete_disabled_icon = COVBitmap::create("delete_disabled.png", 2);
    delete_button = button(23, "button.png", nullptr, CTextButton::kKickStyle,
                           "{en:Delete current preset}{de:Ausgewähltes Preset löschen}");
    // No preset is chosen yet, so delete starts out disabled. loadPreset and selectPreset enable
    // it through setDeleteEnabled.
    delete_button->setIcon(delete_disabled_icon.get());
    delete_button->setMouseEnabled(false);
    adopt(*bottom_panel, delete_button.get());

    if (auto owner = this->component.lock()) {
        void* exporter = nullptr;
        // Only the answer counts here; exportLut asks for the interface again when it needs it.
        // Without an exporter the button stays null, and layoutViews closes the gap.
        if (owner->query_interface("lut_exporter", &exporter)) {
            export_lut_button = button(46, "button_lut.png", "lut_export.png", CTextButton::kKickStyle,
                                       "{en:Export LUT}{de:LUT exportieren}");
            adopt(*bottom_panel, export_lut_button.get());
        }
    }
    reset_and_close_button = button(23, "button.png", "close.png", CTextButton::kKickStyle,
                                    "{en:Reset and close GUI}{de:Zurücksetzen und GUI-Fenster schließen}");
    adopt(*bottom_panel, reset_and_close_button.get());
    reset_button = button(23, "button.png", "reset.png", CTextButton::kKickStyle, "{en:Reset}{de:Zurücksetzen}");
    adopt(*bottom_panel, reset_button.get());
    if (auto owner = this->component.lock(); owner && owner->has_bypass_parameter()) {
        bypass_button = button(23, "button.png", "bypass.png", CTextButton::kOnOffStyle,
                               "{en:Bypass effect}{de:Effekt ausschalten}");
        // A value of 0 stands for a bypassed effect. The first tick that finds the component
        // active sets the button to 1.
        bypass_button->setValue(0);
        adopt(*bottom_panel, bypass_button.get());
    }

    // The last argument starts the timer at once, and a tick reads the controls and flags, so this
    // stays at the end of the constructor.
    timer = owned(new CVSTGUITimer(this, timer_period_ms, true));
}

// Copies member by member. The shared pointers are copied, not what they point to, so the copy
// refers to the same views and timer as the original. A new member has to be added to this list by
// hand, or the copy gets only its initial value.
COVPluginToolbar::COVPluginToolbar(const COVPluginToolbar& other)
    : CAutoLayoutContainerView(other), IControlListener(other), preset_manager(other),
      iparameter_change_listener_v1(other), in_timer_callback(other.in_timer_callback), language(other.language),
      top_panel(other.top_panel), bottom_panel(other.bottom_panel), logo_view(other.logo_view),
      help_button(other.help_button), delete_icon(other.delete_icon),
      delete_disabled_icon(other.delete_disabled_icon), preset_menu(other.preset_menu),
      preset_name_edit(other.preset_name_edit), save_button(other.save_button), delete_button(other.delete_button),
      export_lut_button(other.export_lut_button), reset_and_close_button(other.reset_and_close_button),
      reset_button(other.reset_button), bypass_button(other.bypass_button), frame(other.frame), timer(other.timer),
      component(other.component), window(other.window), export_requested(other.export_requested),
      pending_bypass(other.pending_bypass)
{
}

COVPluginToolbar::~COVPluginToolbar()
{
    // Reverse order of declaration: the timer's last release stops it before the frame and controls go.
    window.reset();
    component.reset();
    timer = nullptr;
    frame = nullptr;
    bypass_button = nullptr;
    reset_button = nullptr;
    reset_and_close_button = nullptr;
    export_lut_button = nullptr;
    delete_button = nullptr;
    save_button = nullptr;
    preset_name_edit = nullptr;
    preset_menu = nullptr;
    delete_disabled_icon = nullptr;
    delete_icon = nullptr;
    help_button = nullptr;
    logo_view = nullptr;
    bottom_panel = nullptr;
    top_panel = nullptr;
}

CBaseObject* COVPluginToolbar::newCopy() const
{
    return new COVPluginToolbar(*this);
}

std::string COVPluginToolbar::text(const std::string& bilingual) const
{
    return iutils::localize(language, bilingual);
}

void COVPluginToolbar::layoutViews()
{
    if (top_panel) {
        const CCoord W1 = top_panel->getViewSize().getWidth(), H1 = top_panel->getViewSize().getHeight();
        prepare_background(*top_panel, frame.get());
        if (logo_view)
            logo_view->setViewSize(placed(*logo_view, 20, H1), true);
        if (help_button)
            place(help_button.get(), W1 - 20 - help_button->getViewSize().getWidth(), H1);
    }
    if (!bottom_panel)
        return;
    const CCoord W2 = bottom_panel->getViewSize().getWidth(), H2 = bottom_panel->getViewSize().getHeight();
    prepare_background(*bottom_panel, frame.get());
    CCoord b = 20;
    if (preset_menu) {
        place(preset_menu.get(), 20, H2);
        const CRect menu = preset_menu->getViewSize();
        // Only the rightmost 17 pixels open the menu; the rest belongs to the edit field. For a
        // menu 200 wide placed at 20, the arrow takes 203 to 220 and the field 22 to 200, which
        // leaves 3 pixels between them.
        preset_menu->setMouseableArea(CRect(menu.right - 17, menu.top, menu.right, menu.bottom));
        if (preset_name_edit) {
            const CRect field(menu.left + 2, menu.top + 2, menu.right - 17 - 1 - 2, menu.bottom - 2);
            preset_name_edit->setViewSize(field, true);
            preset_name_edit->setMouseableArea(field);
        }
        b = 20 + menu.getWidth() + 4;
    }
    // Fills from the left with 4 pixels between buttons. After a menu 200 wide, b starts at 224:
    // save takes 224 to 247, delete 251 to 274, and export starts at 278. Null buttons take no
    // room.
    for (CView* button : {static_cast<CView*>(save_button.get()), static_cast<CView*>(delete_button.get()),
                          static_cast<CView*>(export_lut_button.get())}) {
        if (!button)
            continue;
        place(button, b, H2);
        b += button->getViewSize().getWidth() + 4;
    }
    // Fills from the right edge inwards, so the first button in the list ends up outermost. In a
    // panel 800 wide, bypass takes 757 to 780, reset 730 to 753, and reset-and-close 703 to 726.
    // Without a bypass button the other two move outwards.
    CCoord c = W2 - 20;
    for (CView* button : {static_cast<CView*>(bypass_button.get()), static_cast<CView*>(reset_button.get()),
                          static_cast<CView*>(reset_and_close_button.get())}) {
        if (!button)
            continue;
        const CCoord left = c - button->getViewSize().getWidth();
        place(button, left, H2);
        c = left - 4;
    }
}

CMessageResult COVPluginToolbar::notify(CBaseObject* sender, IdStringPtr message)
{
    // The null test matters once the timer is gone: a null sender would otherwise equal the empty
    // pointer and count as a tick.
    if (sender && sender == timer.get()) {
        timerTick();
        return kMessageNotified;
    }
    return CAutoLayoutContainerView::notify(sender, message);
}

void COVPluginToolbar::valueChanged(CControl* control)
{
    // The locked pointer keeps the component alive until the handler returns, even when the action
    // closes the editor window.
    auto owner = component.lock();
    if (!owner || !control)
        return;
    if (control == preset_menu.get())
        loadPreset();
    // Push buttons act only on their high value, so the report of a button falling back to 0 does
    // not run the action a second time.
    if (control->getValue() > 0.5f) {
        if (control == help_button.get()) {
            owner->open_tutorials_page();
        } else if (control == save_button.get()) {
            savePreset();
        } else if (control == delete_button.get()) {
            deletePreset();
        } else if (control == export_lut_button.get()) {
            // Inside a tick the request simply waits for a later one.
            waitForTimerCallback();
            export_requested = true;
        } else if (control == reset_button.get()) {
            owner->reset_to_initial_state();
            if (preset_menu && preset_name_edit) {
                // Back to entry 0, the title. No preset is loaded by this, since loadPreset
                // ignores that entry.
                preset_menu->setValue(0);
                preset_menu->setCurrent(0, true);
                if (CMenuItem* current = preset_menu->getCurrent())
                    preset_name_edit->setText(current->getTitle());
            }
        } else if (control == reset_and_close_button.get()) {
            owner->restore_snapshot();
            if (auto editor_window = window.lock())
                editor_window->destroy();
        }
    }
    // Stands outside the threshold above because both positions of this on/off button mean
    // something: high is effect on, low is bypassed.
    if (bypass_button && control == bypass_button.get())
        applyBypass(*owner);
}

void COVPluginToolbar::on_parameter_changed(std::shared_ptr<iparameter_v1>, bool)
{
    // Once a parameter changes, the settings no longer match the chosen preset, so delete is
    // disabled until a preset is loaded or saved again.
    setDeleteEnabled(false);
}

void COVPluginToolbar::loadPreset()
{
    const int32 index = preset_menu->getCurrentIndex(true);
    // Indexes count the separator here: 0 is the title, 1 the separator, and presets start at 2.
    if (index <= 1)
        return;
    CMenuItem* entry = preset_menu->getEntry(index);
    if (!entry)
        return;
    const std::string name = entry->getTitle().getString();
    if (name.empty())
        return;
    const std::string path = presets_folder() + utils().path_separator() + name + ".json";
    auto owner = component.lock();
    if (preset_read(path)) {
        if (preset_name_edit)
            preset_name_edit->setText(preset_title);
        // Has to follow the read: if loading reports parameter changes, on_parameter_changed
        // disables the button, and this enables it again.
        setDeleteEnabled(true);
    } else if (owner) {
        messageBox(*owner, text(text_preset_load_failed), false);
    }
}

void COVPluginToolbar::savePreset()
{
    if (!preset_name_edit)
        return;
    const std::string name = preset_name_edit->getText().getString();
    // The title is not accepted as a name, which also keeps it unique for selectPreset. After a
    // load the field shows the title, so the first save only fills in the chosen preset's name,
    // and a second save writes it.
    if (name.empty() || name == preset_title) {
        if (preset_menu)
            if (CMenuItem* current = preset_menu->getCurrent())
                preset_name_edit->setText(current->getTitle());
        return;
    }
    // A name that is not a plain file name (a separator, "..") is refused by the writer: result 1, nothing
    // written outside the presets folder.
    auto owner = component.lock();
    // A result of 0 means stored and 2 means the name is taken while overwriting was not allowed;
    // other values are failures. Declining the question leaves both the old preset and the typed
    // name as they are.
    uint8_t result = preset_write(name, false);
    if (result == 2) {
        if (!owner || !messageBox(*owner, text(text_preset_exists), true))
            return;
        result = preset_write(name, true);
    }
    if (result == 0) {
        // The menu is rebuilt first, since a new name has no entry that selectPreset could find
        // until then.
        refreshPresetMenu();
        selectPreset(name);
    } else if (owner) {
        // Nothing was written (the old preset, if any, is whole); the typed name stays for another try.
        messageBox(*owner, text(text_preset_save_failed), false);
    }
}

void COVPluginToolbar::deletePreset()
{
    // Index 0 is the title, which is no preset. The entry itself is then fetched with separators
    // counted, because getEntry counts them too.
    if (!preset_menu || preset_menu->getCurrentIndex(false) == 0)
        return;
    CMenuItem* current = preset_menu->getEntry(preset_menu->getCurrentIndex(true));
    if (!current)
        return;
    const std::string name = current->getTitle().getString();
    auto owner = component.lock();
    if (!owner)
        return;
    const std::string question = text(text_delete_before) + name + text(text_delete_after);
    if (!messageBox(*owner, question, true))
        return;
    preset_delete(name);
    refreshPresetMenu();
    if (preset_name_edit)
        preset_name_edit->setText(preset_title);
}

void COVPluginToolbar::refreshPresetMenu()
{
    if (!preset_menu)
        return;
    // The title and the separator always go in first, even if listing fails: loadPreset depends on
    // presets starting at index 2.
    preset_menu->removeAllEntry();
    preset_menu->addEntry(preset_title);
    preset_menu->addSeparator();
    std::vector<std::string> names;
    if (preset_list(names)) {
        // Byte order puts capitals before small letters, so "Zoo" (Z is 0x5A) comes before "alt"
        // (a is 0x61).
        std::sort(names.begin(), names.end()); // std::string compares bytes as unsigned char
        for (const std::string& name : names)
            preset_menu->addEntry(name);
        preset_menu->setCurrent(0, true);
    } else if (auto owner = component.lock()) {
        messageBox(*owner, text(text_preset_list_failed), false);
    }
}

bool COVPluginToolbar::selectPreset(const std::string& name)
{
    if (name.empty() || !preset_menu)
        return false;
    // Walks all entries, separator included, so i can go straight to setCurrent with separators
    // counted. For the first preset, i is 2.
    for (int32 i = 0; i < preset_menu->getNbEntries(); ++i) {
        CMenuItem* entry = preset_menu->getEntry(i);
        if (!entry || entry->isSeparator() || entry->getTitle().getString() != name)
            continue;
        preset_menu->setCurrent(i, true);
        if (preset_name_edit)
            if (CMenuItem* first = preset_menu->getEntry(0))
                preset_name_edit->setText(first->getTitle());
        setDeleteEnabled(true);
        return true;
    }
    return false;
}

void COVPluginToolbar::setDeleteEnabled(bool enabled)
{
    if (!delete_button)
        return;
    // The picture is changed along with the mouse state, since switching off the mouse alone would
    // leave the button looking usable.
    delete_button->setIcon(enabled ? delete_icon.get() : delete_disabled_icon.get());
    delete_button->setMouseEnabled(enabled);
    delete_button->setDirty(true);
}

// Does not block, despite its name: it returns true when the caller may act at once and false
// inside a tick. Without a frame it is true in either case.
bool COVPluginToolbar::waitForTimerCallback()
{
    // One thread runs the ticks: a tick still running means this call comes from inside it, where waiting would
    // never end.
    return !in_timer_callback || !frame;
}

void COVPluginToolbar::applyBypass(icomponent_v1& owner)
{
    const bool bypass = bypass_button->getValue() < 0.5f;
    // A click can arrive inside a tick when the tick itself shows a dialog, as an export does. The
    // wish is then kept for a later tick, and a second click replaces the first.
    if (!waitForTimerCallback()) {
        pending_bypass = bypass;
        return;
    }
    // Stopped around the switch so that no tick compares the button with a component that is still
    // changing and flips it back.
    if (timer)
        timer->stop();
    owner.set_bypass(bypass);
    if (timer)
        timer->start();
}

void COVPluginToolbar::timerTick()
{
    in_timer_callback = true;
    if (auto owner = component.lock()) {
        // Applied before the comparison below; otherwise is_bypassed would still give the old
        // state and the button would jump back for a tick.
        if (pending_bypass) {
            owner->set_bypass(*pending_bypass);
            pending_bypass.reset();
        }
        // Skipped while the user holds the button, so the press is not overwritten. With the
        // component bypassed and the button at 1, 1 < 0.5 is false and differs from true, so the
        // button goes to 0.
        if (bypass_button && !bypass_button->isEditing()) {
            const bool bypassed = owner->is_bypassed();
            if ((bypass_button->getValue() < 0.5f) != bypassed) {
                bypass_button->setValue(bypassed ? 0.f : 1.f);
                bypass_button->invalid();
            }
        }
        if (export_requested) {
            // Cleared before the dialog opens: a tick that runs while the dialog is showing would
            // otherwise start a second export.
            export_requested = false;
            exportLut(*owner);
        }
    }
    in_timer_callback = false;
}

// The name's ending alone picks the format, not the filter chosen in the dialog. "look.3dl" gives
// a .3dl, "look.cube" is kept, and "look" becomes "look.cube".
std::pair<std::string, bool> COVPluginToolbar::export_target(const std::string& chosen)
{
    if (ends_with(chosen, ".3dl"))
        return {chosen, true};
    return {ends_with(chosen, ".cube") ? chosen : chosen + ".cube", false};
}

// Runs inside timerTick, whose locked pointer keeps the owner alive while the modal dialog is
// open. Cancelling returns without a message; a failed export or write is reported at the end.
void COVPluginToolbar::exportLut(icomponent_v1& owner)
{
    SharedPointer<CNewFileSelector> selector = owned(CNewFileSelector::create(frame.get(), CNewFileSelector::kSelectSaveFile));
    if (!selector)
        return;
    selector->setAllowMultiFileSelection(false);
    selector->setTitle(text(text_export_title));
    const CFileExtension cube("Cube LUT", "cube"), three_dl("3DL LUT", "3dl");
    selector->addFileExtension(cube);
    selector->addFileExtension(three_dl);
    selector->setDefaultExtension(cube);
    if (!selector->runModal() || selector->getNumSelectedFiles() == 0)
        return;
    const UTF8StringPtr chosen = selector->getSelectedFile(0);
    if (!chosen)
        return;
    void* interface = nullptr;
    if (!owner.query_interface("lut_exporter", &interface) || !interface)
        return;
    // An edge of 17 matches both writers' output, so neither has to resample.
    lut3d lut(17);
    bool ok = static_cast<lut_exporter*>(interface)->export_lut(&lut);
    if (ok) {
        const auto [path, as_3dl] = export_target(chosen);
        ok = as_3dl ? lut.write_3dl(path, "", "") : lut.write_cube(path, 17, "", "");
    }
    if (!ok)
        messageBox(owner, text(text_export_failed), false);
}

bool COVPluginToolbar::messageBox(icomponent_v1& owner, const std::string& shown, bool question)
{
    auto editor_window = window.lock();
    // With the editor window already gone the handle is null, and the message is still shown.
    const native_window handle = editor_window ? editor_window->handle() : nullptr;
    // The cancel text is what makes this a question; a plain message passes an empty one. Callers
    // that ask go on only when the result is true.
    return utils().message_box(handle, owner.get_name(), shown, question ? text(text_cancel) : "");
}

} // namespace ov1
