/*
 * Builds the message box and the file dialog out of ordinary controls in a window of their own,
 * and connects the file dialog to CNewFileSelector. Each dialog first asks the current window
 * backend for a scripted answer and opens a window only if there is none. Button and key handlers
 * store an answer and set a done flag, which run_modal polls, so the calling function returns only
 * after the dialog has ended. The handlers are local objects that capture local variables by
 * reference, while dialog_window owns the window and the frame.
 */
#include "vstgui/dialogs.h"

#include "vstgui/buttons.h"
#include "vstgui/file_selector.h"
#include "vstgui/frame.h"
#include "vstgui/option_menu.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace VSTGUI::dialogs {
namespace {

const CColor dialog_back{236, 236, 236, 255};
const CColor dialog_text{0, 0, 0, 255};
const CColor field_back{255, 255, 255, 255};
const CColor field_frame{140, 140, 140, 255};

// Runs `on_click` when a button reports its press.
class click_listener final : public IControlListener {
public:
    std::function<void(CControl*)> on_click;
    void valueChanged(CControl* control) override
    {
        // A kick button reports its maximum and then its minimum. Only the first passes this test,
        // so one click runs the handler once.
        if (control->getValue() > 0.5f && on_click)
            on_click(control);
    }
};

// Return and Escape for the whole dialog, before any field.
class key_listener final : public IKeyboardHook {
public:
    std::function<bool()> on_return;
    std::function<bool()> on_escape;
    int32 onKeyDown(const VstKeyCode& key, CFrame*) override
    {
        // 1 tells the frame that the key is used up, -1 lets it travel on to the focused view. The
        // handlers set in the dialogs below return true, so a text field does not see Return or
        // Escape.
        if ((key.virt == VKEY_RETURN || key.virt == VKEY_ENTER) && on_return)
            return on_return() ? 1 : -1;
        if (key.virt == VKEY_ESCAPE && on_escape)
            return on_escape() ? 1 : -1;
        return -1;
    }
    int32 onKeyUp(const VstKeyCode&, CFrame*) override { return -1; }
};

// Wrapped text.
class text_block final : public CView {
public:
    text_block(const CRect& size, const std::string& text) : CView(size), text(text) {}
    void draw(CDrawContext* context) override
    {
        // Must be the font that measure selects, since the height of this view was computed with
        // it.
        context->setFont(kNormalFont);
        context->setFontColor(dialog_text);
        context->drawMultilineString(text.c_str(), viewSize, kLeftText, true);
        setDirty(false);
    }

private:
    std::string text;
};

// The warning sign: a yellow triangle with an exclamation mark.
class warning_sign final : public CView {
public:
    using CView::CView;
    void draw(CDrawContext* context) override
    {
        const CRect& r = viewSize;
        context->setDrawMode(kAntiAliasing | kNonIntegralMode);
        SharedPointer<CGraphicsPath> path = owned(context->createGraphicsPath());
        path->beginSubpath(CPoint(r.left + r.getWidth() / 2, r.top + 1));
        path->addLine(CPoint(r.right - 1, r.bottom - 2));
        path->addLine(CPoint(r.left + 1, r.bottom - 2));
        path->closeSubpath();
        context->setFillColor(CColor(250, 200, 30, 255));
        context->drawGraphicsPath(path, kPathFilled);
        context->setFrameColor(CColor(120, 90, 0, 255));
        context->setLineWidth(1);
        context->drawGraphicsPath(path, kPathStroked);
        context->setFillColor(dialog_text);
        const CCoord cx = r.left + r.getWidth() / 2;
        // The bar and the dot are 3 wide around the centre line. In a sign from y 20 to 56 the bar
        // runs from 31 to 43 and the dot from 47 to 50.
        context->drawRect(CRect(cx - 1.5, r.top + 11, cx + 1.5, r.bottom - 13), kDrawFilled);
        context->drawRect(CRect(cx - 1.5, r.bottom - 9, cx + 1.5, r.bottom - 6), kDrawFilled);
        setDirty(false);
    }
};

// Text has to be measured before the window exists, because its height decides the window's size.
// A one-pixel Cairo surface is enough to carry a context for that. The inner block ends the
// context before its surface is destroyed.
CCoord measure(const std::function<CCoord(CDrawContext&)>& ask)
{
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    CCoord result = 0;
    {
        CDrawContext context(probe, 1);
        context.setFont(kNormalFont);
        result = ask(context);
    }
    cairo_surface_destroy(probe);
    return result;
}

// A window of the given client size, centred on its owner (or the primary monitor), with a frame on it.
struct dialog_window {
    window_system::backend* b;
    window_system::handle window = nullptr;
    SharedPointer<CFrame> frame;

    // If the window cannot be created or the frame cannot be opened, frame stays null, and callers
    // must test it before use. A window without a frame is still destroyed by the destructor.
    dialog_window(window_system::backend* b, window_system::handle owner, const std::string& title, int32 w, int32 h)
        : b(b)
    {
        window_system::window_spec spec;
        spec.client_width = w;
        spec.client_height = h;
        spec.title = title;
        // A handle that is no longer a window is dropped, and the dialog is then centred on the
        // first monitor in the list.
        spec.owner = b->is_window(owner) ? owner : nullptr;
        spec.class_name = "ov_dialog";
        window = b->create_window(spec);
        if (!window)
            return;
        window_system::pixel_rect around;
        if (spec.owner)
            around = b->window_rect(spec.owner);
        else if (const auto screens = b->monitors(); !screens.empty())
            around = screens.front();
        // Centring uses the outer size, read back after creation, as the spec gives only the
        // client area. With an owner from x 100 to 900 and a dialog 300 wide, the left edge is 100
        // + (800 - 300) / 2 = 350.
        const window_system::pixel_rect outer = b->window_rect(window);
        b->place_window(window, around.left + (around.width() - outer.width()) / 2,
                        around.top + (around.height() - outer.height()) / 2);
        frame = SharedPointer<CFrame>(new CFrame(CRect(0, 0, w, h)));
        frame->setBackgroundColor(dialog_back);
        if (!frame->open(window)) {
            frame->close();
            frame = nullptr;
        }
    }
    ~dialog_window()
    {
        // The frame lives in the window, so it has to be closed before the window is destroyed.
        if (frame)
            frame->close();
        if (window)
            b->destroy_window(window);
    }
    // A copy would close the same frame and destroy the same window a second time.
    dialog_window(const dialog_window&) = delete;
    dialog_window& operator=(const dialog_window&) = delete;
};

CTextButton* make_button(const CRect& rect, const std::string& title, IControlListener* listener)
{
    // The tag is -1 for every button made here, so handlers tell buttons apart by pointer. The
    // caller passes the button on to addView.
    auto* button = new CTextButton(rect, listener, -1, title.c_str(), CTextButton::kKickStyle);
    button->setFillColor(CColor(250, 250, 250, 255));
    button->setFrameColor(field_frame);
    button->setTextColor(dialog_text);
    return button;
}

CTextLabel* make_label(const CRect& rect, const std::string& text)
{
    auto* label = new CTextLabel(rect, text.c_str());
    label->setBackColor(kTransparentCColor);
    label->setFrameColor(kTransparentCColor);
    label->setFontColor(dialog_text);
    label->setHoriAlign(kLeftText);
    return label;
}

CTextEdit* make_field(const CRect& rect, const std::string& text, IControlListener* listener)
{
    auto* field = new CTextEdit(rect, listener, -1, text.c_str());
    field->setBackColor(field_back);
    field->setFrameColor(field_frame);
    field->setFontColor(dialog_text);
    field->setHoriAlign(kLeftText);
    field->setTextInset(CPoint(4, 0));
    return field;
}

} // namespace

// True means OK and false the other button. An empty result means that no backend or no window was
// available, so nobody was asked. An empty no_text makes a plain message with a single OK button.
std::optional<bool> message_box(window_system::handle owner, const std::string& caption, const std::string& text,
                                const std::string& no_text)
{
    window_system::backend* b = window_system::current();
    if (!b)
        return std::nullopt;
    if (auto scripted = b->scripted_message_box(owner, caption, text, no_text))
        return scripted;

    const bool question = !no_text.empty();
    constexpr CCoord text_width = 340;
    // Rounded up to whole units so that the last line is not cut off. The width must equal that of
    // the text block below, or the lines would wrap differently.
    const CCoord text_height = std::ceil(measure([&](CDrawContext& c) {
        return c.getMultilineStringHeight(text.c_str(), text_width);
    }));
    // Wide enough for the caption plus 24 of padding, but at least 80. It is used only when there
    // is a second button.
    const CCoord button_width = std::max<CCoord>(80, std::ceil(measureStringWidth(kNormalFont, no_text.c_str())) + 24);
    // Margin, sign, gap, text and margin add up to 436. The height takes at least 40 for the text
    // row so that the sign fits: a single short line gives 20 + 40 + 20 + 28 + 16 = 124.
    const int32 w = 20 + 40 + 16 + int32(text_width) + 20;
    const int32 h = 20 + int32(std::max<CCoord>(40, text_height)) + 20 + 28 + 16;
    dialog_window dialog(b, owner, caption, w, h);
    if (!dialog.frame)
        return std::nullopt;

    bool done = false;
    // The answer if no button is pressed: a plain message counts as confirmed, a question as
    // declined.
    bool answer = !question;
    click_listener clicks;
    CTextButton* ok = nullptr;
    // Captures ok by reference because the button is created only further down; by value the
    // handler would compare with null.
    clicks.on_click = [&](CControl* control) {
        answer = control == ok;
        done = true;
    };
    key_listener keys;
    keys.on_return = [&] {
        answer = true;
        done = true;
        return true;
    };
    keys.on_escape = [&] {
        // A question has no way out but its two buttons.
        if (!question)
            done = true;
        return true;
    };
    CFrame* frame = dialog.frame;
    // Gives false for a question, matching Escape, which leaves a question open.
    frame->setCloseRequestHandler([&] { return !question; });
    frame->registerKeyboardHook(&keys);
    frame->addView(new warning_sign(CRect(20, 20, 60, 56)));
    frame->addView(new text_block(CRect(76, 20, 76 + text_width, 20 + text_height), text));
    const CCoord top = h - 16 - 28;
    CCoord right = w - 20;
    // Buttons are laid out from the right edge. With a width of 436 and a second button 80 wide,
    // that one covers 336 to 416 and OK covers 246 to 326; without it, OK takes the right-hand
    // place.
    if (question) {
        frame->addView(make_button(CRect(right - button_width, top, right, top + 28), no_text, &clicks));
        right -= button_width + 10;
    }
    ok = make_button(CRect(right - 80, top, right, top + 28), "OK", &clicks);
    frame->addView(ok);
    frame->idle();
    window_system::run_modal(dialog.window, [&] { return done; });
    // keys is destroyed before dialog, which was declared earlier, so the frame must forget the
    // hook while it still exists.
    frame->unregisterKeyboardHook(&keys);
    return answer;
}

// The two levels differ: an empty outer value means that no dialog could be shown, an empty inner
// one that the user cancelled. Otherwise the inner value is the chosen path.
std::optional<std::optional<std::string>> choose_file(window_system::handle owner,
                                                      const window_system::file_request& request)
{
    window_system::backend* b = window_system::current();
    if (!b)
        return std::nullopt;
    if (auto scripted = b->scripted_file_selector(owner, request))
        return scripted;

    constexpr int32 w = 540;
    constexpr int32 h = 180;
    dialog_window dialog(b, owner, request.title, w, h);
    if (!dialog.frame)
        return std::nullopt;
    CFrame* frame = dialog.frame;

    std::string folder = request.initial_folder;
    // Without a folder in the request the field starts with HOME, or empty if that is not set.
    if (folder.empty())
        if (const char* home = std::getenv("HOME"))
            folder = home;
    // The fields and the menu report to this listener too. The handler set below acts only on the
    // two buttons, so other reports have no effect.
    click_listener clicks;
    CTextEdit* folder_field = make_field(CRect(80, 20, w - 20, 44), folder, &clicks);
    CTextEdit* name_field = make_field(CRect(80, 54, w - 20, 78), request.default_name, &clicks);
    auto* types = new COptionMenu(CRect(80, 88, w - 20, 112), &clicks, -1);
    types->setBackColor(field_back);
    types->setFrameColor(field_frame);
    types->setFontColor(dialog_text);
    types->setHoriAlign(kLeftText);
    types->setTextInset(CPoint(4, 0));
    int32 chosen_type = 0;
    for (size_t i = 0; i < request.types.size(); ++i) {
        types->addEntry((request.types[i].first + " (*." + request.types[i].second + ")").c_str());
        // Preselects the type with the default extension. The last match wins, and without a match
        // the first entry stays chosen.
        if (request.types[i].second == request.default_extension)
            chosen_type = int32(i);
    }
    types->setCurrent(chosen_type);
    frame->addView(make_label(CRect(20, 20, 80, 44), "Folder:"));
    frame->addView(folder_field);
    frame->addView(make_label(CRect(20, 54, 80, 78), "Name:"));
    frame->addView(name_field);
    frame->addView(make_label(CRect(20, 88, 80, 112), "Type:"));
    frame->addView(types);
    CTextButton* accept = make_button(CRect(w - 200, h - 44, w - 110, h - 16), request.save ? "Save" : "Open", &clicks);
    CTextButton* cancel = make_button(CRect(w - 100, h - 44, w - 20, h - 16), "Cancel", &clicks);
    frame->addView(accept);
    frame->addView(cancel);

    bool done = false;
    std::optional<std::string> answer;
    auto finish = [&] {
        // Has to come before the fields are read, or text still being typed would be missing from
        // the path.
        frame->setFocusView(nullptr); // commits a field being typed in
        const std::string name = name_field->getText().getString();
        // An empty name leaves done unset, so the dialog stays open.
        if (name.empty())
            return;
        // A name starting with a slash replaces the folder. Either way the path contains a slash,
        // so the search below finds one.
        std::string path = name.front() == '/' ? name : folder_field->getText().getString() + "/" + name;
        const size_t slash = path.find_last_of('/');
        const int32 type = types->getCurrentIndex(true);
        // Looks for a dot only after the last slash, so dots in folder names do not count. With
        // folder /home/u and type wav, "take" becomes /home/u/take.wav, while "take.mid" stays as
        // typed.
        if (path.find('.', slash + 1) == std::string::npos && type >= 0 && size_t(type) < request.types.size())
            path += "." + request.types[size_t(type)].second;
        answer = path;
        done = true;
    };
    clicks.on_click = [&](CControl* control) {
        if (control == accept)
            finish();
        else if (control == cancel)
            done = true;
    };
    key_listener keys;
    keys.on_return = [&] {
        finish();
        return true;
    };
    keys.on_escape = [&] {
        // The answer stays empty, which is how a cancel is told apart from a choice.
        done = true;
        return true;
    };
    frame->registerKeyboardHook(&keys);
    frame->setFocusView(name_field);
    frame->idle();
    window_system::run_modal(dialog.window, [&] { return done; });
    frame->unregisterKeyboardHook(&keys);
    // Wraps the answer in the outer optional, so a cancel returns a present outer value holding an
    // empty one.
    return answer;
}

} // namespace VSTGUI::dialogs

namespace VSTGUI {

CNewFileSelector* CNewFileSelector::create(CFrame* parent, Style style)
{
    return new CNewFileSelector(parent, style);
}

void CNewFileSelector::setDefaultExtension(const CFileExtension& extension)
{
    // Only the extension text is kept; choose_file compares it with the listed types to preselect
    // one.
    defaultExtension = extension.getExtension();
}

bool CNewFileSelector::runModal()
{
    // Cleared first, so a failed or cancelled run does not leave the previous choice behind.
    selected.clear();
    window_system::file_request request;
    request.save = style == kSelectSaveFile;
    request.title = title.getString();
    for (const CFileExtension& extension : extensions)
        request.types.emplace_back(extension.getDescription().getString(), extension.getExtension().getString());
    request.default_extension = defaultExtension.getString();
    request.default_name = defaultSaveName.getString();
    request.initial_folder = initialDirectory.getString();
    const auto answer = dialogs::choose_file(parent ? parent->getSystemWindow() : nullptr, request);
    // A dialog that could not open and one that was cancelled both give false. On success the list
    // holds exactly one path.
    if (!answer || !*answer)
        return false;
    selected.push_back(**answer);
    return true;
}

UTF8StringPtr CNewFileSelector::getSelectedFile(uint32 index) const
{
    // Null past the end. The pointer refers to the stored string, so it is valid only until the
    // next runModal or the end of the selector.
    return index < selected.size() ? selected[index].c_str() : nullptr;
}

} // namespace VSTGUI
