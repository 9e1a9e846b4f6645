/*
 * Draws text labels and lets the user edit such a text in place. Labels and edits paint through
 * the same drawBox, and an edit then adds its caret. takeFocus copies the text into buffer,
 * onKeyDown changes only buffer and caret, and stopEditing either writes the buffer back and
 * reports it or drops it. The caret is a byte offset into UTF-8, so the helpers at the top move it
 * by whole characters.
 */
#include "vstgui/text.h"

#include "vstgui/frame.h"

namespace VSTGUI {
namespace {

// Bytes after the first of a UTF-8 character have 10 as their top two bits: 0xA9 masked with 0xC0
// gives 0x80, while the lead byte 0xC3 gives 0xC0.
bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Walks back over continuation bytes to the lead byte. In the bytes 61 C3 A9, going back from 3
// skips A9 and stops at 1.
size_t previous_character(const std::string& s, size_t at)
{
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && continuation(static_cast<unsigned char>(s[at])))
        --at;
    return at;
}

// In the bytes 61 C3 A9, going on from 1 gives 3. At the end it returns the size, so the caret
// cannot leave the string.
size_t next_character(const std::string& s, size_t at)
{
    if (at >= s.size())
        return s.size();
    ++at;
    while (at < s.size() && continuation(static_cast<unsigned char>(s[at])))
        ++at;
    return at;
}

// The lead byte holds the length mark and the top bits, each further byte six more bits. U+00E9
// becomes 0xC0 | 3 = C3 and 0x80 | 0x29 = A9. Nothing is validated here; onKeyDown filters the
// code points first.
void append_utf8(std::string& out, uint32 cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Key codes carry letters in lower case; Shift makes them capitals (Latin letters and Latin-1's).
uint32 typed_character(const VstKeyCode& key)
{
    // Capitals lie 0x20 below their small letters in both ranges, so 0xE9 becomes 0xC9. 0xF7 is
    // the division sign and has no capital, and the capital of 0xFF lies outside Latin-1.
    uint32 cp = uint32(key.character);
    if (key.modifier & MODIFIER_SHIFT) {
        if (cp >= 'a' && cp <= 'z')
            cp -= 'a' - 'A';
        else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
            cp -= 0x20;
    }
    return cp;
}

} // namespace

// A label has no listener and refuses the focus; the CTextEdit constructor sets listener, tag and
// focus afterwards.
CTextLabel::CTextLabel(const CRect& size, UTF8StringPtr txt, CBitmap* background, const int32 style)
    : CControl(size, nullptr, -1, background), text(txt), style(style)
{
    setWantsFocus(false);
}

CTextLabel::CTextLabel(const CTextLabel& other)
    : CControl(other), text(other.text), font(other.font), fontColor(other.fontColor), backColor(other.backColor),
      frameColor(other.frameColor), shadowColor(other.shadowColor), horiAlign(other.horiAlign),
      textInset(other.textInset), style(other.style), antialias(other.antialias)
{
}

void CTextLabel::setText(const UTF8String& newText)
{
    if (text == newText)
        return;
    text = newText;
    setDirty(true);
}

// A null font keeps the present one, which matters because CTextEdit::draw uses font without a
// null check.
void CTextLabel::setFont(CFontRef newFont)
{
    if (newFont)
        font = newFont;
    setDirty(true);
}

void CTextLabel::setFontColor(const CColor& color)
{
    fontColor = color;
    setDirty(true);
}

void CTextLabel::setBackColor(const CColor& color)
{
    backColor = color;
    setDirty(true);
}

void CTextLabel::setFrameColor(const CColor& color)
{
    frameColor = color;
    setDirty(true);
}

void CTextLabel::setShadowColor(const CColor& color)
{
    shadowColor = color;
    setDirty(true);
}

void CTextLabel::setAntialias(bool state)
{
    antialias = state;
    setDirty(true);
}

void CTextLabel::setHoriAlign(CHoriTxtAlign align)
{
    horiAlign = align;
    setDirty(true);
}

void CTextLabel::setStyle(int32 newStyle)
{
    style = newStyle;
    setDirty(true);
}

void CTextLabel::setTextInset(const CPoint& inset)
{
    textInset = inset;
    setDirty(true);
}

// Paints back to front: fill, picture, frame, text. kNoDrawStyle suppresses all of it,
// kNoTextStyle only the text.
void CTextLabel::drawBox(CDrawContext* context, const std::string& shown)
{
    if (style & kNoDrawStyle)
        return;
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    if (backColor.alpha > 0) {
        context->setFillColor(backColor);
        context->drawRect(viewSize, kDrawFilled);
    }
    if (CBitmap* background = getDrawBackground())
        background->draw(context, viewSize);
    if (!(style & kNoFrame) && frameColor.alpha > 0) {
        context->setFrameColor(frameColor);
        context->drawRect(viewSize, kDrawStroked);
    }
    if ((style & kNoTextStyle) || shown.empty())
        return;
    // The clip keeps long text and its shadow inside the view; restoring the state afterwards
    // keeps it from affecting later drawing.
    context->saveGlobalState();
    context->setClipRect(viewSize);
    CRect area = viewSize;
    area.inset(textInset.x, textInset.y);
    context->setFont(font);
    if (style & kShadowText) {
        context->setFontColor(shadowColor);
        // Drawn first so that the text covers it; the offset is applied to a copy, leaving area in
        // place for the text.
        context->drawString(shown.c_str(), CRect(area).offset(1, 1), horiAlign, antialias);
    }
    context->setFontColor(fontColor);
    context->drawString(shown.c_str(), area, horiAlign, antialias);
    context->restoreGlobalState();
}

void CTextLabel::draw(CDrawContext* context)
{
    drawBox(context, text.getString());
    setDirty(false);
}

CBaseObject* CTextLabel::newCopy() const
{
    return new CTextLabel(*this);
}

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32 tag, UTF8StringPtr txt, CBitmap* background,
                     const int32 style)
    : CTextLabel(size, txt, background, style)
{
    this->listener = listener;
    this->tag = tag;
    setWantsFocus(true);
}

CTextEdit::CTextEdit(const CTextEdit& other) : CTextLabel(other) {}

// During an edit the new text also replaces what was typed so far. stopEditing clears editing
// before it calls this, so a commit skips that part.
void CTextEdit::setText(const UTF8String& newText)
{
    CTextLabel::setText(newText);
    if (editing) {
        buffer = newText.getString();
        caret = buffer.size();
        setDirty(true);
    }
}

void CTextEdit::draw(CDrawContext* context)
{
    drawBox(context, getEditText());
    if (editing) {
        // The caret: a 1-unit line at the insertion point.
        context->setFont(font);
        CRect area = viewSize;
        area.inset(textInset.x, textInset.y);
        // The full width finds where aligned text starts, the width up to the caret is added to
        // it. For an area from 10 to 110, whole 40 and before 15, centred text starts at 40 and
        // the caret stands at 55; right-aligned, at 70 and 85.
        const CCoord whole = context->getStringWidth(buffer.c_str());
        const CCoord before = context->getStringWidth(buffer.substr(0, caret).c_str());
        CCoord x = area.left;
        if (horiAlign == kCenterText)
            x = area.left + (area.getWidth() - whole) / 2;
        else if (horiAlign == kRightText)
            x = area.right - whole;
        x += before;
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFrameColor(fontColor);
        const CCoord h = font->getSize() + 2;
        const CCoord top = viewSize.top + (viewSize.getHeight() - h) / 2;
        context->drawLine(CPoint(x, top), CPoint(x, top + h));
    }
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton || !wantsFocus())
        return kMouseEventNotHandled;
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() != this)
        frame->setFocusView(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// A repeated call returns early, so it neither overwrites the typing nor opens a second edit.
void CTextEdit::takeFocus()
{
    if (editing)
        return;
    editing = true;
    buffer = text.getString();
    caret = buffer.size();
    setDirty(true);
    beginEdit();
}

// Losing the focus commits the typing, except while Escape is being handled.
void CTextEdit::looseFocus()
{
    stopEditing(!reverting);
}

void CTextEdit::stopEditing(bool commit)
{
    if (!editing)
        return;
    // Cleared before the calls below, so if one of them leads back here, the second call returns
    // at once and endEdit runs once.
    editing = false;
    setDirty(true);
    if (commit) {
        setText(buffer);
        valueChanged();
    }
    endEdit();
}

// Returns 1 for a key it used and -1 for one it leaves to others.
int32 CTextEdit::onKeyDown(VstKeyCode& key)
{
    if (!editing)
        return -1;
    CFrame* frame = getFrame();
    const bool command = key.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE | MODIFIER_COMMAND);
    switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        // Giving up the focus ends the edit through looseFocus; the direct call serves an edit
        // that does not hold the frame's focus.
        if (frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        else
            stopEditing(true);
        return 1;
    case VKEY_ESCAPE:
        // Carries the decision to looseFocus, which has no parameter for it. It is reset below so
        // that the next loss of focus commits again.
        reverting = true;
        if (frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        else
            stopEditing(false);
        reverting = false;
        return 1;
    case VKEY_BACK:
        if (caret > 0) {
            const size_t from = previous_character(buffer, caret);
            buffer.erase(from, caret - from);
            caret = from;
        }
        break;
    case VKEY_DELETE:
        if (caret < buffer.size())
            buffer.erase(caret, next_character(buffer, caret) - caret);
        break;
    case VKEY_LEFT:
        caret = previous_character(buffer, caret);
        break;
    case VKEY_RIGHT:
        caret = next_character(buffer, caret);
        break;
    case VKEY_HOME:
        caret = 0;
        break;
    case VKEY_END:
        caret = buffer.size();
        break;
    case VKEY_SPACE:
        if (command)
            return -1;
        buffer.insert(caret, 1, ' ');
        ++caret;
        break;
    default: {
        const uint32 cp = typed_character(key);
        // Refuses shortcuts, control characters, surrogates and values beyond Unicode before the
        // buffer is touched.
        if (command || cp < 0x20 || cp == 0x7F || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        std::string piece;
        append_utf8(piece, cp);
        buffer.insert(caret, piece);
        // Advances by bytes, not characters: U+00E9 moves the caret by 2.
        caret += piece.size();
        break;
    }
    }
    setDirty(true);
    return 1;
}

bool CTextEdit::removed(CView* parent)
{
    // Taken out while typing: the typing is lost, the edit still ends.
    stopEditing(false);
    return CTextLabel::removed(parent);
}

CBaseObject* CTextEdit::newCopy() const
{
    return new CTextEdit(*this);
}

} // namespace VSTGUI
