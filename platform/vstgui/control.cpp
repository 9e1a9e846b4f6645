/*
 * Keeps a control's value inside its range and passes its reports to one optional listener.
 * Setters change the value and mark the control dirty without reporting; whoever handles the
 * user's input calls valueChanged, between beginEdit and endEdit.
 */
#include "vstgui/control.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

int32 CControl::kZoomModifier = kShift;
int32 CControl::kDefaultValueModifier = kControl;

CControl::CControl(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    setWantsFocus(true);
    if (background)
        setBackground(background);
}

CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), value(other.value), valueMin(other.valueMin),
      valueMax(other.valueMax), valueDefault(other.valueDefault), wheelInc(other.wheelInc)
{
}

CControl::~CControl() = default;

// The upper bound is never below the minimum, as std::clamp requires; with a maximum under the
// minimum, each value becomes the minimum.
void CControl::setValue(float newValue)
{
    // NaN stays out of the range test and lands on the minimum.
    const float clamped = std::isnan(newValue) ? valueMin : std::clamp(newValue, valueMin, std::max(valueMin, valueMax));
    if (clamped != value) {
        value = clamped;
        setDirty(true);
    }
}

float CControl::getValueNormalized() const
{
    // An empty range would divide by zero, so it counts as 0.
    const float range = getRange();
    return range == 0 ? 0.f : (value - valueMin) / range;
}

void CControl::setValueNormalized(float normalized)
{
    setValue(valueMin + std::clamp(normalized, 0.f, 1.f) * getRange());
}

void CControl::setMin(float minimum)
{
    valueMin = minimum;
    bounceValue();
}

void CControl::setMax(float maximum)
{
    valueMax = maximum;
    bounceValue();
}

void CControl::bounceValue()
{
    const float bounced = std::clamp(value, valueMin, std::max(valueMin, valueMax));
    if (bounced != value) {
        value = bounced;
        setDirty(true);
    }
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged(this);
}

void CControl::beginEdit()
{
    // The count rises even without a listener, because isEditing depends on it.
    if (editing++ == 0 && listener)
        listener->controlBeginEdit(this);
}

void CControl::endEdit()
{
    // An endEdit without a beginEdit is ignored, so the count cannot go negative.
    if (editing == 0)
        return;
    if (--editing == 0 && listener)
        listener->controlEndEdit(this);
}

void CControl::setTag(int32 newTag)
{
    // The first call comes while getTag still gives the old tag, the second once it gives the new
    // one.
    if (listener)
        listener->controlTagWillChange(this);
    tag = newTag;
    if (listener)
        listener->controlTagDidChange(this);
}

bool CControl::checkDefaultValue(const CButtonState& buttons)
{
    // The modifiers must match exactly: control with shift held as well does not reset.
    if (buttons.getButtonState() != kLButton || buttons.getModifierState() != kDefaultValueModifier)
        return false;
    beginEdit();
    setValue(getDefaultValue());
    valueChanged();
    endEdit();
    return true;
}

void CControl::draw(CDrawContext* context)
{
    CView::draw(context);
}

CBaseObject* CControl::newCopy() const
{
    return new CControl(*this);
}

} // namespace VSTGUI
