/*
 * Shows up to six colour points as markers over a cone picture and lets a left press pick one of
 * them. Source and target colours share one projection from red, green and blue to a place in the
 * view. Drawing stores each visible marker's position, and the next press is tested against those
 * stored positions. The setters mark the view dirty only when something really changes, and every
 * change of selection takes one path that stores the index before it tells the listener.
 */
#include "vexora/controls/bi_cone.h"

#include "vexora/controls/hcl_helper.h"

#include <cmath>
#include <cstdlib>

namespace ov1 {

using namespace VSTGUI;

namespace {

// The value -1, meaning no selection, fails this test as well, so one check covers both a bad
// index and nothing selected.
bool valid(int32 index)
{
    return index >= 0 && index < CBiCone::points;
}

// Exact comparison; NaN never equals.
bool same(double a, double b)
{
    return a == b;
}

// For an ellipse n is the radius, for a rectangle half the side: n = 6 gives a shape 12 units
// across.
CRect around(const CPoint& p, double n)
{
    return CRect(p.x - n, p.y - n, p.x + n, p.y + n);
}

const CColor grey(127, 127, 127, 255), black(0, 0, 0, 255), white(255, 255, 255, 255);

} // namespace

CBiCone::CBiCone(const CRect& size, IControlListener* listener) : CControl(size, listener, 0, nullptr) {}

void CBiCone::setSourceColor(int32 index, double red, double green, double blue)
{
    if (!valid(index))
        return;
    if (same(sourceRed[index], red) && same(sourceGreen[index], green) && same(sourceBlue[index], blue))
        return;
    sourceRed[index] = red, sourceGreen[index] = green, sourceBlue[index] = blue;
    setDirty(true);
}

void CBiCone::setTargetColor(int32 index, double red, double green, double blue)
{
    if (!valid(index))
        return;
    if (same(targetRed[index], red) && same(targetGreen[index], green) && same(targetBlue[index], blue))
        return;
    targetRed[index] = red, targetGreen[index] = green, targetBlue[index] = blue;
    setDirty(true);
}

void CBiCone::select(int32 index)
{
    beginEdit();
    // Stored before valueChanged, because the listener reads selectedPoint from inside that call.
    selectedPoint = valid(index) ? index : -1;
    valueChanged();
    endEdit();
    setDirty(true);
}

void CBiCone::setSelectedPoint(int32 index)
{
    // A listener that pushes the same index straight back ends here, since select() has already
    // stored it, and so no second round of notifications starts.
    if (index != selectedPoint)
        select(index);
}

void CBiCone::setPointVisible(int32 index, bool visible)
{
    if (valid(index) && pointVisible[index] != visible) {
        pointVisible[index] = visible;
        setDirty(true);
    }
}

void CBiCone::setPointEnabled(int32 index, bool enabled)
{
    if (valid(index) && pointEnabled[index] != enabled) {
        pointEnabled[index] = enabled;
        setDirty(true);
    }
}

void CBiCone::setPointMasked(int32 index, bool masked)
{
    if (valid(index) && pointMasked[index] != masked) {
        pointMasked[index] = masked;
        setDirty(true);
    }
}

void CBiCone::setSelectedRadius(double radius)
{
    if (!same(radius, selectedRadius)) {
        selectedRadius = radius;
        setDirty(true);
    }
}

// Hue is an angle in radians and chroma a percentage of the way out from the axis. The foot lies
// on an ellipse of half-axes 215 and 41 around (220, 172), with hue 0 towards the top of the view.
// Luminance then moves the point vertically from its foot: 100 puts it 165 units above, 50 leaves
// it on the foot and 0 puts it 165 below.
CBiCone::projection CBiCone::project(double red, double green, double blue) const
{
    double h, c, l;
    HCLHelper::rgb_to_hcl(red, green, blue, h, c, l);
    const CRect& r = getViewSize();
    const double x = r.left + 220 + std::sin(h) * 215 * c * 0.01;
    const double foot = 172 - std::cos(h) * 41 * c * 0.01;
    const double y = r.top + foot - ((l * 1000) / 50 - 1000) * 165 / 1000;
    return {CPoint(x, y), CPoint(x, r.top + foot), l};
}

CRect CBiCone::chroma_limit(double l) const
{
    const CRect& r = getViewSize();
    const CPoint centre(r.left + 220, r.top + 172);
    double lq = std::trunc(l * 1000);
    // Written as a negated test so that a NaN luminance also becomes 0 and gives an empty ellipse.
    if (!(lq > 0))
        lq = 0;
    if (lq > 100000)
        lq = 100000;
    // The ellipse is widest at half luminance and shrinks evenly to a point at both ends. For l =
    // 50 the half-axes are 215 and 41; for l = 75, lq is 75000 and they are 107.5 and 20.5; for l
    // = 0 or 100 both are 0.
    const double a = (100000 - 2 * std::fabs(lq - 50000)) * 0.001 * 215 / 100;
    const double b = a * 41 / 215;
    return CRect(centre.x - a, centre.y - b, centre.x + a, centre.y + b);
}

// Source parts are drawn mostly in grey and target parts in black and white, each as a drop line
// to the foot and a spoke from there to the centre. The caller has to pass a valid index, as none
// is checked here.
void CBiCone::draw_construction(CDrawContext* context, int i)
{
    const projection s = project(sourceRed[i], sourceGreen[i], sourceBlue[i]);
    const projection d = project(targetRed[i], targetGreen[i], targetBlue[i]);
    const CRect& r = getViewSize();
    const CPoint m(r.left + 220, r.top + 172);
    auto cross = [&](const CPoint& f) {
        context->drawLine(CPoint(f.x - 8, f.y - 5), CPoint(f.x + 8, f.y + 5));
        context->drawLine(CPoint(f.x + 8, f.y - 5), CPoint(f.x - 8, f.y + 5));
    };
    // The same squared reach as in build_cone_lut, with selectedRadius in the place of (r - 1) /
    // 255, divided by 335 to get view units. A Radius of 73 gives 72 / 255, so (144 + 2)² / 335, a
    // circle of radius about 63.6.
    const double influence = (selectedRadius * 510 + 2) * (selectedRadius * 510 + 2) / 335;
    context->setFrameColor(grey);
    context->drawEllipse(around(s.at, influence), kDrawStroked);
    context->drawEllipse(chroma_limit(s.luminance), kDrawStroked);
    context->setFrameColor(black);
    context->drawEllipse(chroma_limit(d.luminance), kDrawStroked);
    context->setFrameColor(grey);
    context->drawLine(s.at, s.foot);
    context->drawLine(s.foot, m);
    cross(s.foot);
    context->setLineWidth(1.5);
    context->setFrameColor(CColor(192, 192, 192, 255));
    context->drawLine(s.at, d.at);
    // Back to 1, or the target's lines and the squares below would keep the heavier stroke.
    context->setLineWidth(1);
    context->setFrameColor(white);
    context->drawLine(d.at, d.foot);
    context->drawLine(d.foot, m);
    cross(d.foot);
    context->setFrameColor(pointEnabled[i] ? white : black);
    context->drawRect(around(s.at, 6), kDrawStroked);
    context->setFrameColor(grey);
    context->drawRect(around(s.at, 5), kDrawStroked);
}

void CBiCone::draw(CDrawContext* context)
{
    if (CBitmap* background = getDrawBackground())
        background->draw(context, getViewSize(), CPoint(0, 0), 1.f);
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    context->setLineWidth(1);
    // Drawn before the markers, so that they lie on top of the construction lines.
    if (valid(selectedPoint) && pointVisible[selectedPoint])
        draw_construction(context, selectedPoint);

    auto marker = [&](int i) {
        if (!pointVisible[i])
            return;
        // The marker sits at the target colour but is filled with the source colour, so it shows
        // both ends of the shift at once.
        const CPoint p = project(targetRed[i], targetGreen[i], targetBlue[i]).at;
        pointPositions[i] = p;
        // The channels as bytes; out-of-range values are held at the ends rather than wrapped.
        auto byte = [](double v) { return uint8(v > 0 ? (v < 255 ? v : 255) : 0); };
        context->setFillColor(CColor(byte(sourceRed[i]), byte(sourceGreen[i]), byte(sourceBlue[i]), 255));
        // Set again for each marker, because a disabled point drawn before this one leaves the
        // width at 2.
        context->setLineWidth(1);
        context->setFrameColor(black);
        context->drawEllipse(around(p, 6), kDrawFilledAndStroked);
        if (i == selectedPoint && !pointMasked[i]) {
            context->setFrameColor(white);
            context->drawEllipse(around(p, 5), kDrawStroked);
        }
        // The magenta ring has the same radius as the white selection ring, which is why a masked
        // point gets no white one even when selected.
        if (pointMasked[i]) {
            context->setFrameColor(CColor(255, 0, 255, 255));
            context->drawEllipse(around(p, 5), kDrawStroked);
        }
        if (!pointEnabled[i]) {
            context->setFrameColor(CColor(255, 0, 0, 255));
            context->setLineWidth(2);
            context->drawLine(CPoint(p.x - 6, p.y - 6), CPoint(p.x + 6, p.y + 6));
            context->drawLine(CPoint(p.x - 6, p.y + 6), CPoint(p.x + 6, p.y - 6));
        }
    };
    for (int i = 0; i < points; ++i)
        if (i != selectedPoint)
            marker(i);
    // The selected marker comes last, so it stays on top where markers overlap.
    if (valid(selectedPoint))
        marker(selectedPoint);
    setDirty(false);
}

CMouseEventResult CBiCone::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return CControl::onMouseDown(where, buttons);
    for (int i = 0; i < points; ++i) {
        if (!pointVisible[i])
            continue;
        const CPoint& p = pointPositions[i];
        // The hit area is the 12 by 12 square around the marker, closed at the left and top and
        // open at the right and bottom: with p.x = 100, 94 hits and 106 does not.
        if (p.x - 6 <= where.x && where.x < p.x + 6 && p.y - 6 <= where.y && where.y < p.y + 6) {
            // Pressing the point that is already selected consumes the press without notifying the
            // listener again.
            if (i != selectedPoint)
                select(i);
            return kMouseEventHandled;
        }
    }
    if (selectedPoint != -1)
        select(-1);
    return kMouseEventHandled;
}

} // namespace ov1
