#pragma once

#include "vstgui/text.h"

#include <vector>

namespace VSTGUI {

/// One entry of an option menu.
class CMenuItem : public CBaseObject {
public:
    enum Flags : int32 { kNoFlags = 0, kDisabled = 1 << 0, kTitle = 1 << 1, kChecked = 1 << 2, kSeparator = 1 << 3 };
    explicit CMenuItem(const UTF8String& title, int32 flags = kNoFlags) : title(title), flags(flags) {}

    const UTF8String& getTitle() const { return title; }
    void setTitle(const UTF8String& newTitle) { title = newTitle; }
    bool isSeparator() const { return flags & kSeparator; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isTitle() const { return flags & kTitle; }
    bool isChecked() const { return flags & kChecked; }
    void setEnabled(bool state) { flags = state ? flags & ~kDisabled : flags | kDisabled; }
    void setChecked(bool state) { flags = state ? flags | kChecked : flags & ~kChecked; }
    int32 getFlags() const { return flags; }

private:
    UTF8String title;
    int32 flags;
};

/// A button showing the current entry of a list; a press pops the list up.
///
/// The value is the current entry's index, separators counted (minimum 0, maximum the last index). A left press
/// inside the mouseable area pops up the list inside the frame, drawn with the frame's option-menu theme
/// (CFrame::getGenericOptionMenuTheme): the entry under the pointer in the selected colours, separators as
/// lines. A press on an entry that can be chosen (not a separator, a title or disabled) closes the list and
/// reports beginEdit, the new current entry (setCurrent), valueChanged, endEdit, even when it was already
/// current. A press outside the list, or Escape, closes it with no change; the arrow keys move the highlight
/// and Return chooses it. While the list is up the background picture is the "when clicked" one.
class COptionMenu : public CTextLabel {
public:
    COptionMenu(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, const int32 style = 0);
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    /// Adds `item` (adopting its reference) at `index`, or at the end for -1.
    CMenuItem* addEntry(CMenuItem* item, int32 index = -1);
    CMenuItem* addEntry(const UTF8String& title, int32 index = -1, int32 itemFlags = CMenuItem::kNoFlags);
    CMenuItem* addSeparator(int32 index = -1);
    bool removeEntry(int32 index);
    bool removeAllEntry();
    int32 getNbEntries() const { return int32(entries.size()); }
    /// The entry at `index`, separators counted; null outside.
    CMenuItem* getEntry(int32 index) const;
    /// The current entry's index with or without separators counted; -1 when none.
    int32 getCurrentIndex(bool countSeparator = false) const;
    CMenuItem* getCurrent() const { return getEntry(current); }
    /// Makes an entry current (with `countSeparator` false the index skips separators); false outside.
    bool setCurrent(int32 index, bool countSeparator = true);
    /// Makes entry round(value) current.
    void setValue(float value) override;

    /// Pops the list up; false without a frame or entries.
    bool popup();
    bool isPopupOpen() const { return popupOpen; }
    CBitmap* getBackgroundWhenClicked() const { return bgWhenClick; }
    CBitmap* getDrawBackground() const override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    CBaseObject* newCopy() const override;

private:
    friend class option_menu_popup;
    void updateRange();
    void popupClosed(int32 chosen);

    std::vector<SharedPointer<CMenuItem>> entries;
    SharedPointer<CBitmap> bgWhenClick;
    int32 current = -1;
    bool popupOpen = false;
};

} // namespace VSTGUI
