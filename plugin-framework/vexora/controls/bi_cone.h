#pragma once

// The editor's picture of the HCL double cone: the six point slots over the cone picture, the construction of
// the selected point, and picking a point by its marker. It owns no parameter; the editor pushes colours,
// flags, the radius and the selection in and reads `selectedPoint` after valueChanged.
#include "vstgui/vstgui.h"

#include <array>

namespace ov1 {

class CBiCone : public VSTGUI::CControl {
public:
    static constexpr int points = 6;

    CBiCone(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener);

    /// Channels 0 … 255; any differing channel (NaN counts) stores all three and redraws. Indices outside 0 … 5
    /// are ignored.
    void setSourceColor(VSTGUI::int32 index, double red, double green, double blue);
    void setTargetColor(VSTGUI::int32 index, double red, double green, double blue);
    /// Reports the change between beginEdit and endEdit; an index outside 0 … 5 deselects.
    void setSelectedPoint(VSTGUI::int32 index);
    void setPointVisible(VSTGUI::int32 index, bool visible);
    void setPointEnabled(VSTGUI::int32 index, bool enabled);
    void setPointMasked(VSTGUI::int32 index, bool masked);
    void setSelectedRadius(double radius);

    void draw(VSTGUI::CDrawContext* context) override;
    /// A left press picks the first visible marker under it (lowest index), or deselects on empty ground.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CBaseObject* newCopy() const override { return new CBiCone(*this); }

    /// Where a colour lies in the view: x and the height of the colour (y), and the foot of it on the equator.
    struct projection {
        VSTGUI::CPoint at;
        VSTGUI::CPoint foot;
        double luminance = 0;
    };
    projection project(double red, double green, double blue) const;
    /// The chroma limit at luminance `l` (percent): an ellipse around the equator's centre.
    VSTGUI::CRect chroma_limit(double l) const;

    VSTGUI::int32 selectedPoint = -1;
    double selectedRadius = 0;
    std::array<VSTGUI::CPoint, points> pointPositions{};
    std::array<bool, points> pointVisible{};
    std::array<bool, points> pointEnabled{};
    std::array<bool, points> pointMasked{};
    std::array<double, points> sourceRed{}, sourceGreen{}, sourceBlue{};
    std::array<double, points> targetRed{}, targetGreen{}, targetBlue{};

private:
    void select(VSTGUI::int32 index);
    void draw_construction(VSTGUI::CDrawContext* context, int point);
};

} // namespace ov1
