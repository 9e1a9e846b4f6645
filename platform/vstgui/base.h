#pragma once

// The kit's plain types and its reference-counted object model. Everything of the kit runs on the thread that
// owns the window it draws into; nothing here is locked.
#include <cstdint>
#include <string>
#include <utility>

namespace VSTGUI {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;

/// A coordinate in view units (device pixels divided by the frame's zoom).
using CCoord = double;
/// A UTF-8 text argument; null reads as empty.
using UTF8StringPtr = const char*;
/// A message name passed to CBaseObject::notify; compared by pointer.
using IdStringPtr = const char*;

/// A UTF-8 text held by value.
class UTF8String {
public:
    UTF8String() = default;
    UTF8String(UTF8StringPtr text) : text(text ? text : "") {}
    UTF8String(std::string text) : text(std::move(text)) {}
    const std::string& getString() const { return text; }
    UTF8StringPtr data() const { return text.c_str(); }
    operator UTF8StringPtr() const { return text.c_str(); }
    bool empty() const { return text.empty(); }
    bool operator==(const UTF8String& other) const { return text == other.text; }
    bool operator!=(const UTF8String& other) const { return text != other.text; }
    bool operator==(UTF8StringPtr other) const { return text == (other ? other : ""); }
    bool operator!=(UTF8StringPtr other) const { return !(*this == other); }
    bool operator==(const std::string& other) const { return text == other; }
    bool operator!=(const std::string& other) const { return text != other; }

private:
    std::string text;
};

/// A point or a size in view units.
struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    CPoint() = default;
    CPoint(CCoord x, CCoord y) : x(x), y(y) {}
    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& offset(const CPoint& by) { return offset(by.x, by.y); }
    CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
    CPoint& operator+=(const CPoint& o) { return offset(o.x, o.y); }
    CPoint& operator-=(const CPoint& o) { return offset(-o.x, -o.y); }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    /// Orders by x, then y (as a key of sizes in a map).
    bool operator<(const CPoint& o) const { return x < o.x || (x == o.x && y < o.y); }
};

/// A rectangle (left, top, right, bottom) in view units; right and bottom lie just outside it.
struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    CRect() = default;
    CRect(CCoord left, CCoord top, CCoord right, CCoord bottom) : left(left), top(top), right(right), bottom(bottom) {}
    /// The rectangle of `size` placed at `origin`.
    CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CRect& setWidth(CCoord width)
    {
        right = left + width;
        return *this;
    }
    CRect& setHeight(CCoord height)
    {
        bottom = top + height;
        return *this;
    }
    CPoint getTopLeft() const { return {left, top}; }
    CPoint getTopRight() const { return {right, top}; }
    CPoint getBottomLeft() const { return {left, bottom}; }
    CPoint getBottomRight() const { return {right, bottom}; }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    CPoint getCenter() const { return {left + getWidth() / 2, top + getHeight() / 2}; }
    CRect& setTopLeft(const CPoint& p)
    {
        left = p.x;
        top = p.y;
        return *this;
    }
    CRect& setSize(const CPoint& size)
    {
        right = left + size.x;
        bottom = top + size.y;
        return *this;
    }
    CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& by) { return offset(by.x, by.y); }
    /// Moves the rectangle so that its top-left corner is at (x, y), keeping its size.
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }
    CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }
    /// Half-open: the left and top edges are inside, the right and bottom edges are not.
    bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool rectOverlap(const CRect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    /// Cuts this rectangle to `o`; an empty result keeps a zero size at the clamped corner.
    CRect& bound(const CRect& o)
    {
        left = left < o.left ? o.left : left;
        top = top < o.top ? o.top : top;
        right = right > o.right ? o.right : right;
        bottom = bottom > o.bottom ? o.bottom : bottom;
        if (right < left)
            right = left;
        if (bottom < top)
            bottom = top;
        return *this;
    }
    /// Grows this rectangle to cover `o` as well.
    CRect& unite(const CRect& o)
    {
        left = o.left < left ? o.left : left;
        top = o.top < top ? o.top : top;
        right = o.right > right ? o.right : right;
        bottom = o.bottom > bottom ? o.bottom : bottom;
        return *this;
    }
    /// Centres this rectangle on the centre of `o`, keeping its size.
    CRect& centerInside(const CRect& o)
    {
        const CPoint c = o.getCenter();
        return moveTo(c.x - getWidth() / 2, c.y - getHeight() / 2);
    }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

/// A colour as straight (not premultiplied) red, green, blue and alpha bytes.
struct CColor {
    uint8 red = 0;
    uint8 green = 0;
    uint8 blue = 0;
    uint8 alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
        : red(red), green(green), blue(blue), alpha(alpha)
    {
    }
    constexpr bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }
};

inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kMagentaCColor{255, 0, 255, 255};

/// Mouse buttons and modifier keys of a mouse event. The button bits and the modifier bits are kept apart, so
/// "the left button alone" is getButtonState() == kLButton whatever keys are held.
enum CButton : int32 {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
    kDoubleClick = 1 << 6,
};

class CButtonState {
public:
    CButtonState(int32 state = 0) : state(state) {}
    int32 getButtonState() const { return state & (kLButton | kMButton | kRButton); }
    int32 getModifierState() const { return state & (kShift | kControl | kAlt); }
    bool isLeftButton() const { return (state & kLButton) != 0; }
    bool isRightButton() const { return (state & kRButton) != 0; }
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    int32 operator()() const { return state; }
    int32 operator&(int32 bits) const { return state & bits; }
    CButtonState operator|(int32 bits) const { return state | bits; }
    bool operator==(const CButtonState& o) const { return state == o.state; }
    bool operator!=(const CButtonState& o) const { return state != o.state; }

private:
    int32 state;
};

/// A key event. `character` is the key's character: letters always lower case (Shift is in `modifier`), "+",
/// "-" and "0" also from the keypad; 0 for keys named by `virt` only.
struct VstKeyCode {
    int32 character = 0;
    uint8 virt = 0;
    uint8 modifier = 0;
};

/// VstKeyCode::modifier bits.
enum VstModifierKey : uint8 {
    MODIFIER_SHIFT = 1,
    MODIFIER_ALTERNATE = 2,
    MODIFIER_COMMAND = 4,
    MODIFIER_CONTROL = 8,
};

/// VstKeyCode::virt values: keys without a character of their own.
enum VstVirtualKey : uint8 {
    VKEY_NONE = 0,
    VKEY_BACK,
    VKEY_TAB,
    VKEY_RETURN,
    VKEY_ENTER,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_DELETE,
};

/// Result of the mouse operations of views and observers.
enum CMouseEventResult : int32 {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

enum CMouseWheelAxis : int32 { kMouseWheelAxisX = 0, kMouseWheelAxisY = 1 };

enum CMessageResult : int32 { kMessageUnknown = 0, kMessageNotified = 1 };

enum CCursorType : int32 { kCursorDefault = 0, kCursorHand, kCursorIBeam, kCursorWait, kCursorNotAllowed };

enum CHoriTxtAlign : int32 { kLeftText = 0, kCenterText, kRightText };

/// Font styles (bits).
enum CTxtFace : int32 { kNormalFace = 0, kBoldFace = 1, kItalicFace = 2, kUnderlineFace = 4 };

/// Names a resource of the module: a PNG picture embedded at build time, found by name without regard to case.
class CResourceDescription {
public:
    CResourceDescription() = default;
    CResourceDescription(UTF8StringPtr name) : name(name ? name : "") {}
    CResourceDescription(const std::string& name) : name(name) {}
    const std::string& getName() const { return name; }

private:
    std::string name;
};

/// Something counted by references. Views, bitmaps, fonts, timers and dialogs are; an object starts with one
/// reference (its maker's) and deletes itself when the last one is forgotten.
class IReference {
public:
    virtual ~IReference() = default;
    virtual void remember() = 0;
    virtual void forget() = 0;
    virtual int32 getNbReference() const = 0;
};

/// The kit's base object: one reference at construction; notify answers kMessageUnknown; newCopy makes nothing.
/// An object also owned otherwise (for example by a std::shared_ptr) stays alive as long as nobody forgets its
/// first reference: the kit never takes or drops references of listeners, hooks, observers or timer targets.
class CBaseObject : public virtual IReference {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : CBaseObject() {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    ~CBaseObject() override = default;

    void remember() override { ++nbReference; }
    void forget() override
    {
        if (--nbReference == 0) {
            beforeDelete();
            delete this;
        }
    }
    int32 getNbReference() const override { return nbReference; }
    /// Called once, just before the last forget deletes the object.
    virtual void beforeDelete() {}
    /// A message from another object (a timer: kMsgTimer).
    virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message);
    virtual CBaseObject* newCopy() const { return nullptr; }

private:
    int32 nbReference = 1;
};

/// The message a timer sends its target.
extern const IdStringPtr kMsgTimer;

/// Holds one reference to a counted object.
template <typename T>
class SharedPointer {
public:
    SharedPointer() = default;
    SharedPointer(std::nullptr_t) {}
    /// Takes a new reference to `object` (remember true) or adopts the caller's (false).
    SharedPointer(T* object, bool remember = true) : object(object)
    {
        if (object && remember)
            object->remember();
    }
    SharedPointer(const SharedPointer& other) : SharedPointer(other.object) {}
    template <typename U>
    SharedPointer(const SharedPointer<U>& other) : SharedPointer(other.get())
    {
    }
    SharedPointer(SharedPointer&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ~SharedPointer()
    {
        if (object)
            object->forget();
    }
    SharedPointer& operator=(const SharedPointer& other)
    {
        SharedPointer(other).swap(*this);
        return *this;
    }
    SharedPointer& operator=(SharedPointer&& other) noexcept
    {
        SharedPointer(std::move(other)).swap(*this);
        return *this;
    }
    SharedPointer& operator=(T* other)
    {
        SharedPointer(other).swap(*this);
        return *this;
    }
    void swap(SharedPointer& other) noexcept { std::swap(object, other.object); }

    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }
    operator T*() const { return object; }
    /// Adopts `other`'s existing reference.
    void adopt(T* other) { SharedPointer(other, false).swap(*this); }
    template <typename U>
    SharedPointer<U> cast() const
    {
        return SharedPointer<U>(dynamic_cast<U*>(object));
    }

private:
    T* object = nullptr;
};

/// A new object whose first reference the pointer adopts.
template <typename T, typename... Args>
SharedPointer<T> makeOwned(Args&&... args)
{
    return SharedPointer<T>(new T(std::forward<Args>(args)...), false);
}

/// Adopts the caller's reference to `object`.
template <typename T>
SharedPointer<T> owned(T* object)
{
    return SharedPointer<T>(object, false);
}

/// Takes a new reference to `object`.
template <typename T>
SharedPointer<T> shared(T* object)
{
    return SharedPointer<T>(object, true);
}

/// A font request: face name, size in view units, style bits (CTxtFace). Faces resolve through fontconfig, so
/// "Arial" is the metric-compatible Liberation Sans.
class CFontDesc : public CBaseObject {
public:
    CFontDesc(const UTF8String& name = "Arial", CCoord size = 12, int32 style = kNormalFace)
        : name(name), size(size), style(style)
    {
    }
    const UTF8String& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32 getStyle() const { return style; }
    void setName(const UTF8String& newName) { name = newName; }
    void setSize(CCoord newSize) { size = newSize; }
    void setStyle(int32 newStyle) { style = newStyle; }
    bool operator==(const CFontDesc& o) const { return name == o.name && size == o.size && style == o.style; }

private:
    UTF8String name;
    CCoord size;
    int32 style;
};

using CFontRef = CFontDesc*;

/// The kit's fonts: Arial 12 plain and Arial 12 bold; never released.
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontBold;

} // namespace VSTGUI
