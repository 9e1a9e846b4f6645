/*
 * Gives the artwork lists their shared drawing helpers. Pictures start from canvas(); drawn() and
 * film_strip() then lend an antialiased painter to the caller's function. bicone() instead paints
 * with a painter the caller already holds.
 */
#include "artwork.h"

#include <QConicalGradient>

#include <cmath>

namespace artwork {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so unpainted areas would show garbage without this.
    image.fill(Qt::transparent);
    return image;
}

QImage drawn(int width, int height, const std::function<void(QPainter&)>& paint)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

QImage film_strip(int frames, int pitch, QRect frame, bool horizontal,
                  const std::function<void(QPainter&, QRect, double t)>& paint)
{
    // Three frames at pitch 20 with frame (2, 3, 10 × 12), stacked downwards, need 14 × 58: 40 of
    // run plus 18.
    const int run = (frames - 1) * pitch;
    QImage image = horizontal ? canvas(2 * frame.x() + frame.width() + run, 2 * frame.y() + frame.height())
                              : canvas(2 * frame.x() + frame.width(), 2 * frame.y() + frame.height() + run);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < frames; ++f) {
        const QRect r = frame.translated(horizontal ? f * pitch : 0, horizontal ? 0 : f * pitch);
        p.save();
        // Keeps a frame from painting over its neighbours; restore() drops the clip and whatever
        // state `paint` changed.
        p.setClipRect(r);
        paint(p, r, frames > 1 ? double(f) / (frames - 1) : 0.0);
        p.restore();
    }
    return image;
}

void bicone(QPainter& p, QPointF c, double r)
{
    QConicalGradient hue(c, 0);
    // The last stop wraps from 1 to hue 0, closing the ring without a seam.
    for (int i = 0; i <= 6; ++i)
        hue.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 0.55, 0.85));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 232, 230));
    p.drawPolygon(QPolygonF({c + QPointF(-r, 0), c + QPointF(0, -r * 1.25), c + QPointF(r, 0)}));
    p.setBrush(QColor(30, 32, 32));
    p.drawPolygon(QPolygonF({c + QPointF(-r, 0), c + QPointF(0, r * 1.25), c + QPointF(r, 0)}));
    p.setBrush(hue);
    p.drawEllipse(c, r, r * 0.3);
}

QImage frame_picture(int size, QColor edge, QColor bevel, QColor fill, bool topless)
{
    QImage image = canvas(size, size);
    image.fill(fill);
    QPainter p(&image);
    p.setPen(bevel);
    // A one-pixel outline covers one pixel more than its given size. Topless starts at row -1, off
    // the image, and the height grows to keep the bottom at row size - 2.
    p.drawRect(1, topless ? -1 : 1, size - 3, size - (topless ? 1 : 3));
    p.setPen(edge);
    p.drawRect(0, topless ? -1 : 0, size - 1, size - (topless ? 0 : 1));
    return image;
}

} // namespace artwork
