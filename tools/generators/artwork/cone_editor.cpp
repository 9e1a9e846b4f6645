// The cone editor's pictures: its tool icons, the colour wheels of the 2-way and 3-way presets and the three
// falloff curves. Icons set with set_icon are recoloured from their alpha alone; the ones kept in their own
// colours (the presets and the unchecked toggles) are drawn in the icon grey, which the button lightens for
// its highlight.
#include "artwork.h"

#include <QConicalGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace artwork {
namespace {

const QColor icon_grey(129, 136, 133);
const QColor dim_grey(96, 101, 99);

QPen stroke(QColor colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A pipette lying from the lower left (its tip) to the upper right (its bulb), with a plus for a new point.
QImage pipette(bool plus)
{
    return drawn(16, 16, [=](QPainter& p) {
        p.setPen(stroke(Qt::white, 2));
        p.drawLine(QPointF(2.5, 13.5), QPointF(9, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.save();
        p.translate(11.5, 4.5);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-2, -3.5, 4, 7), 1.5, 1.5);
        p.drawRect(QRectF(-3.5, 2.5, 7, 1.6));
        p.restore();
        if (plus) {
            p.setPen(stroke(Qt::white, 1.6));
            p.drawLine(QPointF(1.5, 4), QPointF(6.5, 4));
            p.drawLine(QPointF(4, 1.5), QPointF(4, 6.5));
        }
    });
}

// A half-turn arrow: undo turns to the left, redo to the right.
QImage turn_arrow(bool redo)
{
    return drawn(16, 14, [=](QPainter& p) {
        if (redo) {
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        p.setPen(stroke(Qt::white, 2));
        QPainterPath arc;
        arc.moveTo(4, 5);
        arc.lineTo(9, 5);
        arc.cubicTo(16, 5, 16, 12.5, 9, 12.5);
        arc.lineTo(6, 12.5);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(0.5, 5), QPointF(5.5, 0.5), QPointF(5.5, 9.5)}));
    });
}

// Colour wheels side by side, one per range of a 2-way or 3-way correction.
QImage colour_wheels(int count)
{
    const int d = 12, gap = 1;
    return drawn(count * (d + gap) + 1, 16, [=](QPainter& p) {
        for (int i = 0; i < count; ++i) {
            const QPointF c(1 + d / 2.0 + i * (d + gap), 8);
            QConicalGradient hue(c, 90);
            for (int k = 0; k <= 6; ++k)
                hue.setColorAt(k / 6.0, QColor::fromHsvF(std::fmod(1.0 - k / 6.0, 1.0), 0.75, 0.9));
            p.setPen(QPen(QColor(30, 30, 30), 1));
            p.setBrush(hue);
            p.drawEllipse(c, d / 2.0, d / 2.0);
            // Darker wheels for the lower ranges, lighter for the upper ones.
            const double shade = count == 1 ? 0.5 : double(i) / (count - 1);
            QRadialGradient centre(c, d / 2.0);
            const int grey = int(40 + 200 * shade);
            centre.setColorAt(0, QColor(grey, grey, grey, 230));
            centre.setColorAt(1, QColor(grey, grey, grey, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(centre);
            p.drawEllipse(c, d / 2.0, d / 2.0);
        }
    });
}

// A point with the circle of its radius reaching to a neighbour; `all` shows three points with theirs.
QImage auto_radius(bool all, QColor colour)
{
    return drawn(16, 16, [=](QPainter& p) {
        const auto one = [&](QPointF c, double r) {
            p.setPen(QPen(colour, 1.2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(c, 1.8, 1.8);
        };
        if (all) {
            one(QPointF(5, 5), 4);
            one(QPointF(11.5, 6), 3.5);
            one(QPointF(7, 11.5), 3.5);
        } else {
            one(QPointF(7, 8), 6);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QPointF(14, 3), 1.8, 1.8);
        }
    });
}

// A frame with a round opening: the colours a point affects.
QImage mask(bool active, QColor colour)
{
    return drawn(16, 16, [=](QPainter& p) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(1, 2, 14, 12), 2, 2);
        shape.addEllipse(QPointF(8, 8), 4, 4);
        if (active) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPath(shape);
        } else {
            p.setPen(QPen(colour, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(shape);
        }
    });
}

QImage trash()
{
    return drawn(14, 16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1, 2.5, 12, 1.6));
        p.drawRect(QRectF(5, 1, 4, 1.6));
        QPainterPath can;
        can.moveTo(2.5, 5);
        can.lineTo(11.5, 5);
        can.lineTo(10.5, 15);
        can.lineTo(3.5, 15);
        can.closeSubpath();
        for (double x : {5.3, 7.0, 8.7})
            can.addRect(QRectF(x - 0.45, 7, 0.9, 6));
        can.setFillRule(Qt::OddEvenFill);
        p.drawPath(can);
    });
}

// A circle turning back on itself: start again without points.
QImage reset_arrow()
{
    return drawn(16, 16, [](QPainter& p) {
        p.setPen(stroke(Qt::white, 2));
        p.drawArc(QRectF(2, 2, 12, 12), 90 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(8.5, -0.5), QPointF(8.5, 5.5), QPointF(12.5, 2)}));
    });
}

// The weight of a point over the distance from its source (left, weight 1) to its radius (right, weight 0),
// as the area under the curve.
QImage falloff(double (*weight)(double))
{
    const int w = 13, h = 11;
    return drawn(w, h, [=](QPainter& p) {
        QPainterPath area;
        area.moveTo(0, h);
        for (int i = 0; i <= 4 * w; ++i) {
            const double a = double(i) / (4 * w);
            area.lineTo(a * w, h - weight(a) * (h - 1));
        }
        area.lineTo(w, h);
        area.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(area);
    });
}

double linear_weight(double a) { return 1 - a; }
double constant_weight(double a) { return a < 0.5 ? 1 : 0; }
double smooth_weight(double a) { return 1 - std::pow(std::sin(a * std::numbers::pi / 2), 4); }

} // namespace

std::vector<picture> cone_editor_pictures()
{
    return {
        {"images/icon_pipette_plus.png", [] { return pipette(true); }},
        {"images/icon_pipette.png", [] { return pipette(false); }},
        {"images/farbkreise_2-way.png", [] { return colour_wheels(2); }},
        {"images/farbkreise_3-way.png", [] { return colour_wheels(3); }},
        {"images/icon_undo.png", [] { return turn_arrow(false); }},
        {"images/icon_redo.png", [] { return turn_arrow(true); }},
        {"images/auto_radius_disabled.png", [] { return auto_radius(false, dim_grey); }},
        {"images/auto_radius.png", [] { return auto_radius(false, Qt::white); }},
        {"images/auto_radius_all_disabled.png", [] { return auto_radius(true, dim_grey); }},
        {"images/auto_radius_all.png", [] { return auto_radius(true, Qt::white); }},
        {"images/icon_mask_inactive.png", [] { return mask(false, icon_grey); }},
        {"images/icon_mask_active.png", [] { return mask(true, Qt::white); }},
        // The eye pictures are the image area's (image_view_pictures).
        {"gui/icons_round_buttons/trash.png", trash},
        {"images/icon_reset.png", reset_arrow},
        {"images/falloff_linear.png", [] { return falloff(linear_weight); }},
        {"images/falloff_smooth.png", [] { return falloff(smooth_weight); }},
        {"images/falloff_constant.png", [] { return falloff(constant_weight); }},
    };
}

} // namespace artwork
