/*
 * Implements a drop-down menu control and the list it pops up inside the frame. popup() builds the
 * list view next to the control and hands it to the frame; the list turns presses and keys into a
 * chosen entry index, or -1, and passes it to popupClosed(), which takes the list down and reports
 * a real choice to the listener as an edit. Both sides use entry indexes with separators counted.
 * Code that changes the entries must also adjust current and then call updateRange(), or the value
 * and its range no longer match the list.
 */
#include "vstgui/option_menu.h"

#include "vstgui/frame.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

/// The popped-up list: a view in the frame's coordinates above every other view.
class option_menu_popup final : public CView {
public:
    // Lays out the rows and places the box below the anchor, else above it if the whole list fits
    // there, else pushed up to the bottom edge of the bounds. With bounds 0 to 400, an anchor from
    // 350 to 370 and a list 100 high, the box would end at 470, so it moves to 250 to 350.
    option_menu_popup(COptionMenu* menu, const GenericOptionMenuTheme& theme, const CRect& anchor, const CRect& bounds)
        : CView(CRect()), menu(menu), theme(theme)
    {
        const CFontDesc* font = theme.font ? theme.font.get() : kNormalFont;
        rowHeight = font->getSize() + 2 * theme.inset.y;
        separatorHeight = std::max<CCoord>(3, theme.inset.y + 1);
        CCoord width = anchor.getWidth();
        CCoord height = 0;
        for (int32 i = 0; i < menu->getNbEntries(); ++i) {
            const CMenuItem* item = menu->getEntry(i);
            // tops gets one offset per entry plus the total height after the loop, so row i spans
            // tops[i] to tops[i + 1].
            tops.push_back(height);
            height += item->isSeparator() ? separatorHeight : rowHeight;
            if (!item->isSeparator())
                width = std::max(width, std::ceil(measureStringWidth(font, item->getTitle())) + 2 * theme.inset.x);
        }
        tops.push_back(height);
        CRect box(anchor.left, anchor.bottom, anchor.left + width, anchor.bottom + height);
        if (box.bottom > bounds.bottom && anchor.top - height >= bounds.top)
            box.offset(0, anchor.top - height - box.top);
        if (box.bottom > bounds.bottom)
            box.offset(0, bounds.bottom - box.bottom);
        // The top and left checks come after the bottom and right ones, so a list larger than the
        // bounds keeps its first rows and left edge inside.
        if (box.top < bounds.top)
            box.offset(0, bounds.top - box.top);
        if (box.right > bounds.right)
            box.offset(bounds.right - box.right, 0);
        if (box.left < bounds.left)
            box.offset(bounds.left - box.left, 0);
        viewSize = mouseableArea = box;
        highlight = menu->getCurrentIndex(true);
    }

    void draw(CDrawContext* context) override
    {
        const CFontDesc* font = theme.font ? theme.font.get() : kNormalFont;
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFillColor(theme.backgroundColor);
        context->drawRect(viewSize, kDrawFilled);
        context->setFont(font);
        for (int32 i = 0; i < menu->getNbEntries(); ++i) {
            const CMenuItem* item = menu->getEntry(i);
            const CRect row = rowRect(i);
            if (item->isSeparator()) {
                context->setDrawMode(kAliasing);
                context->setFrameColor(theme.separatorColor);
                const CCoord y = std::floor(row.top + row.getHeight() / 2);
                context->drawLine(CPoint(row.left + theme.inset.x, y), CPoint(row.right - theme.inset.x, y));
                continue;
            }
            CColor textColor = theme.textColor;
            // Disabled wins over title, and title over highlight, so the highlight bar is painted
            // only for an entry that can be chosen, even if the list opened on one that can't.
            if (!item->isEnabled())
                textColor = theme.disabledTextColor;
            else if (item->isTitle())
                textColor = theme.titleTextColor;
            else if (i == highlight) {
                context->setDrawMode(kAliasing);
                context->setFillColor(theme.selectedBackgroundColor);
                context->drawRect(row, kDrawFilled);
                textColor = theme.selectedTextColor;
            }
            context->setFontColor(textColor);
            context->drawString(item->getTitle(), CRect(row).inset(theme.inset.x, 0), kLeftText, true);
        }
        setDirty(false);
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        if (!viewSize.pointInside(where)) {
            close(-1);
            return kMouseEventHandled;
        }
        if (buttons.getButtonState() != kLButton)
            return kMouseEventHandled;
        const int32 row = rowAt(where);
        if (choosable(row))
            close(row);
        return kMouseEventHandled;
    }

    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        const int32 row = viewSize.pointInside(where) ? rowAt(where) : -1;
        // Leaving the list clears the highlight, but passing over a row that can't be chosen keeps
        // the previous one.
        if (row != highlight && (row == -1 || choosable(row))) {
            highlight = row;
            invalid();
        }
        return kMouseEventHandled;
    }

    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override { return kMouseEventHandled; }

    int32 onKeyDown(VstKeyCode& key) override
    {
        if (key.virt == VKEY_ESCAPE) {
            close(-1);
        } else if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER) {
            if (choosable(highlight))
                close(highlight);
        } else if (key.virt == VKEY_DOWN || key.virt == VKEY_UP) {
            // Skips rows that can't be chosen and stops at the ends without wrapping: with A, a
            // separator and B, Down from 0 tries 1 and lands on 2. From -1, Down starts at entry 0
            // and Up finds nothing.
            const int32 step = key.virt == VKEY_DOWN ? 1 : -1;
            for (int32 i = highlight + step; i >= 0 && i < menu->getNbEntries(); i += step)
                if (choosable(i)) {
                    highlight = i;
                    invalid();
                    break;
                }
        }
        return 1;
    }

    /// Closes the list; `chosen` is the entry picked, -1 for none.
    void close(int32 chosen)
    {
        // popupClosed() has the frame close this list and then runs listener code, so both the
        // list and the menu are held until it returns.
        SharedPointer<option_menu_popup> keep(this);
        SharedPointer<COptionMenu> owner = menu;
        owner->popupClosed(chosen);
    }

private:
    CRect rowRect(int32 i) const
    {
        return CRect(viewSize.left, viewSize.top + tops[i], viewSize.right, viewSize.top + tops[i + 1]);
    }
    int32 rowAt(const CPoint& where) const
    {
        for (int32 i = 0; i < menu->getNbEntries(); ++i)
            if (rowRect(i).pointInside(where))
                return i;
        return -1;
    }
    // getEntry() gives null outside the list, so a row or highlight of -1 simply counts as not
    // choosable.
    bool choosable(int32 i) const
    {
        const CMenuItem* item = menu->getEntry(i);
        return item && !item->isSeparator() && !item->isTitle() && item->isEnabled();
    }

    SharedPointer<COptionMenu> menu;
    GenericOptionMenuTheme theme;
    std::vector<CCoord> tops;
    CCoord rowHeight = 0;
    CCoord separatorHeight = 0;
    int32 highlight = -1;
};

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background,
                         CBitmap* bgWhenClick, const int32 style)
    : CTextLabel(size, nullptr, background, style), bgWhenClick(bgWhenClick)
{
    this->listener = listener;
    this->tag = tag;
    setWantsFocus(false);
    updateRange();
}

// Clones the items, so later title or flag changes in one menu don't show in the other. popupOpen
// isn't copied.
COptionMenu::COptionMenu(const COptionMenu& other)
    : CTextLabel(other), bgWhenClick(other.bgWhenClick), current(other.current)
{
    for (const auto& entry : other.entries)
        entries.push_back(makeOwned<CMenuItem>(entry->getTitle(), entry->getFlags()));
}

COptionMenu::~COptionMenu() = default;

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32 index)
{
    if (!item)
        return nullptr;
    auto at = index < 0 || index >= getNbEntries() ? entries.end() : entries.begin() + index;
    // An insertion at or before the current entry pushes it down, so current keeps naming the same
    // item: inserting at 1 with current 2 gives 3.
    if (index >= 0 && index <= current && current >= 0 && at != entries.end())
        ++current;
    entries.insert(at, SharedPointer<CMenuItem>(item, false));
    updateRange();
    return item;
}

CMenuItem* COptionMenu::addEntry(const UTF8String& title, int32 index, int32 itemFlags)
{
    // A lone "-" is a separator, as menus spell it.
    if (title.getString() == "-")
        itemFlags |= CMenuItem::kSeparator;
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addSeparator(int32 index)
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator), index);
}

// Removing the current entry leaves none current; removing one before it lowers current by one to
// keep the same item.
bool COptionMenu::removeEntry(int32 index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    entries.erase(entries.begin() + index);
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
    updateRange();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    entries.clear();
    current = -1;
    updateRange();
    return true;
}

CMenuItem* COptionMenu::getEntry(int32 index) const
{
    return index >= 0 && index < getNbEntries() ? entries[index].get() : nullptr;
}

int32 COptionMenu::getCurrentIndex(bool countSeparator) const
{
    if (current < 0 || countSeparator)
        return current;
    int32 index = 0;
    for (int32 i = 0; i < current; ++i)
        if (!entries[i]->isSeparator())
            ++index;
    return entries[current]->isSeparator() ? -1 : index;
}

// With separators skipped, the index is mapped back to a real one: for A, separator, B, index 1
// becomes 2. An index outside the list changes nothing. Titles and disabled entries are accepted
// here; only the popup refuses them.
bool COptionMenu::setCurrent(int32 index, bool countSeparator)
{
    int32 at = index;
    if (!countSeparator) {
        at = -1;
        for (int32 i = 0, n = 0; i < getNbEntries(); ++i) {
            if (entries[i]->isSeparator())
                continue;
            if (n++ == index) {
                at = i;
                break;
            }
        }
    }
    if (at < 0 || at >= getNbEntries())
        return false;
    current = at;
    value = float(at);
    setDirty(true);
    return true;
}

void COptionMenu::setValue(float newValue)
{
    if (std::isnan(newValue))
        return;
    // The inner max keeps the bounds in order for clamp, and lround takes halves away from zero,
    // so 1.5 picks entry 2. In an empty menu no entry matches and the plain control value is set
    // instead.
    const int32 index = int32(std::lround(std::clamp(newValue, valueMin, std::max(valueMin, valueMax))));
    if (!setCurrent(index, true))
        CControl::setValue(newValue);
}

// value is 0 both for the first entry and when none is current, so only current tells the two
// apart.
void COptionMenu::updateRange()
{
    valueMin = 0;
    valueMax = float(std::max(0, getNbEntries() - 1));
    value = float(std::max(0, current));
}

CBitmap* COptionMenu::getDrawBackground() const
{
    if (popupOpen && bgWhenClick)
        return bgWhenClick;
    return CTextLabel::getDrawBackground();
}

void COptionMenu::draw(CDrawContext* context)
{
    const CMenuItem* item = getCurrent();
    drawBox(context, item && !item->isSeparator() ? item->getTitle().getString() : std::string());
    setDirty(false);
}

bool COptionMenu::popup()
{
    CFrame* frame = getFrame();
    if (!frame || entries.empty() || popupOpen)
        return false;
    const CRect anchor = getVisibleViewSizeInFrame();
    auto* list = new option_menu_popup(this, frame->getGenericOptionMenuTheme(), anchor,
                                       CRect(0, 0, frame->getWidth(), frame->getHeight()));
    popupOpen = true;
    invalid();
    frame->openPopup(list);
    list->forget();
    return true;
}

// popupOpen is cleared first, so a removal during the callbacks doesn't close the popup a second
// time. The menu holds itself because a listener may release it.
void COptionMenu::popupClosed(int32 chosen)
{
    SharedPointer<COptionMenu> keep(this);
    popupOpen = false;
    invalid();
    if (CFrame* frame = getFrame())
        frame->closePopup();
    if (chosen < 0)
        return;
    beginEdit();
    setCurrent(chosen, true);
    valueChanged();
    endEdit();
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::removed(CView* parent)
{
    // Takes the list down before the base class handles the removal, while the frame can still be
    // reached. This bypasses popupClosed(), so no edit is reported.
    if (popupOpen) {
        popupOpen = false;
        if (CFrame* frame = getFrame())
            frame->closePopup();
    }
    return CTextLabel::removed(parent);
}

CBaseObject* COptionMenu::newCopy() const
{
    return new COptionMenu(*this);
}

} // namespace VSTGUI
