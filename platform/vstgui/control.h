#pragma once

#include "vstgui/view.h"

namespace VSTGUI {

class CControl;

/// Hears a control's reports. Only valueChanged must be given.
class IControlListener {
public:
    virtual ~IControlListener() = default;
    /// The user (or code calling valueChanged) changed the control's value.
    virtual void valueChanged(CControl* control) = 0;
    virtual int32 controlModifierClicked(CControl*, CButtonState) { return 0; }
    /// The outermost beginEdit and endEdit of a gesture.
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
    /// Around every setTag.
    virtual void controlTagWillChange(CControl*) {}
    virtual void controlTagDidChange(CControl*) {}
};

/// A view with a value between a minimum and a maximum (0 … 1 unless set), a listener and a tag.
class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32 tag = -1, CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    /// Sets the value, clamped into minimum … maximum; tells nobody. A change marks the control dirty.
    virtual void setValue(float value);
    float getValue() const { return value; }
    /// The value mapped onto 0 … 1.
    float getValueNormalized() const;
    virtual void setValueNormalized(float normalized);
    virtual void setMin(float minimum);
    float getMin() const { return valueMin; }
    /// Sets the maximum and brings the value back into range.
    virtual void setMax(float maximum);
    float getMax() const { return valueMax; }
    float getRange() const { return valueMax - valueMin; }
    virtual void setDefaultValue(float defaultValue) { valueDefault = defaultValue; }
    float getDefaultValue() const { return valueDefault; }
    /// Clamps the value into minimum … maximum.
    virtual void bounceValue();
    void setWheelInc(float increment) { wheelInc = increment; }
    float getWheelInc() const { return wheelInc; }

    /// Tells the listener that the value changed.
    virtual void valueChanged();
    /// Edits nest: only the outermost beginEdit and endEdit reach the listener.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }

    /// A tag carries any 32 bits (parameter ids are unsigned hashes). The listener hears before and after.
    virtual void setTag(int32 tag);
    int32 getTag() const { return tag; }
    virtual void setListener(IControlListener* newListener) { listener = newListener; }
    IControlListener* getListener() const { return listener; }

    /// A left press holding exactly the default-value modifier sets the default value (beginEdit, setValue,
    /// valueChanged, endEdit); true when it did.
    bool checkDefaultValue(const CButtonState& buttons);
    /// The modifier (kControl by default, process-wide) whose left click resets a control.
    static void setDefaultValueModifier(int32 modifier) { kDefaultValueModifier = modifier; }
    static int32 getDefaultValueModifier() { return kDefaultValueModifier; }
    /// The modifier (kShift) that makes drags finer.
    static int32 kZoomModifier;
    static int32 kDefaultValueModifier;

    void draw(CDrawContext* context) override;
    CBaseObject* newCopy() const override;

protected:
    IControlListener* listener;
    int32 tag;
    float value = 0;
    float valueMin = 0;
    float valueMax = 1;
    float valueDefault = 0.5f;
    float wheelInc = 0.1f;
    int32 editing = 0;
};

} // namespace VSTGUI
