// The image view's pictures: the texture under transparent images, the image area's button icons, the
// navigator's external-view icon and the backdrop of its brightness dial. Icons are light silhouettes on
// transparent ground: the buttons recolour them by their alpha.
#include "artwork.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace artwork {
namespace {

const QColor ink(240, 240, 240);

QPen line(double width)
{
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A 16 × 16 tile of 8-pixel squares in two greys: the usual sign for "transparent here".
QImage checker()
{
    QImage tile = canvas(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tile.setPixel(x, y, ((x / 8 + y / 8) % 2 == 0) ? qRgb(102, 102, 102) : qRgb(153, 153, 153));
    return tile;
}

QImage eye(bool open)
{
    return drawn(17, 13, [=](QPainter& p) {
        QPainterPath lids;
        lids.moveTo(1, 6.5);
        lids.quadTo(8.5, -2, 16, 6.5);
        lids.quadTo(8.5, 15, 1, 6.5);
        p.setPen(line(1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lids);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(8.5, 6.5), 2.6, 2.6);
        if (!open) {
            p.setPen(line(1.5));
            p.drawLine(QPointF(2.5, 12), QPointF(14.5, 1));
        }
    });
}

QImage arrow(bool right)
{
    return drawn(15, 15, [=](QPainter& p) {
        if (!right) {
            p.translate(15, 0);
            p.scale(-1, 1);
        }
        p.setPen(line(2));
        p.drawLine(QPointF(2.5, 7.5), QPointF(12, 7.5));
        p.drawPolyline(QPolygonF({QPointF(7.5, 3), QPointF(12, 7.5), QPointF(7.5, 12)}));
    });
}

QImage paste()
{
    return drawn(15, 15, [](QPainter& p) {
        p.setPen(line(1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 2.5, 10, 11.5), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(5, 1, 5, 3));
        p.setPen(line(1.2));
        for (double y : {7.0, 9.5, 12.0})
            p.drawLine(QPointF(5, y), QPointF(10, y));
    });
}

QImage folder()
{
    return drawn(16, 14, [](QPainter& p) {
        p.setPen(line(1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(6, 2.5), QPointF(7.5, 4.5), QPointF(14.5, 4.5),
                                 QPointF(14.5, 12.5), QPointF(1.5, 12.5)}));
        p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
    });
}

QImage disk()
{
    return drawn(15, 15, [](QPainter& p) {
        p.setPen(line(1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(11, 1.5), QPointF(13.5, 4), QPointF(13.5, 13.5),
                                 QPointF(1.5, 13.5)}));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(4, 2, 6, 3.5));
        p.drawRect(QRectF(4, 8.5, 7, 5));
    });
}

// A screen with a second, smaller screen beside it: the mirrored viewport in its own window.
QImage external_view()
{
    return drawn(21, 17, [](QPainter& p) {
        p.setPen(line(1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, 1, 12, 9));
        p.drawLine(QPointF(7, 10), QPointF(7, 13));
        p.drawLine(QPointF(4, 13.5), QPointF(10, 13.5));
        p.drawRect(QRectF(12, 6, 8, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(13, 7, 6, 4));
    });
}

// The brightness dial's backdrop: the knob sits at (20, 6); around it an arc from black to white over the
// dial's 270 degrees, its darkest end at the dial's minimum.
QImage dial_backdrop()
{
    return drawn(77, 61, [](QPainter& p) {
        const QPointF c(20 + 16.5, 6 + 17.5);
        const double r = 20;
        const int steps = 54;
        for (int i = 0; i < steps; ++i) {
            const double t = i / double(steps - 1);
            const int grey = int(std::lround(255 * t));
            p.setPen(QPen(QColor(grey, grey, grey), 3, Qt::SolidLine, Qt::FlatCap));
            const double a0 = 225 - 270.0 * i / steps;
            p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(a0 * 16), int(-270.0 / steps * 16) - 8);
        }
    });
}

} // namespace

std::vector<picture> image_view_pictures()
{
    return {
        {"gui/graphics_view/background.png", checker},
        {"gui/graphics_view/external_view.png", external_view},
        {"gui/poti/background.png", dial_backdrop},
        {"images/icon_eye_active.png", [] { return eye(true); }},
        {"images/icon_eye_inactive.png", [] { return eye(false); }},
        {"images/icon_paste.png", paste},
        {"images/icon_arrow_left.png", [] { return arrow(false); }},
        {"images/icon_arrow_right.png", [] { return arrow(true); }},
        {"images/icon_load.png", folder},
        {"images/icon_save.png", disk},
    };
}

} // namespace artwork
