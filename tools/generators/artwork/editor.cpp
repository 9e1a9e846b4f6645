// The plug-in editor's pictures, at the pixel sizes and frame layouts its controls cut them by:
//  - button backgrounds: two frames stacked, released above pressed, each half the height;
//  - button icons: 2 × 2 frames, normal and hovered columns, off and on rows (a width or height that does not
//    halve, as the LUT export icon's 127, leaves its half pixel empty between the columns);
//  - the fall-off switch: three frames of 19 rows stacked, frame i marking position i of three;
//  - the check box: six 16 × 16 frames stacked: off, off pressed, on, on pressed, mixed, mixed pressed;
//  - the section and toolbar panels: 9 × 9 nine-part pictures with 3-pixel edges, opaque;
//  - the toolbar's pictures at scale factor 2 (twice the points they cover);
//  - the editor window's icon, "ov_icon.ico", a PNG picture as the window class loads it.
// The cone control's "cone.png" is not drawn here: tools/generators/cone_picture renders it from the cone projection.
#include "artwork.h"

#include <QConicalGradient>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>
#include <numbers>
#include <optional>

namespace artwork {
namespace {

const QColor label_text(198, 213, 210);
const QColor field_back(38, 38, 38);
const QColor field_frame(99, 99, 99);
const QColor edge_dark(20, 20, 20);
const QColor accent(112, 190, 226);

// The icon's colour in a frame: brighter while hovered, blue while on.
QColor ink(bool hovered, bool on)
{
    if (on)
        return hovered ? QColor(168, 218, 242) : accent;
    return hovered ? QColor(232, 238, 236) : QColor(160, 168, 165);
}

QPen stroke(QColor colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// One frame of an icon, drawn into `r` (a frame of the sheet) in `colour`.
using icon_painter = std::function<void(QPainter& p, QRectF r, QColor colour, bool on)>;

// An icon sheet of 2 × 2 frames of width / 2 × height / 2 pixels. `fixed` draws every frame in `fixed`'s colour
// (the disabled icon looks the same whatever the pointer does).
QImage icon_sheet(int width, int height, const icon_painter& paint, std::optional<QColor> fixed = std::nullopt)
{
    return drawn(width, height, [&](QPainter& p) {
        const double fw = width / 2.0, fh = height / 2.0;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                const QRectF r(column * fw, row * fh, fw, fh);
                p.save();
                p.setClipRect(r);
                p.translate(r.topLeft());
                paint(p, QRectF(0, 0, fw, fh), fixed.value_or(ink(column == 1, row == 1)), row == 1);
                p.restore();
            }
    });
}

picture icon(const QString& name, int width, int height, const icon_painter& paint)
{
    return {name, [=] { return icon_sheet(width, height, paint); }};
}

// Two frames of width × 22, released above pressed: a lit bevel over a gradient, a dark one-pixel edge.
QImage button_background(int width)
{
    QImage image = canvas(width, 44);
    QPainter p(&image);
    for (int pressed = 0; pressed < 2; ++pressed) {
        const QRect r(0, 22 * pressed, width, 22);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, pressed ? QColor(32, 33, 33) : QColor(78, 81, 80));
        fill.setColorAt(1, pressed ? QColor(46, 48, 48) : QColor(57, 59, 59));
        p.fillRect(r, fill);
        p.setPen(pressed ? QColor(28, 29, 29) : QColor(100, 104, 103));
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p.setPen(edge_dark);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    return image;
}

// A 9 × 9 nine-part picture: `fill` inside a one-pixel `edge`, a `bevel` line inside its top and left sides;
// the corner pixels take `corner`, so that the panel's corners look cut.
QImage nine_part(QColor fill, QColor edge, QColor bevel, QColor corner)
{
    QImage image = canvas(9, 9);
    image.fill(fill);
    QPainter p(&image);
    p.setPen(bevel);
    p.drawLine(1, 1, 7, 1);
    p.drawLine(1, 1, 1, 7);
    p.setPen(edge);
    p.drawRect(0, 0, 8, 8);
    p.end();
    for (const QPoint c : {QPoint(0, 0), QPoint(8, 0), QPoint(0, 8), QPoint(8, 8)})
        image.setPixelColor(c, corner);
    return image;
}

// A pipette from its tip at the lower left to its bulb at the upper right; `plus` adds a plus for a new point.
void pipette(QPainter& p, QRectF r, QColor c, bool plus)
{
    const double w = r.width(), h = r.height();
    p.setPen(stroke(c, 1.6));
    p.drawLine(QPointF(w * 0.22, h - 1.5), QPointF(w * 0.62, h * 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.save();
    p.translate(w * 0.74, h * 0.3);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-1.8, -3.2, 3.6, 6.4), 1.4, 1.4);
    p.restore();
    if (plus) {
        p.setPen(stroke(c, 1.4));
        p.drawLine(QPointF(1.5, 3.5), QPointF(6, 3.5));
        p.drawLine(QPointF(3.75, 1.25), QPointF(3.75, 5.75));
    }
}

// n colour wheels side by side, each a hue ring around one of the grey points the preset adds.
void colour_wheels(QPainter& p, QRectF r, QColor c, const std::vector<int>& greys)
{
    const int n = int(greys.size());
    const double d = std::min(r.height() - 1.5, r.width() / n - 1.5);
    for (int i = 0; i < n; ++i) {
        const QPointF centre(r.width() * (i + 0.5) / n, r.height() / 2);
        QConicalGradient hue(centre, 90);
        for (int k = 0; k <= 6; ++k)
            hue.setColorAt(k / 6.0, QColor::fromHsvF(std::fmod(k / 6.0, 1.0), 0.7, 0.9));
        p.setPen(Qt::NoPen);
        p.setBrush(hue);
        p.drawEllipse(centre, d / 2, d / 2);
        p.setBrush(QColor(greys[i], greys[i], greys[i]));
        p.setPen(QPen(c, 0.8));
        p.drawEllipse(centre, d / 4, d / 4);
    }
}

// A triangle with a bar behind it, pointing left (back) or right (forward).
void step(QPainter& p, QRectF r, QColor c, bool forward)
{
    const double w = r.width(), h = r.height();
    if (forward) {
        p.translate(w, 0);
        p.scale(-1, 1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(1, h / 2), QPointF(w * 0.62, 0.5), QPointF(w * 0.62, h - 0.5)}));
    p.drawRect(QRectF(w * 0.7, 0.5, w * 0.2, h - 1));
}

// A ring with its left half filled: the colours a point touches.
void mask(QPainter& p, QRectF r, QColor c, bool)
{
    const QRectF ring = r.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(c, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPie(ring, 90 * 16, 180 * 16);
}

// A point with its radius reaching the ring around it.
void radius(QPainter& p, QPointF centre, double reach, QColor c)
{
    p.setPen(QPen(c, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, reach, reach);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, 1.3, 1.3);
    p.setPen(stroke(c, 1));
    p.drawLine(centre, centre + QPointF(reach * 0.7, -reach * 0.7));
}

// An eye: open while on (the point is enabled), crossed out while off.
void eye(QPainter& p, QRectF r, QColor c, bool on)
{
    const double w = r.width(), h = r.height();
    QPainterPath lid;
    lid.moveTo(1, h / 2);
    lid.quadTo(w / 2, -h * 0.25, w - 1, h / 2);
    lid.quadTo(w / 2, h * 1.25, 1, h / 2);
    p.setPen(QPen(c, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(w / 2, h / 2), h * 0.2, h * 0.2);
    if (!on) {
        p.setPen(stroke(c, 1.2));
        p.drawLine(QPointF(2, h - 1.5), QPointF(w - 2, 1.5));
    }
}

// A waste bin: lid, handle and a body with grooves.
void bin(QPainter& p, QRectF r, QColor c, bool)
{
    const double w = r.width(), h = r.height(), line = std::max(1.0, w / 12);
    p.setPen(stroke(c, line));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(w * 0.12, h * 0.22), QPointF(w * 0.88, h * 0.22));
    p.drawLine(QPointF(w * 0.4, h * 0.12), QPointF(w * 0.6, h * 0.12));
    p.drawPolygon(QPolygonF({QPointF(w * 0.22, h * 0.3), QPointF(w * 0.78, h * 0.3), QPointF(w * 0.72, h * 0.88),
                             QPointF(w * 0.28, h * 0.88)}));
    for (double x : {0.42, 0.58})
        p.drawLine(QPointF(w * x, h * 0.42), QPointF(w * x, h * 0.76));
}

// An arrow turning back on itself round a circle: reset, and taking every point away.
void turn_back(QPainter& p, QRectF r, QColor c, bool)
{
    const double w = r.width(), h = r.height(), s = std::min(w, h), line = std::max(1.1, s / 10);
    const QRectF circle(w / 2 - s * 0.34, h / 2 - s * 0.34, s * 0.68, s * 0.68);
    p.setPen(stroke(c, line));
    p.setBrush(Qt::NoBrush);
    p.drawArc(circle, 120 * 16, 270 * 16);
    // The head at the arc's start (120°), pointing along it, counter-clockwise.
    const double a = 120 * std::numbers::pi / 180;
    const QPointF tip(circle.center().x() + std::cos(a) * circle.width() / 2,
                      circle.center().y() - std::sin(a) * circle.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double k = s * 0.2;
    p.drawPolygon(QPolygonF({tip + QPointF(-k, -k * 0.2), tip + QPointF(k * 0.6, -k * 0.9), tip + QPointF(k * 0.5, k * 0.6)}));
}

// A question mark built from an arc, a stem and a dot.
void question(QPainter& p, QRectF r, QColor c, bool)
{
    const double w = r.width(), h = r.height(), line = w * 0.18;
    p.setPen(stroke(c, line));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(w * 0.2, h * 0.3);
    hook.cubicTo(w * 0.2, h * 0.08, w * 0.82, h * 0.08, w * 0.8, h * 0.32);
    hook.cubicTo(w * 0.78, h * 0.48, w * 0.5, h * 0.46, w * 0.5, h * 0.64);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(w * 0.5, h * 0.82), line * 0.7, line * 0.7);
}

// A floppy disk: body with a cut corner, shutter and label.
void disk(QPainter& p, QRectF r, QColor c, bool)
{
    const double w = r.width(), h = r.height(), line = w / 14;
    p.setPen(QPen(c, line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(w * 0.15, h * 0.15), QPointF(w * 0.72, h * 0.15), QPointF(w * 0.85, h * 0.28),
                             QPointF(w * 0.85, h * 0.85), QPointF(w * 0.15, h * 0.85)}));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(w * 0.3, h * 0.15, w * 0.36, h * 0.22));
    p.drawRect(QRectF(w * 0.28, h * 0.55, w * 0.44, h * 0.3));
}

// "LUT" with an arrow leaving to the right: export a LUT file.
void lut_export(QPainter& p, QRectF r, QColor c, bool)
{
    const double w = r.width(), h = r.height();
    QFont font("FreeSans");
    font.setPixelSize(int(h * 0.6));
    font.setBold(true);
    p.setFont(font);
    p.setPen(c);
    p.drawText(QRectF(2, 0, w * 0.62, h), Qt::AlignVCenter | Qt::AlignRight, "LUT");
    p.setPen(stroke(c, 2));
    p.drawLine(QPointF(w * 0.7, h / 2), QPointF(w - 7, h / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(w - 3, h / 2), QPointF(w - 8, h / 2 - 4), QPointF(w - 8, h / 2 + 4)}));
}

// A cross in a box: close the editor.
void cross_box(QPainter& p, QRectF r, QColor c, bool)
{
    const double w = r.width(), h = r.height(), s = std::min(w, h) * 0.72, line = s / 9;
    const QRectF box(w / 2 - s / 2, h / 2 - s / 2, s, s);
    p.setPen(QPen(c, line));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, s * 0.12, s * 0.12);
    p.setPen(stroke(c, line * 1.3));
    const QRectF in = box.adjusted(s * 0.28, s * 0.28, -s * 0.28, -s * 0.28);
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
}

// The power sign: an open ring with a bar through its gap.
void power(QPainter& p, QRectF r, QColor c, bool)
{
    const double w = r.width(), h = r.height(), s = std::min(w, h) * 0.7, line = s / 8;
    const QRectF ring(w / 2 - s / 2, h / 2 - s / 2 + s * 0.05, s, s);
    p.setPen(stroke(c, line));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 120 * 16, -240 * 16);
    p.drawLine(QPointF(w / 2, h / 2 - s * 0.55), QPointF(w / 2, h / 2));
}

// The slider handle: a rounded, lit grip with a line across its middle.
QImage slider_handle()
{
    return drawn(26, 16, [](QPainter& p) {
        QLinearGradient shade(0, 0, 0, 16);
        shade.setColorAt(0, QColor(215, 222, 220));
        shade.setColorAt(1, QColor(138, 146, 144));
        p.setPen(QPen(edge_dark, 1));
        p.setBrush(shade);
        p.drawRoundedRect(QRectF(0.5, 0.5, 25, 15), 3, 3);
        p.setPen(QPen(QColor(50, 52, 52), 1));
        p.drawLine(QPointF(13, 3.5), QPointF(13, 12.5));
    });
}

// The fall-off switch: three frames of 63 × 19, frame i with position i of three lit; each position shows its
// fall-off, from soft (1) to steep (3).
QImage falloff()
{
    QImage image = canvas(63, 57);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int frame = 0; frame < 3; ++frame)
        for (int position = 0; position < 3; ++position) {
            const QRectF cell(position * 21, frame * 19, 21, 19);
            const bool lit = position == frame;
            p.setPen(QPen(lit ? accent : field_frame, 1));
            p.setBrush(lit ? QColor(52, 78, 92) : field_back);
            p.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
            // 1 − |x|^k over −1..1: the higher k, the steeper the edge.
            const double k = 1.0 + 1.5 * position * position;
            QPainterPath curve;
            for (int i = 0; i <= 24; ++i) {
                const double x = -1 + i / 12.0;
                const QPointF at(cell.left() + 3.5 + (x + 1) * 7, cell.bottom() - 4 - (1 - std::pow(std::abs(x), k)) * 11);
                if (i == 0)
                    curve.moveTo(at);
                else
                    curve.lineTo(at);
            }
            p.setPen(stroke(lit ? QColor(232, 238, 236) : label_text, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(curve);
        }
    return image;
}

// The check box: six 16 × 16 frames stacked: off, off pressed, on, on pressed, mixed, mixed pressed.
QImage checkbox()
{
    QImage image = canvas(16, 96);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int frame = 0; frame < 6; ++frame) {
        const bool pressed = frame % 2 == 1;
        const int state = frame / 2; // 0 off, 1 on, 2 mixed
        const QRectF box(1.5, frame * 16 + 1.5, 13, 13);
        p.setPen(QPen(pressed ? QColor(150, 156, 154) : field_frame, 1));
        p.setBrush(pressed ? QColor(24, 24, 24) : field_back);
        p.drawRoundedRect(box, 2, 2);
        p.setPen(stroke(label_text, 2));
        if (state == 1)
            p.drawPolyline(QPolygonF({box.topLeft() + QPointF(3, 6.5), box.topLeft() + QPointF(5.5, 9.5),
                                      box.topLeft() + QPointF(10, 3.5)}));
        else if (state == 2)
            p.drawLine(box.topLeft() + QPointF(3.5, 6.5), box.topLeft() + QPointF(9.5, 6.5));
    }
    return image;
}

// The preset menu at scale factor 2 (185 × 22 points): a field with a strip for the arrow at its right end
// (the last 17 points, where the menu takes presses); `clicked` lights it while the list is open.
QImage preset_menu(bool clicked)
{
    return drawn(370, 44, [=](QPainter& p) {
        p.setPen(QPen(clicked ? accent : field_frame, 2));
        p.setBrush(field_back);
        p.drawRoundedRect(QRectF(1, 1, 368, 42), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(clicked ? QColor(52, 78, 92) : QColor(58, 60, 60));
        p.drawRoundedRect(QRectF(336, 2, 32, 40), 3, 3);
        p.setPen(QPen(clicked ? accent : field_frame, 2));
        p.drawLine(QPointF(335, 2), QPointF(335, 42));
        p.setPen(Qt::NoPen);
        p.setBrush(label_text);
        p.drawPolygon(QPolygonF({QPointF(344, 17), QPointF(360, 17), QPointF(352, 27)}));
    });
}

// The toolbar's logo at scale factor 2 (218 × 24 points): the mark and the name.
QImage logo_small()
{
    return drawn(436, 48, [](QPainter& p) {
        bicone(p, QPointF(24, 24), 18);
        QFont font("FreeSans");
        font.setPixelSize(34);
        font.setBold(true);
        p.setFont(font);
        p.setPen(label_text);
        p.drawText(QRectF(52, 0, 384, 48), Qt::AlignVCenter | Qt::AlignLeft, "Vexora");
    });
}

} // namespace

std::vector<picture> editor_pictures()
{
    const auto with_plus = [](bool plus) { return [=](QPainter& p, QRectF r, QColor c, bool) { pipette(p, r, c, plus); }; };
    const auto wheels = [](std::vector<int> greys) {
        return [=](QPainter& p, QRectF r, QColor c, bool) { colour_wheels(p, r, c, greys); };
    };
    const auto stepping = [](bool forward) { return [=](QPainter& p, QRectF r, QColor c, bool) { step(p, r, c, forward); }; };
    return {
        // Section and toolbar backgrounds.
        {"panel.png", [] { return nine_part(QColor(56, 58, 58), QColor(30, 31, 31), QColor(70, 73, 72), QColor(47, 47, 47)); }},
        {"panel_top.png", [] { return nine_part(QColor(36, 37, 37), QColor(24, 24, 24), QColor(46, 48, 48), QColor(47, 47, 47)); }},
        {"panel_first.png", [] { return nine_part(QColor(50, 52, 52), QColor(24, 24, 24), QColor(66, 69, 68), QColor(47, 47, 47)); }},
        // Button backgrounds.
        {"button.png", [] { return button_background(23); }},
        {"button_medium.png", [] { return button_background(33); }},
        {"button_wide.png", [] { return button_background(46); }},
        {"button_lut.png", [] { return button_background(46); }},
        // The cone section's icons (scale factor 1).
        icon("pipette_plus.png", 30, 26, with_plus(true)),
        icon("pipette.png", 30, 26, with_plus(false)),
        icon("farbkreise2.png", 46, 26, wheels({59, 187})),
        icon("farbkreise3.png", 72, 26, wheels({71, 129, 200})),
        icon("step_back.png", 22, 14, stepping(false)),
        icon("step_forward.png", 22, 14, stepping(true)),
        icon("maske.png", 24, 24, mask),
        icon("auto_radius.png", 22, 22,
             [](QPainter& p, QRectF r, QColor c, bool) { radius(p, r.center(), r.width() / 2 - 1.5, c); }),
        icon("auge.png", 32, 24, eye),
        icon("auto_radius_all.png", 30, 32,
             [](QPainter& p, QRectF r, QColor c, bool) {
                 const double reach = r.width() * 0.25;
                 radius(p, QPointF(r.width() * 0.32, r.height() * 0.34), reach, c);
                 radius(p, QPointF(r.width() * 0.68, r.height() * 0.68), reach, c);
             }),
        icon("loeschen.png", 26, 28, bin),
        icon("undo.png", 30, 24, turn_back),
        {"slider_handle.png", slider_handle},
        {"falloff.png", falloff},
        {"checkbox.png", checkbox},
        // The toolbar (scale factor 2).
        {"logo_small.png", logo_small},
        icon("help.png", 20, 42, question),
        {"preset_menu.png", [] { return preset_menu(false); }},
        {"preset_menu_clicked.png", [] { return preset_menu(true); }},
        icon("save.png", 56, 56, disk),
        icon("delete.png", 52, 56, bin),
        {"delete_disabled.png", [] { return icon_sheet(52, 56, bin, QColor(88, 92, 91)); }},
        icon("lut_export.png", 127, 40, lut_export),
        icon("close.png", 60, 48, cross_box),
        icon("reset.png", 60, 48, turn_back),
        icon("bypass.png", 64, 48, power),
        // The editor window's icon.
        {"ov_icon.ico", [] { return drawn(48, 48, [](QPainter& p) { bicone(p, QPointF(24, 24), 18.5); }); }},
    };
}

} // namespace artwork
