/*
 * Builds the effect's editor window and keeps its controls and the component's parameters in step.
 * Control events arrive in valueChanged, which runs a command or writes a parameter; parameter
 * changes arrive in on_parameter_changed, which finds the controls by tag and updates them. Most
 * tags are hashed parameter names, and selecting another cone point retags the one set of point
 * controls to it. Colour picking spans several events, from start_pick to onMouseDown. The editor
 * keeps its own undo ring for selection and slider positions, which must move in step with the
 * component's.
 */
#include "vexora/vexora_ui.h"

#include "framework/component.h"
#include "framework/host.h"
#include "framework/parameter.h"
#include "framework/utils.h"
#include "framework/window.h"
#include "vexora/controls/bi_cone.h"
#include "vexora/controls/bitmaps.h"
#include "vexora/controls/buttons.h"
#include "vexora/controls/hcl_sliders.h"
#include "vexora/controls/image_preview.h"
#include "vexora/controls/scroll_view.h"
#include "vexora/controls/simple_slider.h"
#include "vexora/plugin_toolbar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace ov1 {

using namespace VSTGUI;

namespace {

constexpr CColor editor_grey{47, 47, 47, 255};
constexpr CColor label_text{198, 213, 210, 255};
constexpr CColor clear{255, 255, 255, 0};
constexpr CColor black{0, 0, 0, 255};
constexpr double full_turn = 2 * std::numbers::pi;
constexpr CCoord handle_width = 26;
constexpr int points = 6;

std::string numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

// The trailing space belongs to the prefix: id_of("Radius ", 3) hashes "Radius 3", the name
// vexora::create_parameters uses. With n = -1, the value for no selection, the name matches none
// of the parameters made there.
uint32_t id_of(const char* prefix, int n)
{
    return hash_id(numbered(prefix, n));
}

/// The ids of the point parameters, made once (the display looks them up for every change).
struct point_id_table {
    std::array<uint32_t, 6> enabled, mask, source, target, auto_radius;
};

// The table is filled on the first call and then shared. on_parameter_changed compares with up to
// 30 ids per change, which would otherwise mean building and hashing 30 strings.
const point_id_table& point_ids()
{
    static const point_id_table table = [] {
        point_id_table t{};
        for (int n = 0; n < 6; ++n) {
            t.enabled[n] = id_of("Enabled ", n);
            t.mask[n] = id_of("Mask ", n);
            t.source[n] = id_of("Source Color ", n);
            t.target[n] = id_of("Target Color ", n);
            t.auto_radius[n] = id_of("Auto Radius ", n);
        }
        return t;
    }();
    return table;
}

// Parameter ids are unsigned and control tags signed 32-bit values; the casts here and in as_tag
// keep the bits, so an id comes back unchanged. A null control gives 0, the same as no_tag.
uint32_t tag_of(const CControl* control)
{
    return control ? static_cast<uint32_t>(control->getTag()) : 0;
}

int32 as_tag(uint32_t id)
{
    return static_cast<int32>(id);
}

void set_tooltip(CView* view, int language, const char* text)
{
    if (!text)
        return;
    const std::string shown = iutils::localize(language, text);
    view->setAttribute(kCViewTooltipAttribute, uint32(shown.size() + 1), shown.c_str());
}

SharedPointer<CBitmap> picture(const char* name)
{
    // owned takes over the reference that new creates, so the bitmap goes when the last holder
    // releases it. A caller that passes on .get() relies on the receiver to keep a reference of
    // its own.
    return owned(new CBitmap(CResourceDescription(name)));
}

void add_label(CViewContainer* in, const CRect& size, int language, const char* text, CHoriTxtAlign align)
{
    const std::string shown = iutils::localize(language, text);
    auto* label = new CTextLabel(size, shown.c_str(), nullptr, 0);
    label->setFont(makeOwned<CFontDesc>("Arial", 12).get());
    label->setFontColor(label_text);
    label->setBackColor(clear);
    label->setFrameColor(clear);
    label->setAntialias(true);
    label->setHoriAlign(align);
    label->setStyle(0);
    in->addView(label);
}

/// A slider of the editor: its handle travels from its left edge to one handle width before its right edge.
template <class Slider>
Slider* make_slider(CViewContainer* in, const CRect& size, IControlListener* listener, uint32_t tag,
                    CBitmap* handle)
{
    // For a slider from 21 to 197 the handle's left edge runs from 21 to 171, since the handle is
    // 26 wide.
    auto* slider = new Slider(size, listener, as_tag(tag), int32(size.left), int32(size.right - handle_width),
                              handle, CPoint(0, 0), kLeft);
    in->addView(slider);
    return slider;
}

COVTextEdit* make_edit(CViewContainer* in, const CRect& size, IControlListener* listener, uint32_t tag)
{
    auto* edit = new COVTextEdit(size, listener, as_tag(tag), nullptr, nullptr, 0);
    in->addView(edit);
    return edit;
}

/// One button of the cone section's row.
struct button_row_entry {
    CRect size;
    CTextButton::Style style;
    const char* background;
    const char* icon;
    const char* tooltip;
    bool visible;
};

// A slot is free while both its colours hold their defaults. A slot whose parameters are missing
// is reported as not free, so callers that look for a slot to fill skip it; exists tells the two
// cases apart, and in_use needs that to avoid showing a point that is not there.
bool is_free(icomponent_v1& component, int n, bool* exists = nullptr)
{
    auto source = component.get_parameter_by_id(id_of("Source Color ", n));
    auto target = component.get_parameter_by_id(id_of("Target Color ", n));
    if (exists)
        *exists = source && target;
    return source && target && source->equals_default() && target->equals_default();
}

bool in_use(icomponent_v1& component, int n)
{
    bool exists = false;
    return !is_free(component, n, &exists) && exists;
}

// Gives null for a missing parameter as well as for one of another type, so one test covers both.
// The raw pointer holds no reference; it is only good while the component keeps the parameter.
template <class Parameter>
Parameter* typed(const std::shared_ptr<iparameter_v1>& parameter)
{
    return dynamic_cast<Parameter*>(parameter.get());
}

/// A parameter's colour as channels 0 … 255.
struct channels {
    double red = 0, green = 0, blue = 0;
};

channels channels_of(const parameter_value& record)
{
    return {double(record.value.color.r) * 255.0, double(record.value.color.g) * 255.0,
            double(record.value.color.b) * 255.0};
}

void write_color(iparameter_v1& parameter, double red, double green, double blue)
{
    // Starts from the current record so that its other fields stay as they are; only the colour is
    // replaced, with alpha fixed at 1.
    parameter_value record = parameter.get_value();
    record.value.color = color4f{1.0f, float(red / 255.0), float(green / 255.0), float(blue / 255.0)};
    parameter.set_value(record, false);
}

} // namespace

vexora_ui::vexora_ui(std::shared_ptr<icomponent_v1> owner) : cview_v1(owner) {}

vexora_ui::~vexora_ui()
{
    // Covers a view destroyed without close; after close the frame is already null and this only
    // clears the pointers again.
    release_frame();
}

// The top 64 units of the right-hand column. create_controls starts the scrolling panel at the
// same 64, so both numbers have to change together.
CRect vexora_ui::toolbar_rect(double frame_width)
{
    return CRect(frame_width - column_width, 0, frame_width, 64);
}

// ---- lifecycle ----

void vexora_ui::close()
{
    // Masks and bypass must not outlast the editor. A mask left on would keep painting its area
    // magenta in the output, and a bypass left on would keep the effect off, while both are hidden
    // from the host's own controls.
    if (auto component = owner.lock()) {
        const auto switch_off = [&](const std::string& name) {
            if (auto* p = typed<cparameter_boolean_v1>(component->get_parameter_by_id(hash_id(name))))
                p->set(false, false);
        };
        for (int n = 0; n < points; ++n)
            switch_off(numbered("Mask ", n));
        switch_off("Global Bypass");
    }
    release_frame();
    cview_v1::close();
}

void vexora_ui::release_frame()
{
    // The hook and the observer are taken off first, because the frame must not call back into
    // this view while it closes.
    if (frame) {
        frame->unregisterKeyboardHook(this);
        frame->unregisterMouseObserver(this);
        frame->close();
        frame = nullptr;
    }
    // The controls went with the frame; no pointer into it may outlive it.
    cone = nullptr;
    eyedropper_add_button = enabled_toggle = auto_radius_toggle = mask_toggle = auto_radius_all_button =
        delete_point_button = delete_all_button = nullptr;
    preview = nullptr;
    preview_scroll_view = nullptr;
    eyedropper_buttons = {};
    color_panels = {};
    hue_sliders = {};
    chroma_sliders = {};
    luma_sliders = {};
    hue_edits = chroma_edits = luma_edits = {};
    falloff_switch = nullptr;
    radius_slider = nullptr;
    radius_edit = nullptr;
    radius_blocker = nullptr;
    protect_skin_slider = boost_skin_slider = skin_hue_slider = nullptr;
    global_contrast_slider = global_chroma_slider = global_luminance_slider = nullptr;
    protect_skin_edit = boost_skin_edit = skin_hue_edit = global_contrast_edit = global_chroma_edit =
        global_luminance_edit = nullptr;
    global_contrast_x8_toggle = global_chroma_x8_toggle = global_luminance_x8_toggle = nullptr;
    // An unfinished pick ends with the frame, so its target must not carry over into the next one.
    pick_target = no_pick;
}

bool vexora_ui::process_messages()
{
    if (!cview_v1::process_messages())
        return false;
    if (preview && frame)
        preview->updateBitmap();
    if (frame)
        frame->idle();
    return true;
}

void vexora_ui::set_preview_image(const image& picture)
{
    if (preview && frame)
        preview->setImage(picture);
}

// ---- layout ----

void vexora_ui::create_controls()
{
    // An Alt click on a control sets it to its default value.
    CControl::setDefaultValueModifier(kAlt);

    // The preferred size already includes the DPI scale. Dividing gives layout units, and
    // setZoom(s) scales them up again: 1500 pixels at scale 1.5 are laid out as 1000 units.
    const double s = utils().get_dpi_scale();
    const double W = get_preferred_size().width / s;
    const double H = get_preferred_size().height / s;
    // A frame that cannot open is dropped, so that everything below sees "no editor" (not a half-built one).
    SharedPointer<CFrame> made(new CFrame(CRect(0, 0, W, H), nullptr));
    if (!window || !made->open(window->content_handle(), kDefaultNative)) {
        made->close();
        return;
    }
    // The member is set only after open has succeeded; a null frame is how the other methods
    // recognise that there is no editor.
    frame = made;
    frame->setBackgroundColor(editor_grey);
    frame->enableTooltips(true, 4000);
    frame->setZoom(s);

    // A frame narrower than the column leaves the preview no room rather than a negative width.
    const double preview_width = std::max(0.0, W - column_width);
    auto* preview_view = new COVImagePreview<vexora_ui>(CRect(0, 0, preview_width, H), owner);
    preview_view->setWantsFocus(false);
    preview = preview_view;
    auto* area = new COVScrollView(CRect(0, 0, preview_width, H), CRect(0, 0, preview_width, H), 67);
    preview_scroll_view = area;
    area->setBackgroundColor(black);
    area->setScrollbarWidth(12);
    for (CScrollbar* bar : {area->getHorizontalScrollbar(), area->getVerticalScrollbar()})
        if (bar) {
            bar->setBackgroundColor(black);
            bar->setFrameColor(black);
            bar->setScrollerColor(editor_grey);
            // The middle position on both bars, while the parameter panel below starts at the top
            // with 0.
            bar->setValue(0.5f);
        }
    area->addView(preview_view);
    frame->addView(area);

    int language = 0;
    if (auto component = owner.lock())
        if (auto host = component->get_host())
            language = host->get_language();

    auto background = CCachedNinePartTiledBitmap::create(owned(new CNinePartTiledBitmap(
        CResourceDescription("panel.png"), CNinePartTiledBitmap::PartOffsets{3, 3, 3, 3})));

    create_toolbar(toolbar_rect(W));

    const double left = W - column_width;
    // The content height of 800 is the sum of the three sections below: 550, 130 and 120. A taller
    // section must move those after it and raise this number.
    auto* panel = new CScrollView(CRect(left, 64, W, H), CRect(0, 0, column_width, 800), 6, 16, nullptr);
    panel->setBackgroundColor(editor_grey);
    panel->setScrollbarWidth(12);
    if (CScrollbar* bar = panel->getVerticalScrollbar()) {
        bar->setBackgroundColor(black);
        bar->setFrameColor(black);
        bar->setScrollerColor(editor_grey);
        bar->setValue(0);
    }
    frame->addView(panel);

    const auto section = [&](const CRect& size) {
        auto* container = new CViewContainer(size);
        background->prepare(frame.get(), size.getWidth(), size.getHeight());
        container->setBackground(background.get());
        panel->addView(container);
        return container;
    };
    CViewContainer* cone_section = section(CRect(0, 0, 482, 550));
    build_cone_section(cone_section, language);
    // Row 0 edits the source colour and row 1 the target. Both rows must exist before the partner
    // links below can be set.
    build_point_row(cone_section, 0, language);
    build_point_row(cone_section, 1, language);
    hue_sliders[0]->partner = hue_sliders[1];
    hue_sliders[1]->partner = hue_sliders[0];
    chroma_sliders[0]->partner = chroma_sliders[1];
    chroma_sliders[1]->partner = chroma_sliders[0];
    luma_sliders[0]->partner = luma_sliders[1];
    luma_sliders[1]->partner = luma_sliders[0];
    build_radius_row(cone_section, language);
    build_skin_section(section(CRect(0, 550, 482, 680)), language);
    build_global_section(section(CRect(0, 680, 482, 800)), language);

    undo_newest = undo_stored = undo_current = 0;
    undo_ring[0] = editor_undo_entry{};

    frame->registerKeyboardHook(this);
}

void vexora_ui::create_toolbar(const CRect& size)
{
    // The toolbar needs both the component and its host; when either is missing, the rest of the
    // editor is still built without it.
    auto component = owner.lock();
    if (!component || !component->get_host())
        return;
    auto* toolbar = new COVPluginToolbar(size, frame.get(), component, window);
    add_parameter_listener(toolbar);
    frame->addView(toolbar);
}

void vexora_ui::build_cone_section(CViewContainer* section, int language)
{
    cone = new CBiCone(CRect(21, 11, 461, 349), this);
    cone->setBackground(picture("cone.png").get());
    section->addView(cone);

    // For a button without a parameter or command of its own. valueChanged recognises it by
    // pointer instead of by tag.
    const uint32_t no_tag = 0;
    // Adds to the layout data what the button triggers: tag is a command constant or a parameter
    // id, and member, if not null, is where the button's pointer goes for later use.
    struct entry : button_row_entry {
        uint32_t tag;
        COVButton** member;
    };
    // The buttons tagged for point 0 and the delete button start hidden, because no point is
    // selected yet; select_from_cone shows them and sets the tags of the selected point. Kick
    // buttons act once per press, on/off buttons keep a state.
    const entry buttons[] = {
        {{CRect(21, 354, 44, 376), CTextButton::kOnOffStyle, "button.png", "pipette_plus.png",
          "{en:Create a new point by picking a color.}{de:Erzeugt einen neuen Punkt durch Auswählen einer Farbe.}",
          true},
         eyedropper_add_action, &eyedropper_add_button},
        {{CRect(49, 354, 82, 376), CTextButton::kKickStyle, "button_medium.png", "farbkreise2.png",
          "{en:Adds nodes for a 2 way color correction (other points are kept).}"
          "{de:Fügt Punkte für eine 2-Wege-Farbkorrektur ein (andere Punkte bleiben bestehen).}",
          true},
         two_way_action, nullptr},
        {{CRect(87, 354, 133, 376), CTextButton::kKickStyle, "button_wide.png", "farbkreise3.png",
          "{en:Adds nodes for a 3 way color correction (other points are kept).}"
          "{de:Fügt Punkte für eine 3-Wege-Farbkorrektur ein (andere Punkte bleiben bestehen).}",
          true},
         three_way_action, nullptr},
        {{CRect(185, 354, 208, 376), CTextButton::kKickStyle, "button.png", "step_back.png",
          "{en:Undo the last change to the cone.}{de:Letzte Änderung im Cone rückgängig machen.}", true},
         undo_action, nullptr},
        {{CRect(213, 354, 236, 376), CTextButton::kKickStyle, "button.png", "step_forward.png",
          "{en:Redo the last undone change to the cone.}"
          "{de:Letzte rückgängig gemachte Änderung im Cone wiederherstellen.}",
          true},
         redo_action, nullptr},
        {{CRect(246, 354, 269, 376), CTextButton::kOnOffStyle, "button.png", "maske.png",
          "{en:Shows all colors affected by the selected point.}"
          "{de:Zeigt Farben an, die vom ausgewählten Punkt beeinflusst werden.}",
          false},
         hash_id("Mask 0"), &mask_toggle},
        {{CRect(274, 354, 297, 376), CTextButton::kOnOffStyle, "button.png", "auto_radius.png",
          "{en:Sets this point to have an automatic radius that goes up to the nearest other point.}"
          "{de:Setzt den Radius des Punktes so, dass er den nächsten Punkt berührt.}",
          false},
         hash_id("Auto Radius 0"), &auto_radius_toggle},
        {{CRect(302, 354, 325, 376), CTextButton::kOnOffStyle, "button.png", "auge.png",
          "{en:Disables the selected point.}{de:Deaktiviert den gewählten Punkt.}", false},
         hash_id("Enabled 0"), &enabled_toggle},
        {{CRect(382, 354, 405, 376), CTextButton::kOnOffStyle, "button.png", "auto_radius_all.png",
          "{en:Sets all points to have an automatic radius that goes up to the nearest other point.}"
          "{de:Setzt allen Radien so, dass sie am nächst gelegenen Punkt anstoßen.}",
          true},
         no_tag, &auto_radius_all_button},
        {{CRect(410, 354, 433, 376), CTextButton::kKickStyle, "button.png", "loeschen.png",
          "{en:Deletes the selected point.}{de:Löscht den gewählten Punkt.}", false},
         delete_point_action, &delete_point_button},
        {{CRect(438, 354, 461, 376), CTextButton::kKickStyle, "button.png", "undo.png",
          "{en:Deletes all points.}{de:Alle Punkte löschen.}", true},
         delete_all_action, &delete_all_button},
    };
    for (const entry& e : buttons) {
        auto* button = new COVButton(e.size, this, as_tag(e.tag), e.style, e.background);
        button->setIcon(picture(e.icon).get());
        button->setWantsFocus(false);
        set_tooltip(button, language, e.tooltip);
        button->setVisible(e.visible);
        section->addView(button);
        if (e.member)
            *e.member = button;
    }
}

// Builds the hue, chroma and luminance controls for one colour of the selected point. side is 0
// for source and 1 for target, and it also indexes the member arrays and the tooltip pairs.
void vexora_ui::build_point_row(CViewContainer* section, int side, int language)
{
    // The target row is the source row moved 240 units to the right, so a slider at 21 to 197
    // lands at 261 to 437.
    const double d = 240.0 * side;
    const auto at = [d](double l, double t, double r, double b) { return CRect(l + d, t, r + d, b); };
    // The eight tagged controls of a row share this one id, since they all belong to the same
    // colour parameter. Code that must tell them apart compares pointers. Point 0 is only the
    // starting value until select_from_cone retags them.
    const uint32_t P = hash_id(side == 0 ? "Source Color 0" : "Target Color 0");
    auto handle = picture("slider_handle.png");

    struct slider_entry {
        CRect size;
        const char* tooltip[2];
    };
    const slider_entry sliders[3] = {
        {CRect(21, 417, 197, 433),
         {"{en:Sets the hue of the selected points source color.}"
          "{de:Regelt den Farbton der Quellfarbe des gewählten Punktes.}",
          "{en:Sets the hue of the selected points target color}"
          "{de:Regelt den Farbton der Ziellfarbe des gewählten Punktes.}"}},
        {CRect(21, 437, 197, 453),
         {"{en:Sets the chroma of the selected points source color.}"
          "{de:Regelt die Sättigung der Quellfarbe des gewählten Punktes.}",
          "{en:Sets the chroma of the selected points target color}"
          "{de:Regelt die Sättigung der Ziellfarbe des gewählten Punktes.}"}},
        {CRect(21, 457, 197, 473),
         {"{en:Sets the luminance of the selected points source color.}"
          "{de:Regelt die Helligkeit der Quellfarbe des gewählten Punktes.}",
          "{en:Sets the luminance of the selected points target color.}"
          "{de:Regelt die Helligkeit der Ziellfarbe des gewählten Punktes.}"}},
    };
    const auto prepare = [&](CHCLSliderBase* slider, const slider_entry& e) {
        slider->setVisible(false);
        slider->setWantsFocus(false);
        set_tooltip(slider, language, e.tooltip[side]);
        // A negative saved value means not set; show_colour fills it from the next colour it
        // displays.
        slider->savedValue = -1.0;
    };
    const auto& h = sliders[0].size;
    const auto& c = sliders[1].size;
    const auto& l = sliders[2].size;
    CHueSlider* hue = make_slider<CHueSlider>(section, at(h.left, h.top, h.right, h.bottom), this, P, handle.get());
    CChromaSlider* chroma =
        make_slider<CChromaSlider>(section, at(c.left, c.top, c.right, c.bottom), this, P, handle.get());
    CLumaSlider* luma = make_slider<CLumaSlider>(section, at(l.left, l.top, l.right, l.bottom), this, P, handle.get());
    prepare(hue, sliders[0]);
    prepare(chroma, sliders[1]);
    prepare(luma, sliders[2]);
    // Each slider is linked to the other two, because a colour needs hue, chroma and luminance
    // together.
    hue->siblingA = chroma;
    hue->siblingB = luma;
    chroma->siblingA = hue;
    chroma->siblingB = luma;
    luma->siblingA = hue;
    luma->siblingB = chroma;
    hue_sliders[side] = hue;
    chroma_sliders[side] = chroma;
    luma_sliders[side] = luma;

    std::array<COVTextEdit*, 3> edits{};
    const CRect edit_sizes[3] = {CRect(197, 415, 233, 435), CRect(197, 435, 233, 455), CRect(197, 455, 233, 475)};
    for (int i = 0; i < 3; ++i) {
        const CRect& r = edit_sizes[i];
        edits[i] = make_edit(section, at(r.left, r.top, r.right, r.bottom), this, P);
        edits[i]->setVisible(false);
    }
    hue_edits[side] = edits[0];
    chroma_edits[side] = edits[1];
    luma_edits[side] = edits[2];

    auto* eyedropper =
        new COVButton(at(139, 387, 162, 409), this, as_tag(P), CTextButton::kOnOffStyle, "button.png");
    eyedropper->setIcon(picture("pipette.png").get());
    eyedropper->setWantsFocus(false);
    set_tooltip(eyedropper, language,
                side == 0 ? "{en:Select a new source color by picking a color.}{de:Neue Quellfarbe mit der Pipette wählen.}"
                          : "{en:Select a new target color by picking a color.}{de:Neue Zielfarbe mit der Pipette wählen.}");
    eyedropper->setVisible(false);
    section->addView(eyedropper);
    eyedropper_buttons[side] = eyedropper;

    auto* panel = new COVColorPanel(at(167, 387, 189, 409), this, as_tag(P));
    panel->color = CColor(255, 255, 255, 255);
    panel->setVisible(false);
    panel->setWantsFocus(false);
    section->addView(panel);
    color_panels[side] = panel;

    add_label(section, at(27, 393, 69, 407), language, side == 0 ? "{en:Source}{de:Quelle}" : "{en:Target}{de:Ziel}",
              kCenterText);
    add_label(section, at(5, 417, 21, 433), language, "H", kCenterText);
    add_label(section, at(5, 437, 21, 453), language, "C", kCenterText);
    add_label(section, at(5, 457, 21, 473), language, "L", kCenterText);
}

void vexora_ui::build_radius_row(CViewContainer* section, int language)
{
    add_label(section, CRect(26, 486.5, 68, 498.5), language, "Radius:", kCenterText);

    auto* falloff = new CHorizontalSwitch(CRect(73, 483, 136, 502), this, as_tag(hash_id("Fall Off 0")), 3, 19,
                                          picture("falloff.png").get(), CPoint(0, 0));
    falloff->setVisible(false);
    falloff->setWantsFocus(false);
    set_tooltip(falloff, language,
                "{en:Selects the falloff steepness of the selected source area.}"
                "{de:Legt fest, wie steil der selektierte Quell-Bereich zum Rand des eingestellten Radius hin "
                "abfällt.}");
    section->addView(falloff);
    falloff_switch = falloff;

    auto handle = picture("slider_handle.png");
    // Slider and text field share one id; on_parameter_changed updates both in the same branch,
    // and edit_parameter tells them apart by pointer.
    radius_slider =
        make_slider<CSimpleSlider>(section, CRect(21, 507, 197, 523), this, hash_id("Radius 0"), handle.get());
    radius_slider->setVisible(false);
    radius_slider->setWantsFocus(false);
    set_tooltip(radius_slider, language,
                "{en:Sets the influence radius of the selected point.}"
                "{de:Regelt den Beeinflussungsradius des gewählten Punktes.}");

    radius_edit = make_edit(section, CRect(197, 505, 233, 525), this, hash_id("Radius 0"));
    radius_edit->setVisible(false);

    // Covers the radius slider and its text field and is added after them, so it lies on top. It
    // is visible while auto radius is on, when the component computes the radius itself.
    radius_blocker = new CBlocker(CRect(21, 505, 241, 529));
    radius_blocker->setVisible(false);
    section->addView(radius_blocker);
}

void vexora_ui::build_skin_section(CViewContainer* section, int language)
{
    auto handle = picture("slider_handle.png");
    add_label(section, CRect(20, 20, 140, 32), language, "{en:Protect Skin Tones}{de:Hauttöne Schützen}", kLeftText);
    add_label(section, CRect(241, 20, 361, 32), language, "{en:Boost Skin Tones}{de:Hauttöne Verstärken}",
              kLeftText);
    protect_skin_slider = make_slider<CSkintoneSlider>(section, CRect(20, 40, 196, 56), this,
                                                       hash_id("Protect Skin Tones"), handle.get());
    boost_skin_slider = make_slider<CSkintoneSlider>(section, CRect(241, 40, 417, 56), this,
                                                     hash_id("Boost Skin Tones"), handle.get());
    // This parameter runs from -100 to 100, so the neutral 0 sits at position 0.5, which is also
    // what a reset of the slider must return to.
    boost_skin_slider->centerLine = true;
    boost_skin_slider->setDefaultValue(0.5f);
    protect_skin_edit = make_edit(section, CRect(196, 38, 232, 58), this, hash_id("Protect Skin Tones"));
    boost_skin_edit = make_edit(section, CRect(417, 38, 453, 58), this, hash_id("Boost Skin Tones"));
    add_label(section, CRect(241, 70, 361, 82), language, "{en:Skin Tone Hue}{de:Farbton Haut}", kLeftText);
    skin_hue_slider = make_slider<CSkintoneSlider>(section, CRect(241, 90, 417, 106), this, hash_id("Skin Tone Hue"),
                                                   handle.get());
    skin_hue_slider->centerLine = true;
    skin_hue_slider->setDefaultValue(0.5f);
    skin_hue_edit = make_edit(section, CRect(417, 88, 453, 108), this, hash_id("Skin Tone Hue"));
}

void vexora_ui::build_global_section(CViewContainer* section, int language)
{
    auto handle = picture("slider_handle.png");
    auto checkbox = picture("checkbox.png");
    add_label(section, CRect(20, 20, 95, 32), language, "{en:Contrast:}{de:Kontrast:}", kCenterText);
    add_label(section, CRect(20, 50, 95, 62), language, "{en:Chroma:}{de:Sättigung:}", kCenterText);
    add_label(section, CRect(20, 80, 95, 92), language, "{en:Luminance:}{de:Helligkeit:}", kCenterText);

    struct row {
        const char* name;
        const char* x8_name;
        CCCLSlider** slider;
        COVTextEdit** edit;
        CCheckBox** x8;
    };
    const row rows[3] = {
        {"Global Contrast", "Global Contrast x8", &global_contrast_slider, &global_contrast_edit,
         &global_contrast_x8_toggle},
        {"Global Chroma", "Global Chroma x8", &global_chroma_slider, &global_chroma_edit, &global_chroma_x8_toggle},
        {"Global Luminance", "Global Luminance x8", &global_luminance_slider, &global_luminance_edit,
         &global_luminance_x8_toggle},
    };
    for (int i = 0; i < 3; ++i) {
        const CCoord top = 20 + 30 * i;
        const uint32_t id = hash_id(rows[i].name);
        *rows[i].slider = make_slider<CCCLSlider>(section, CRect(95, top, 271, top + 16), this, id, handle.get());
        *rows[i].edit = make_edit(section, CRect(271, top - 2, 307, top + 18), this, id);
        auto* x8 = new CCheckBox(CRect(314, top, 364, top + 16), this, as_tag(hash_id(rows[i].x8_name)), "x8",
                                 checkbox.get(), 0);
        x8->setWantsFocus(false);
        section->addView(x8);
        *rows[i].x8 = x8;
    }
}

// ---- parameter display ----

void vexora_ui::on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host)
{
    cview_v1::on_parameter_changed(parameter, from_host);
    // Changes can arrive while the editor is closed; the controls do not exist then.
    if (!frame || !parameter)
        return;
    auto component = owner.lock();
    const parameter_value record = parameter->get_value();
    const uint32_t id = parameter->get_id();
    const channels rgb = channels_of(record);
    CView* focus = frame->getFocusView();

    // The row is updated only if it is tagged with this parameter, meaning that its point is
    // selected. The loop below then also updates the cone, which takes the colours of unselected
    // points too.
    for (int side = 0; side < 2; ++side)
        if (hue_sliders[side] && tag_of(hue_sliders[side]) == id)
            show_colour(side, rgb.red, rgb.green, rgb.blue, from_host, focus);

    const point_id_table& ids = point_ids();
    for (int n = 0; n < points; ++n) {
        if (id == ids.enabled[n]) {
            const bool on = record.value.boolean != 0;
            if (enabled_toggle && tag_of(enabled_toggle) == id)
                enabled_toggle->setValue(on ? 1.f : 0.f);
            // The toggle shows only the selected point, while the cone takes the state of
            // whichever point changed.
            if (cone)
                cone->setPointEnabled(n, on);
            return;
        }
        if (id == ids.mask[n]) {
            const bool on = record.value.boolean != 0;
            if (mask_toggle && tag_of(mask_toggle) == id)
                mask_toggle->setValue(on ? 1.f : 0.f);
            if (cone)
                cone->setPointMasked(n, on);
            return;
        }
        if (id == ids.auto_radius[n]) {
            const bool on = record.value.boolean != 0;
            if (auto_radius_toggle && tag_of(auto_radius_toggle) == id) {
                auto_radius_toggle->setValue(on ? 1.f : 0.f);
                // With auto radius on, the blocker covers the slider and the field refuses focus,
                // so that no manual radius competes with the computed one.
                if (radius_blocker) {
                    radius_blocker->setVisible(on);
                    radius_blocker->setDirty();
                }
                if (radius_edit) {
                    radius_edit->setWantsFocus(!on);
                    radius_edit->setDirty();
                }
            }
            // One point's change can complete or break the state in which all six are on.
            sync_auto_radius_all_button();
            return;
        }
        const bool source = id == ids.source[n];
        if (source || id == ids.target[n]) {
            if (cone) {
                // A change made by the host selects its point, so the editor shows what is being
                // altered.
                if (from_host)
                    cone->setSelectedPoint(n);
                // Visibility is worked out again for each colour change, because setting a colour
                // back to its default can free the slot and setting another can occupy it.
                cone->setPointVisible(n, component && in_use(*component, n));
                if (source)
                    cone->setSourceColor(n, rgb.red, rgb.green, rgb.blue);
                else
                    cone->setTargetColor(n, rgb.red, rgb.green, rgb.blue);
            }
            return;
        }
    }

    float normalized = 0;
    if (auto* p = typed<cparameter_continuous_v1>(parameter))
        normalized = p->get_normalized();
    else if (auto* p = typed<cparameter_integral_v1>(parameter))
        normalized = p->get_normalized();
    else if (auto* p = typed<cparameter_boolean_v1>(parameter))
        normalized = p->get_normalized();

    if (falloff_switch && tag_of(falloff_switch) == id) {
        // A control in use is left alone, or the incoming value would move it under the user's
        // pointer.
        if (!falloff_switch->isEditing())
            falloff_switch->setValue(normalized);
        return;
    }
    std::string text;
    const bool has_text = parameter->value_to_text(record, text, 3);
    if (radius_slider && tag_of(radius_slider) == id) {
        // While the user types, the echo of the value must not replace the text. The slider and
        // the cone's radius are left as they are as well.
        if (focus && focus == radius_edit)
            return;
        if (!radius_slider->isEditing())
            radius_slider->setValue(normalized);
        if (has_text && radius_edit)
            radius_edit->setText(text.c_str());
        if (cone)
            cone->setSelectedRadius(normalized);
        return;
    }
    const std::pair<CSimpleSlider*, COVTextEdit*> globals[] = {
        {protect_skin_slider, protect_skin_edit},         {boost_skin_slider, boost_skin_edit},
        {skin_hue_slider, skin_hue_edit},                 {global_contrast_slider, global_contrast_edit},
        {global_chroma_slider, global_chroma_edit},       {global_luminance_slider, global_luminance_edit},
    };
    for (const auto& [slider, edit] : globals)
        if (slider && tag_of(slider) == id) {
            if (focus && focus == edit)
                return;
            if (!slider->isEditing())
                slider->setValue(normalized);
            if (has_text && edit)
                edit->setText(text.c_str());
            return;
        }
    for (CCheckBox* x8 : {global_contrast_x8_toggle, global_chroma_x8_toggle, global_luminance_x8_toggle})
        if (x8 && tag_of(x8) == id) {
            x8->setValue(record.value.boolean != 0 ? 1.f : 0.f);
            return;
        }
}

// Shows one RGB colour, channels 0 to 255, in a whole row: cone marker, colour panel, three
// sliders and three text fields. The sliders work in HCL, where a colour does not always determine
// its hue, so the method keeps earlier values where the conversion cannot supply one.
void vexora_ui::show_colour(int side, double R, double G, double B, bool from_host, CView* focus)
{
    if (cone) {
        if (side == 0)
            cone->setSourceColor(cone->selectedPoint, R, G, B);
        else
            cone->setTargetColor(cone->selectedPoint, R, G, B);
    }
    if (COVColorPanel* panel = color_panels[side]) {
        // The fraction is cut off, so 127.9 shows as 127. The panel is redrawn only if the 8-bit
        // colour really differs.
        const CColor shown(uint8_t(int(R)), uint8_t(int(G)), uint8_t(int(B)), 255);
        if (panel->color != shown) {
            panel->color = shown;
            panel->setDirty();
        }
    }
    CHCLSliderBase* const sliders[3] = {hue_sliders[side], chroma_sliders[side], luma_sliders[side]};
    COVTextEdit* const edits[3] = {hue_edits[side], chroma_edits[side], luma_edits[side]};
    if (!sliders[0] || !sliders[1] || !sliders[2])
        return;
    double hcl[3];
    HCLHelper::rgb_to_hcl(R, G, B, hcl[0], hcl[1], hcl[2]);
    for (int k = 0; k < 3; ++k) {
        CHCLSliderBase* slider = sliders[k];
        // A component being typed in is skipped altogether, so neither its text nor its slider
        // changes under the user.
        if (edits[k] && focus == edits[k])
            continue;
        if (!slider->isEditing()) {
            // For k = 1 this looks at sliders 2 and 0. While one of them is dragged, the saved
            // values are the basis of that drag and must not be replaced. Otherwise a colour from
            // the host refreshes them, while one the editor wrote itself leaves the valid ones in
            // place.
            const bool others_editing = sliders[(k + 1) % 3]->isEditing() || sliders[(k + 2) % 3]->isEditing();
            // Written as a negated equality so that a NaN channel counts as a change.
            const bool moves = !(slider->red == R && slider->green == G && slider->blue == B);
            // Saved values cleared by a retag are filled again even when the slider already shows this colour:
            // a later drag of a sibling builds its colour from them.
            if (!others_editing)
                for (int j = 0; j < 3; ++j)
                    if (sliders[j]->savedValue < 0 || (moves && from_host))
                        sliders[j]->savedValue = hcl[j];
            if (moves) {
                // The hue the slider shows: a retag clears its hue member but leaves the slider where it is.
                const double remembered = k == 0 ? double(slider->getValue()) * full_turn : slider->hue;
                slider->red = R;
                slider->green = G;
                slider->blue = B;
                HCLHelper::rgb_to_hcl(R, G, B, slider->hue, slider->chroma, slider->luminance);
                float position;
                if (k == 0) {
                    // A grey, black or white colour has no hue of its own. Keeping the shown one
                    // stops the slider from jumping when the user drags chroma to 0 and back. The
                    // negated comparison also catches a NaN and a hue at or beyond the slider's
                    // end.
                    if (slider->chroma == 0 || slider->luminance == 0 || slider->luminance == 100 ||
                        !(slider->hue < double(slider->getMax()) * full_turn))
                        slider->hue = remembered;
                    position = float(slider->hue / full_turn);
                } else {
                    position = float((k == 1 ? slider->chroma : slider->luminance) / 100.0);
                }
                slider->setValue(position);
                slider->setDirty();
            }
        }
        if (edits[k]) {
            // Whole numbers, cut off: position 0.25 shows 90 as a hue and 25 as chroma or
            // luminance.
            const double scale = k == 0 ? 360.0 : 100.0;
            edits[k]->setText(std::to_string(int(slider->getValue() * scale)).c_str());
        }
    }
}

// Brings the cone in line after the component's state was replaced as a whole; vexora::set_state
// calls it. The first slot in use becomes the selected point; with none in use the selection stays
// at -1 and the point controls are hidden.
void vexora_ui::refresh_cone()
{
    if (!cone)
        return;
    if (cone->selectedPoint != -1)
        cone->setSelectedPoint(-1);
    if (auto component = owner.lock())
        for (int n = 0; n < points; ++n)
            if (in_use(*component, n)) {
                cone->setSelectedPoint(n);
                break;
            }
    // Called directly to run select_from_cone, which retags the point controls and refreshes them
    // for the new selection.
    valueChanged(cone);
    cone->invalid();
}

// The button shows on only while auto radius is on for all six points; the first point without it
// decides the result. The value is compared before setting, so an already correct button is not
// touched.
void vexora_ui::sync_auto_radius_all_button()
{
    auto component = owner.lock();
    if (!component || !auto_radius_all_button)
        return;
    for (int n = 0; n < points; ++n) {
        auto* p = typed<cparameter_boolean_v1>(component->get_parameter_by_id(id_of("Auto Radius ", n)));
        if (!p || !p->get()) {
            if (auto_radius_all_button->getValue() > 0.5f)
                auto_radius_all_button->setValue(0);
            return;
        }
    }
    if (auto_radius_all_button->getValue() < 0.5f)
        auto_radius_all_button->setValue(1);
}

// ---- commands ----

void vexora_ui::valueChanged(CControl* control)
{
    if (!control)
        return;
    // The checks run from the specific to the general: commands by tag, eyedroppers, the cone,
    // then whatever parameter the tag names. v is read once here, because later steps can change
    // the control's value.
    const float v = control->getValue();
    const uint32_t tag = tag_of(control);
    auto component = owner.lock();

    if (v > 0.5f && (tag == undo_action || tag == redo_action || tag == two_way_action || tag == three_way_action)) {
        if (tag == undo_action)
            undo();
        else if (tag == redo_action)
            redo();
        else if (component)
            color_correction(*component, tag);
        return;
    }
    // The type test matters: the eyedropper shares its tag with the sliders and fields of its row,
    // and by tag alone a slider movement would start a pick.
    if (dynamic_cast<COVButton*>(control) &&
        (tag == eyedropper_add_action || (eyedropper_buttons[0] && tag == tag_of(eyedropper_buttons[0])) ||
         (eyedropper_buttons[1] && tag == tag_of(eyedropper_buttons[1])))) {
        // Switching an eyedropper off falls through to the parameter lookup; edit_parameter has no
        // branch for this button and so writes nothing.
        if (v > 0.5f) {
            if (component)
                start_pick(*component, tag);
            return;
        }
    }
    if (control == cone) {
        if (component)
            select_from_cone(*component);
        return;
    }
    if (!component)
        return;
    if (v > 0.5f) {
        if (control == delete_point_button)
            delete_point(*component);
        else if (control == delete_all_button)
            delete_all(*component);
    }

    if (auto parameter = component->get_parameter_by_id(tag))
        edit_parameter(*parameter, control, v);
    // Uses v from the start of the call: while the points change one by one,
    // sync_auto_radius_all_button can set the button to off, since not all six are on yet.
    if (control == auto_radius_all_button)
        for (int n = 0; n < points; ++n)
            if (auto* p = typed<cparameter_boolean_v1>(component->get_parameter_by_id(id_of("Auto Radius ", n))))
                p->set(v > 0.5f, false);
}

// Writes one control's new value to the parameter its tag names. The control is identified by
// pointer, because several share a tag, and this decides whether a colour, a switch, a step, a
// position or a text is written. A control that matches no branch changes nothing.
void vexora_ui::edit_parameter(iparameter_v1& parameter, CControl* control, float v)
{
    for (int side = 0; side < 2; ++side) {
        CHCLSliderBase* const sliders[3] = {hue_sliders[side], chroma_sliders[side], luma_sliders[side]};
        for (CHCLSliderBase* slider : sliders)
            if (slider && control == slider) {
                // The slider holds the finished RGB colour in its own members, so its position is
                // not read here.
                write_color(parameter, slider->red, slider->green, slider->blue);
                return;
            }
        COVTextEdit* const edits[3] = {hue_edits[side], chroma_edits[side], luma_edits[side]};
        for (int k = 0; k < 3; ++k)
            if (edits[k] && control == edits[k] && sliders[k]) {
                // A typed hue is in degrees: 90 gives held = 1.571 radians and position 0.25.
                // Chroma and luminance are percentages: 40 gives held = 40 and position 0.4.
                const double typed_value = std::atof(edits[k]->getText().getString().c_str());
                double held;
                float position;
                if (k == 0) {
                    held = typed_value * std::numbers::pi / 180.0;
                    position = float(held / full_turn);
                } else {
                    held = typed_value;
                    position = float(typed_value / 100.0);
                }
                // Not a number reads as 0, like text without one; the slider keeps its range either way.
                if (!std::isfinite(held)) {
                    held = std::isnan(held) ? 0 : held;
                    position = std::isnan(position) ? 0.f : position;
                }
                sliders[k]->setValue(position);
                // The upper limit follows the slider's maximum: with a maximum of 1, a chroma
                // typed as 500 is saved as 100.
                sliders[k]->savedValue =
                    std::clamp(held, 0.0, double(sliders[k]->getMax()) * (k == 0 ? full_turn : 100.0));
                // Sends the typed value down the same path as a drag: the slider reports to this
                // listener, and the slider branch above writes the colour.
                sliders[k]->valueChanged();
                return;
            }
    }
    if (control == enabled_toggle || control == mask_toggle) {
        if (auto* p = dynamic_cast<cparameter_boolean_v1*>(&parameter))
            p->set(v > 0.5f, false);
    } else if (control == auto_radius_toggle) {
        if (auto* p = dynamic_cast<cparameter_boolean_v1*>(&parameter))
            p->set(v > 0.5f, false);
        sync_auto_radius_all_button();
    } else if (control == falloff_switch) {
        // Positions 0, 0.5 and 1 become 1, 2 and 3; a position in between goes to the next higher
        // step, so 0.3 gives 2.
        if (auto* p = dynamic_cast<cparameter_integral_v1*>(&parameter))
            p->set(int(std::ceil(v * 2 + 1)), false);
    } else if (control == radius_slider || control == protect_skin_slider || control == boost_skin_slider ||
               control == skin_hue_slider || control == global_contrast_slider ||
               control == global_chroma_slider || control == global_luminance_slider) {
        if (auto* p = dynamic_cast<cparameter_continuous_v1*>(&parameter))
            p->set_normalized(v, false);
    } else if (control == radius_edit || control == protect_skin_edit || control == boost_skin_edit ||
               control == skin_hue_edit || control == global_contrast_edit || control == global_chroma_edit ||
               control == global_luminance_edit) {
        parameter_value record = parameter.get_value();
        if (parameter.text_to_value(static_cast<COVTextEdit*>(control)->getText().getString(), record))
            parameter.set_value(record, false);
    } else if (control == global_contrast_x8_toggle || control == global_chroma_x8_toggle ||
               control == global_luminance_x8_toggle) {
        parameter_value record = parameter.get_value();
        record.value.boolean = v > 0.5f ? 1 : 0;
        parameter.set_value(record, false);
    }
}

// Points the one set of point controls at the cone's selected point. Events and updates find their
// parameter by tag, so switching points is mainly a matter of retagging. The refresh comes last,
// because on_parameter_changed recognises the controls by their new tags.
void vexora_ui::select_from_cone(icomponent_v1& component)
{
    // Without a selection n is -1 and the tags name no parameter of the effect, so the hidden
    // controls receive no updates.
    const int n = cone ? cone->selectedPoint : -1;
    const uint32_t source = id_of("Source Color ", n);
    const uint32_t target = id_of("Target Color ", n);
    for (int side = 0; side < 2; ++side) {
        const int32 tag = as_tag(side == 0 ? source : target);
        CControl* const controls[8] = {color_panels[side], eyedropper_buttons[side], hue_sliders[side],
                                       chroma_sliders[side], luma_sliders[side],    hue_edits[side],
                                       chroma_edits[side],   luma_edits[side]};
        for (CControl* control : controls)
            if (control)
                control->setTag(tag);
    }
    show_point_controls(n != -1);
    const std::pair<CControl*, const char*> per_point[] = {
        {enabled_toggle, "Enabled "}, {mask_toggle, "Mask "},     {auto_radius_toggle, "Auto Radius "},
        {falloff_switch, "Fall Off "}, {radius_slider, "Radius "}, {radius_edit, "Radius "},
    };
    for (const auto& [control, prefix] : per_point)
        if (control)
            control->setTag(as_tag(id_of(prefix, n)));
    if (auto* automatic = typed<cparameter_boolean_v1>(component.get_parameter_by_id(id_of("Auto Radius ", n)))) {
        const bool a = automatic->get();
        if (radius_blocker)
            radius_blocker->setVisible(a);
        if (radius_edit)
            radius_edit->setWantsFocus(!a);
    }
    refresh_parameters(false);
}

// Shows or hides the controls that edit a single point. The skin, global and whole-cone controls
// are not touched, as they work without a selection.
void vexora_ui::show_point_controls(bool visible)
{
    if (!frame)
        return;
    for (int side = 0; side < 2; ++side) {
        CView* const views[8] = {color_panels[side], eyedropper_buttons[side], hue_sliders[side],
                                 chroma_sliders[side], luma_sliders[side],    hue_edits[side],
                                 chroma_edits[side],   luma_edits[side]};
        for (CView* view : views)
            if (view)
                view->setVisible(visible);
    }
    CView* const rest[] = {delete_point_button, mask_toggle,    auto_radius_toggle, enabled_toggle,
                           falloff_switch,      radius_slider, radius_edit};
    for (CView* view : rest)
        if (view)
            view->setVisible(visible);
}

// Adds a fixed set of neutral points whose source and target are the same grey. Points already in
// the cone stay; a grey that some slot already holds is skipped, and so is one for which no free
// slot remains.
void vexora_ui::color_correction(icomponent_v1& component, uint32_t action)
{
    struct grey {
        float value;
        float radius;
    };
    static constexpr grey two_way[] = {{59.0f / 255, 100}, {187.0f / 255, 100}};
    static constexpr grey three_way[] = {{71.0f / 255, 75}, {129.0f / 255, 100}, {200.0f / 255, 100}};
    const auto run = [&](const auto& greys) {
        for (const grey& g : greys) {
            const color4f wanted{1.0f, g.value, g.value, g.value};
            const auto holds = [&](const std::shared_ptr<iparameter_v1>& p) {
                const color4f c = p->get_value().value.color;
                return c.a == wanted.a && c.r == wanted.r && c.g == wanted.g && c.b == wanted.b;
            };
            // The whole cone is searched for this grey first: a free slot before the one holding it must not
            // get it a second time.
            bool exists = false;
            for (int n = 0; n < points && !exists; ++n) {
                auto S = component.get_parameter_by_id(id_of("Source Color ", n));
                auto T = component.get_parameter_by_id(id_of("Target Color ", n));
                exists = S && T && holds(S) && holds(T);
            }
            if (exists)
                continue;
            for (int n = 0; n < points; ++n) {
                if (!is_free(component, n))
                    continue;
                auto S = component.get_parameter_by_id(id_of("Source Color ", n));
                auto T = component.get_parameter_by_id(id_of("Target Color ", n));
                parameter_value record = S->get_value();
                record.value.color = wanted;
                // The target goes first. Were the source written first, the target would still
                // equal the source's old colour, and vexora::on_message would move it along in an
                // extra write.
                T->set_value(record, false);
                S->set_value(record, false);
                if (auto radius = component.get_parameter_by_id(id_of("Radius ", n))) {
                    parameter_value r = radius->get_value();
                    r.value.continuous = g.radius;
                    radius->set_value(r, false);
                }
                break;
            }
        }
    };
    if (action == two_way_action)
        run(two_way);
    else
        run(three_way);
}

// Begins picking a colour from the preview. tag says what the colour is for: a new point, or the
// colour parameter of the pressed eyedropper. The next left click reaches onMouseDown, which
// finishes the pick, ends pick mode and puts the bypass back.
void vexora_ui::start_pick(icomponent_v1& component, uint32_t tag)
{
    if (tag == eyedropper_add_action) {
        int used = 0;
        for (int n = 0; n < points; ++n)
            used += is_free(component, n) ? 0 : 1;
        if (used == points) {
            int language = 0;
            if (auto host = component.get_host())
                language = host->get_language();
            utils().message_box(window ? window->handle() : nullptr,
                                iutils::localize(language, "{en:Warning}{de:Warnung}"),
                                iutils::localize(language, "{en:Maximum number of control points reached.}"
                                                           "{de:Die maximale Anzahl Kontrollpunkte ist erreicht.}"),
                                "");
            if (eyedropper_add_button)
                eyedropper_add_button->setValue(0);
            // The press opened an undo step that no pick will close.
            record_undo_step(false);
            return;
        }
    }
    pick_target = tag;
    // During the pick the bypass is on, so the picture shows colours as they enter the effect,
    // which are the ones a source colour refers to. The former state is kept for onMouseDown to
    // put back.
    if (auto* bypass = typed<cparameter_boolean_v1>(component.get_parameter_by_id(hash_id("Global Bypass")))) {
        saved_bypass = bypass->get();
        bypass->set(true, false);
    }
    if (preview_scroll_view)
        preview_scroll_view->setPickMode(true);
    if (frame)
        frame->registerMouseObserver(this);
}

void vexora_ui::delete_point(icomponent_v1& component)
{
    // With no selection n is -1, the lookups below find nothing, and the method returns without
    // resetting.
    const int n = cone ? cone->selectedPoint : -1;
    if (!component.get_parameter_by_id(id_of("Source Color ", n)) ||
        !component.get_parameter_by_id(id_of("Target Color ", n)))
        return;
    // Resetting all seven parameters puts both colours back to their defaults, which is what makes
    // the slot free again.
    for (const char* prefix :
         {"Enabled ", "Mask ", "Auto Radius ", "Source Color ", "Target Color ", "Radius ", "Fall Off "})
        if (auto p = component.get_parameter_by_id(id_of(prefix, n)))
            p->reset();
    if (cone)
        cone->setSelectedPoint(-1);
    refresh_parameters(false);
}

// Goes through all parameters, so the skin tone and global settings return to their defaults too,
// not just the six points.
void vexora_ui::delete_all(icomponent_v1& component)
{
    for (int i = 0; i < component.get_parameter_count(); ++i)
        if (auto p = component.get_parameter(i))
            p->reset();
    if (cone)
        cone->setSelectedPoint(-1);
    refresh_parameters(false);
}

// Says whether an edit of this control belongs in the undo history. A control tagged with a
// parameter does, and so do the commands that change points. The add eyedropper counts only when
// opening: its release comes before the colour is picked, so the step is closed in onMouseDown, or
// in start_pick when the cone is full.
bool vexora_ui::records_undo(icomponent_v1& component, CControl* control, bool opening)
{
    const uint32_t tag = tag_of(control);
    if (component.get_parameter_by_id(tag))
        return true;
    return tag == delete_point_action || tag == delete_all_action || tag == three_way_action ||
           tag == two_way_action || (opening && tag == eyedropper_add_action);
}

// Saves the state before the edit into the current slot and moves to the next one, which
// controlEndEdit then fills with the result.
void vexora_ui::controlBeginEdit(CControl* control)
{
    auto component = owner.lock();
    if (component && control && records_undo(*component, control, true))
        record_undo_step(true);
}

void vexora_ui::controlEndEdit(CControl* control)
{
    auto component = owner.lock();
    if (component && control && records_undo(*component, control, false))
        record_undo_step(false);
}

CMouseEventResult vexora_ui::onMouseMoved(CFrame*, const CPoint& where, const CButtonState&)
{
    if (preview_scroll_view)
        preview_scroll_view->setPickPosition(where);
    return kMouseEventHandled;
}

CMouseEventResult vexora_ui::onMouseDown(CFrame* from, const CPoint&, const CButtonState& buttons)
{
    if (!frame || from != frame.get() || buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    CColor picked(255, 255, 255, 255);
    if (preview_scroll_view) {
        preview_scroll_view->setPickMode(false);
        picked = preview_scroll_view->pickColor;
    }
    frame->unregisterMouseObserver(this);
    frame->invalid();
    auto component = owner.lock();
    if (!component)
        return kMouseEventHandled;
    const double red = picked.red, green = picked.green, blue = picked.blue;

    if (pick_target == eyedropper_add_action) {
        if (eyedropper_add_button)
            eyedropper_add_button->setValue(0);
        // As in color_correction, the first free slot is filled, target before source. The new
        // point starts neutral, with equal colours, and becomes the selected one.
        for (int n = 0; n < points; ++n)
            if (is_free(*component, n)) {
                auto source = component->get_parameter_by_id(id_of("Source Color ", n));
                auto target = component->get_parameter_by_id(id_of("Target Color ", n));
                parameter_value record = source->get_value();
                record.value.color = color4f{1.0f, float(red / 255.0), float(green / 255.0), float(blue / 255.0)};
                target->set_value(record, false);
                source->set_value(record, false);
                if (cone)
                    cone->setSelectedPoint(n);
                break;
            }
    } else {
        int matched = -1;
        for (int side = 0; side < 2; ++side)
            if (eyedropper_buttons[side] && tag_of(eyedropper_buttons[side]) == pick_target) {
                eyedropper_buttons[side]->setValue(0);
                matched = side;
                break;
            }
        if (auto parameter = component->get_parameter_by_id(pick_target)) {
            // The saved values describe the colour before the pick. show_colour does not replace
            // valid ones for a colour the editor writes, so they are cleared here and then taken
            // from the picked colour.
            if (matched >= 0)
                for (CHCLSliderBase* slider : {static_cast<CHCLSliderBase*>(hue_sliders[matched]),
                                               static_cast<CHCLSliderBase*>(chroma_sliders[matched]),
                                               static_cast<CHCLSliderBase*>(luma_sliders[matched])})
                    if (slider)
                        slider->savedValue = -1.0;
            write_color(*parameter, red, green, blue);
        }
    }

    // Closes the step opened when the eyedropper was pressed; passing false rewrites the current
    // slot without moving on.
    record_undo_step(false);
    pick_target = no_pick;
    if (auto* bypass = typed<cparameter_boolean_v1>(component->get_parameter_by_id(hash_id("Global Bypass"))))
        bypass->set(saved_bypass, false);
    if (preview_scroll_view)
        preview_scroll_view->setPickPosition(CPoint(-1, -1));
    // Repeated for the component because the pick still held the bypass on at the first call, and
    // only now is its former value back.
    component->record_undo_step(false);
    return kMouseEventHandled;
}

// Ctrl+Z undoes and Ctrl+Shift+Z redoes. 1 reports the key as used; -1 lets the frame pass it on.
int32 vexora_ui::onKeyDown(const VstKeyCode& key, CFrame* from)
{
    if (from && key.character == 'z' && (key.modifier & MODIFIER_CONTROL)) {
        if (key.modifier & MODIFIER_SHIFT)
            redo();
        else
            undo();
        return 1;
    }
    return -1;
}

// ---- undo ----

void vexora_ui::record_undo_step(bool advance)
{
    auto component = owner.lock();
    if (!component)
        return;
    component->record_undo_step(advance);
    // The component records nothing while its view is closed; the editor's ring moves only when it does.
    if (!is_open())
        return;
    // undo_current counts steps without wrapping; only the remainder picks the slot, so old steps
    // are overwritten in turn.
    editor_undo_entry& entry = undo_ring[undo_current % undo_slots];
    entry.selected_point = cone ? cone->selectedPoint : -1;
    CHCLSliderBase* const sliders[6] = {hue_sliders[0],    hue_sliders[1],  chroma_sliders[0],
                                        chroma_sliders[1], luma_sliders[0], luma_sliders[1]};
    for (int i = 0; i < 6; ++i)
        if (sliders[i]) {
            entry.slider_values[i] = sliders[i]->getValue();
            entry.saved_values[i] = sliders[i]->savedValue;
        }
    // Without advance the slot is only brought up to date and the position stays, so closing an
    // edit can be repeated.
    if (!advance)
        return;
    // The same counting as the component's ring, so that both always stand at the same step.
    ++undo_current;
    // A step beyond the newest adds one, up to the limit. After an undo the steps ahead are
    // dropped: newest 5, stored 5 and current 3 become current 4, stored 4 and newest 4, so the
    // oldest reachable step, newest minus stored, stays at 0.
    if (undo_current > undo_newest)
        undo_stored = std::min(undo_stored + 1, ccomponent_v1::max_undo_steps);
    else
        undo_stored -= undo_newest - undo_current;
    undo_newest = undo_current;
}

// Lets the component step back first, then restores the selection and slider positions from the
// editor's own ring. redo runs the same steps in the other direction.
void vexora_ui::undo()
{
    auto component = owner.lock();
    if (!component || !frame)
        return;
    component->undo();
    // newest minus stored is the oldest step still held; once there, the editor's position stays
    // where it is.
    if (undo_current > undo_newest - undo_stored) {
        --undo_current;
        restore_entry(undo_ring[undo_current % undo_slots]);
    }
    // The restored step may have no selected point, or have one where there was none, so
    // visibility is decided last.
    show_point_controls(cone && cone->selectedPoint != -1);
}

void vexora_ui::redo()
{
    auto component = owner.lock();
    if (!component || !frame)
        return;
    component->redo();
    if (undo_current < undo_newest) {
        ++undo_current;
        restore_entry(undo_ring[undo_current % undo_slots]);
    }
    show_point_controls(cone && cone->selectedPoint != -1);
}

// Puts back what the colour parameters cannot express: the selection, and slider positions such as
// the hue of a grey. The selection is set first, because a retag clears saved values; restoring
// the sliders earlier could lose them.
void vexora_ui::restore_entry(const editor_undo_entry& entry)
{
    if (cone)
        cone->setSelectedPoint(entry.selected_point);
    // Entry order: source hue, target hue, source chroma, target chroma, source luminance, target luminance.
    const std::pair<CHCLSliderBase*, int> order[6] = {
        {chroma_sliders[0], 2}, {luma_sliders[0], 4}, {hue_sliders[0], 0},
        {chroma_sliders[1], 3}, {luma_sliders[1], 5}, {hue_sliders[1], 1},
    };
    for (const auto& [slider, i] : order)
        if (slider) {
            slider->setValue(entry.slider_values[i]);
            slider->savedValue = entry.saved_values[i];
        }
}

} // namespace ov1
