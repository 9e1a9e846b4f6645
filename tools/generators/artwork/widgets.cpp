// The toolkit widgets' pictures: button and panel frames, fader and dial film strips at the pitch and offsets
// the widgets read them with, check box, radio, combo box and fold indicators, the About box's logo and header.
#include "artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace artwork {
namespace {

const QColor text_colour(198, 213, 210);
const QColor line_colour(99, 99, 99);

// One fader frame: a rounded groove across the rectangle's long side, lit up to the knob, and the knob at t.
// `window` (relative to the frame) is left see-through under the knob, for a bar its owner paints behind.
void fader_frame(QPainter& p, QRect r, double t, bool vertical, int groove, int knob_long, bool centre_mark,
                 bool disabled, QRect window)
{
    const double len = vertical ? r.height() : r.width();
    const double across = vertical ? r.width() : r.height();
    const double travel = len - knob_long;
    // Vertical faders have their minimum at the bottom.
    const double knob_at = vertical ? travel * (1 - t) : travel * t;
    const double lit_from = vertical ? knob_at + knob_long / 2.0 : 0, lit_to = vertical ? len : knob_at + knob_long / 2.0;
    const double g0 = (across - groove) / 2;
    auto box = [&](double a, double b, double c, double d) {
        return vertical ? QRectF(r.x() + b, r.y() + a, d, c) : QRectF(r.x() + a, r.y() + b, c, d);
    };
    const QColor dark = disabled ? QColor(40, 40, 40) : QColor(24, 24, 24);
    const QColor lit = disabled ? QColor(80, 80, 80) : QColor(120, 132, 128);
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(dark);
    p.drawRoundedRect(box(0.5, g0 + 0.5, len - 1, groove - 1), groove / 2.0, groove / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(lit);
    p.drawRoundedRect(box(lit_from + 1.5, g0 + 1.5, std::max(0.0, lit_to - lit_from - 3), groove - 3), groove / 2.0 - 1,
                      groove / 2.0 - 1);
    if (centre_mark) {
        p.setPen(QPen(QColor(160, 160, 160), 1));
        const double c = len / 2;
        if (vertical)
            p.drawLine(QPointF(r.x() + 1, r.y() + c), QPointF(r.x() + across - 1, r.y() + c));
        else
            p.drawLine(QPointF(r.x() + c, r.y() + 1), QPointF(r.x() + c, r.y() + across - 1));
    }
    if (!window.isEmpty()) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(window.translated(r.topLeft()), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    QLinearGradient shade(box(knob_at, 0, knob_long, across).topLeft(), box(knob_at, 0, knob_long, across).bottomLeft());
    shade.setColorAt(0, disabled ? QColor(110, 110, 110) : QColor(215, 222, 220));
    shade.setColorAt(1, disabled ? QColor(80, 80, 80) : QColor(140, 148, 146));
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(shade);
    p.drawRoundedRect(box(knob_at + 0.5, 0.5, knob_long - 1, across - 1), 2.5, 2.5);
    p.setPen(QPen(disabled ? QColor(60, 60, 60) : QColor(40, 40, 40), 1));
    const double mid = knob_at + knob_long / 2.0;
    if (vertical)
        p.drawLine(QPointF(r.x() + 3, r.y() + mid), QPointF(r.x() + across - 3, r.y() + mid));
    else
        p.drawLine(QPointF(r.x() + mid, r.y() + 3), QPointF(r.x() + mid, r.y() + across - 3));
}

// The fader strips: 121 frames, pitched and offset as the faders cut them out.
picture fader_strip(const QString& path, int pitch, QRect frame, bool vertical, int groove, int knob_long,
                    bool centre_mark, bool disabled = false, QRect window = QRect())
{
    return {path, [=] {
                return film_strip(121, pitch, frame, vertical, [=](QPainter& p, QRect r, double t) {
                    fader_frame(p, r, t, vertical, groove, knob_long, centre_mark, disabled, window);
                });
            }};
}

// One dial frame: a knob with a pointer turned over 270 degrees, and the lit arc up to it.
void dial_frame(QPainter& p, QRect r, double t)
{
    const QPointF c(r.x() + r.width() / 2.0, r.y() + 17.5);
    const double radius = 14;
    const double start = 225, sweep = -270 * t; // degrees, counter-clockwise from 3 o'clock
    p.setPen(QPen(QColor(60, 60, 60), 2.5, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), int(start * 16), int(-270 * 16));
    p.setPen(QPen(QColor(150, 168, 164), 2.5, Qt::SolidLine, Qt::FlatCap));
    if (t > 0)
        p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), int(start * 16), int(sweep * 16));
    QRadialGradient body(c - QPointF(3, 3), 12);
    body.setColorAt(0, QColor(110, 114, 113));
    body.setColorAt(1, QColor(45, 46, 46));
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(body);
    p.drawEllipse(c, 10.5, 10.5);
    const double a = (start + sweep) * std::numbers::pi / 180;
    p.setPen(QPen(text_colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(3 * std::cos(a), -3 * std::sin(a)), c + QPointF(9 * std::cos(a), -9 * std::sin(a)));
}

// A 14 × 14 check box face.
QImage check_face(bool checked, bool enabled)
{
    return drawn(14, 14, [=](QPainter& p) {
        p.setPen(QPen(enabled ? line_colour : QColor(70, 70, 70), 1));
        p.setBrush(enabled ? QColor(38, 38, 38) : QColor(47, 47, 47));
        p.drawRect(QRectF(0.5, 0.5, 13, 13));
        if (checked) {
            p.setPen(QPen(enabled ? text_colour : QColor(100, 100, 100), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(6, 10), QPointF(10.5, 4)}));
        }
    });
}

// A 14 × 14 radio button face.
QImage radio_face(bool checked, bool enabled)
{
    return drawn(14, 14, [=](QPainter& p) {
        p.setPen(QPen(enabled ? line_colour : QColor(70, 70, 70), 1));
        p.setBrush(enabled ? QColor(38, 38, 38) : QColor(47, 47, 47));
        p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(enabled ? text_colour : QColor(100, 100, 100));
            p.drawEllipse(QPointF(7, 7), 3.5, 3.5);
        }
    });
}

// A filled triangle in a square picture, pointing along `angle` degrees (0 = right, 90 = down).
QImage triangle(int size, double angle, QColor colour)
{
    return drawn(size, size, [=](QPainter& p) {
        p.translate(size / 2.0, size / 2.0);
        p.rotate(angle);
        const double s = size * 0.32;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(s, 0), QPointF(-s * 0.6, -s), QPointF(-s * 0.6, s)}));
    });
}

// A chevron in a 14 × 14 picture, opening down (up = false) or up.
QImage chevron(bool up)
{
    return drawn(14, 14, [=](QPainter& p) {
        p.setPen(QPen(text_colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double a = up ? 9 : 5, b = up ? 5 : 9;
        p.drawPolyline(QPolygonF({QPointF(3, a), QPointF(7, b), QPointF(11, a)}));
    });
}

QImage logo()
{
    return drawn(400, 100, [](QPainter& p) {
        bicone(p, QPointF(52, 50), 38);
        QFont font("FreeSans");
        font.setPixelSize(58);
        font.setBold(true);
        p.setFont(font);
        p.setPen(text_colour);
        p.drawText(QRectF(104, 0, 296, 100), Qt::AlignVCenter | Qt::AlignLeft, "Vexora");
    });
}

QImage header()
{
    return drawn(640, 97, [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 97);
        g.setColorAt(0, QColor(62, 66, 65));
        g.setColorAt(1, QColor(38, 40, 40));
        p.fillRect(QRect(0, 0, 640, 97), g);
        p.setPen(QColor(20, 20, 20));
        p.drawLine(0, 96, 639, 96);
    });
}

} // namespace

std::vector<picture> widget_pictures()
{
    const QColor dark_edge(20, 20, 20), dark_bevel(78, 82, 81), dark_fill(58, 60, 60);
    std::vector<picture> list = {
        // Push button frames (image names "dark" and "blank").
        {"gui/button/dark_normal.png", [=] { return frame_picture(12, dark_edge, dark_bevel, dark_fill); }},
        {"gui/button/dark_pressed.png",
         [=] { return frame_picture(12, dark_edge, QColor(36, 38, 38), QColor(44, 46, 46)); }},
        {"gui/button/blank_normal.png", [] { return canvas(12, 12); }},
        {"gui/button/blank_pressed.png",
         [] { return frame_picture(12, QColor(75, 75, 75), QColor(0, 0, 0, 0), QColor(255, 255, 255, 16)); }},
        // Framed panels.
        {"gui/panel/border.png", [] { return frame_picture(12, QColor(24, 24, 24), QColor(75, 75, 75), QColor(47, 47, 47)); }},
        {"gui/panel/border_topless.png",
         [] { return frame_picture(12, QColor(24, 24, 24), QColor(75, 75, 75), QColor(47, 47, 47), true); }},
        // Fader strips: source rectangles (2, 32f+10, 81, 12), (8, 40f+9, 185, 22), (10, 40f+9, 230, 22) and,
        // vertical, (40f+9, 10, 22, 230) for frames f = 0..120.
        fader_strip("gui/fader/fader_small.png", 32, QRect(2, 10, 81, 12), false, 6, 9, false),
        fader_strip("gui/fader/fader_small_disabled.png", 32, QRect(2, 10, 81, 12), false, 6, 9, false, true),
        // The medium strip leaves the cone editor's colour bars (x 12..170, rows 7..10) visible in its groove.
        fader_strip("gui/fader/fader_medium_no_center_mark.png", 40, QRect(8, 9, 185, 22), false, 10, 28, false, false,
                    QRect(12, 7, 159, 4)),
        fader_strip("gui/fader/fader_normal_center_mark.png", 40, QRect(10, 9, 230, 22), false, 10, 35, true),
        fader_strip("gui/fader/fader_normal_no_center_mark.png", 40, QRect(10, 9, 230, 22), false, 10, 35, false),
        fader_strip("gui/fader/fader_normal_center_mark_vertical.png", 40, QRect(9, 10, 22, 230), true, 10, 35, true),
        fader_strip("gui/fader/fader_normal_no_center_mark_vertical.png", 40, QRect(9, 10, 22, 230), true, 10, 35,
                    false),
        // The dial strip: source rectangles (18, 69f+17, 33, 40) for frames f = 0..60.
        {"gui/poti/gui.png", [] { return film_strip(61, 69, QRect(18, 17, 33, 40), false, dial_frame); }},
        // Check boxes, radio buttons, combo box arrow, fold indicators.
        {"gui/checkbox/unchecked.png", [] { return check_face(false, true); }},
        {"gui/checkbox/checked.png", [] { return check_face(true, true); }},
        {"gui/checkbox/disabled_unchecked.png", [] { return check_face(false, false); }},
        {"gui/checkbox/disabled_checked.png", [] { return check_face(true, false); }},
        {"gui/checkbox/icon_arrow_down_2.png", [] { return chevron(false); }},
        {"gui/checkbox/icon_arrow_up_2.png", [] { return chevron(true); }},
        {"gui/radio/unchecked.png", [] { return radio_face(false, true); }},
        {"gui/radio/checked.png", [] { return radio_face(true, true); }},
        {"gui/radio/disabled_unchecked.png", [] { return radio_face(false, false); }},
        {"gui/radio/disabled_checked.png", [] { return radio_face(true, false); }},
        {"gui/combobox/arrow.png", [] { return triangle(10, 90, text_colour); }},
        {"gui/fold_open.png", [] { return triangle(14, 90, QColor(150, 150, 150)); }},
        {"gui/fold_closed.png", [] { return triangle(14, 0, QColor(150, 150, 150)); }},
        // The About box's default logo and header background.
        {"images/logo.png", logo},
        {"images/Head.png", header},
    };
    return list;
}

} // namespace artwork
