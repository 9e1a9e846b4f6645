// The main window's pictures: the program's icon and logos, the header strip, the top bar's icons, the hatching
// toggle and the pipette cursor. Icons are light silhouettes; the dark buttons recolour them.
#include "artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace artwork {
namespace {

// Paints the main window's pictures in code and hands them out as a list that pairs each path with
// a painting function. Building the list paints nothing; a picture comes into being when its
// function is called. The settings, trash, letter and hatching icons share one helper that
// prepares a light pen, while the logos, header strip and cursor set up their own painting.
const QColor ink(240, 240, 240);
const QColor text_colour(198, 213, 210);

QImage logo_with_name(int width, int height, double mark_radius, int text_px)
{
    return drawn(width, height, [=](QPainter& p) {
        bicone(p, QPointF(height / 2.0 + 2, height / 2.0), mark_radius);
        QFont font("FreeSans");
        font.setPixelSize(text_px);
        font.setBold(true);
        p.setFont(font);
        p.setPen(text_colour);
        // The mark takes a square as wide as the picture is high, and the name gets the rest: at
        // 308 × 28 it starts at x = 34 and has 274 left.
        p.drawText(QRectF(height + 6, 0, width - height - 6, height), Qt::AlignVCenter | Qt::AlignLeft, "Vexora");
    });
}

// The pen and empty brush are set before `paint` runs, so a painter that wants a filled shape must
// replace both.
QImage icon(int size, const std::function<void(QPainter&)>& paint)
{
    return drawn(size, size, [&](QPainter& p) {
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        paint(p);
    });
}

QImage settings_icon()
{
    return icon(16, [](QPainter& p) {
        QPainterPath gear;
        for (int i = 0; i < 16; ++i) {
            // Sixteen points, 22.5 degrees apart, alternate between radius 7.2 and 5.4, which
            // gives eight pointed teeth inside the 16-wide picture.
            const double a = i * M_PI / 8, r = (i % 2 == 0) ? 7.2 : 5.4;
            const QPointF q(8 + r * std::cos(a), 8 + r * std::sin(a));
            i == 0 ? gear.moveTo(q) : gear.lineTo(q);
        }
        gear.closeSubpath();
        // The path's default odd-even fill turns this inner circle into a hole.
        gear.addEllipse(QPointF(8, 8), 2.3, 2.3);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(gear);
    });
}

QImage trash_icon()
{
    return icon(14, [](QPainter& p) {
        p.drawLine(QPointF(2, 3.5), QPointF(12, 3.5));
        p.drawLine(QPointF(5.5, 1.5), QPointF(8.5, 1.5));
        // The open top needs no line: the lid's 1.6-wide stroke at y = 3.5 reaches down to 4.3.
        p.drawPolyline(QPolygonF({QPointF(3.5, 4), QPointF(4.5, 12.5), QPointF(9.5, 12.5), QPointF(10.5, 4)}));
        p.drawLine(QPointF(7, 6), QPointF(7, 10.5));
    });
}

QImage letter_icon(const QString& letter)
{
    return icon(16, [=](QPainter& p) {
        p.drawEllipse(QRectF(1, 1, 14, 14));
        QFont font("FreeSans");
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, letter);
    });
}

// Diagonal stripes in a square; the checked picture is filled.
QImage hatching_icon(bool on)
{
    return icon(14, [=](QPainter& p) {
        p.drawRect(QRectF(1, 1, 12, 12));
        // Clipping starts after the frame is drawn, or it would cut off the outer half of the
        // frame's stroke.
        p.setClipRect(QRectF(1, 1, 12, 12));
        p.setPen(QPen(ink, on ? 2.2 : 1.2));
        // The stripes overshoot the clip so that they end at the frame. They lie about 2.8 apart,
        // so width 2.2 nearly closes the gaps.
        for (int k = -12; k <= 12; k += 4)
            p.drawLine(QPointF(k, 14), QPointF(k + 14, 0));
    });
}

// A pipette pointing to the bottom-left corner, where the cursor's hot spot (1, 30) lies.
QImage pipette_cursor()
{
    return drawn(32, 32, [](QPainter& p) {
        p.setPen(QPen(QColor(0, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 29), QPointF(20, 11));
        // The thinner white line leaves a 0.75 black rim on either side, which keeps the tube
        // visible on light and dark backgrounds.
        p.setPen(QPen(QColor(255, 255, 255), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 29), QPointF(20, 11));
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.setBrush(QColor(230, 230, 230));
        p.drawRoundedRect(QRectF(18, 3, 9, 13), 3, 3);
        p.resetTransform();
    });
}

QImage header_strip()
{
    return drawn(640, 42, [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 42);
        g.setColorAt(0, QColor(58, 60, 60));
        g.setColorAt(1, QColor(40, 42, 42));
        p.fillRect(QRect(0, 0, 640, 42), g);
    });
}

} // namespace

std::vector<picture> main_window_pictures()
{
    return {
        {"images/icon_vx.png", [] { return drawn(64, 64, [](QPainter& p) { bicone(p, QPointF(32, 32), 26); }); }},
        {"images/logo_vx.png", [] { return logo_with_name(400, 100, 38, 58); }},
        {"images/logo_vx_long.png", [] { return logo_with_name(308, 28, 11, 20); }},
        {"images/head_small_dark_without_shadow.png", header_strip},
        {"images/icon_settings.png", settings_icon},
        {"images/icon_trash.png", trash_icon},
        {"images/icon_about.png", [] { return letter_icon("i"); }},
        {"images/icon_help.png", [] { return letter_icon("?"); }},
        {"images/icon_hatching_off.png", [] { return hatching_icon(false); }},
        {"images/icon_hatching_on.png", [] { return hatching_icon(true); }},
        {"images/cursor_pipette.png", pipette_cursor},
    };
}

} // namespace artwork
