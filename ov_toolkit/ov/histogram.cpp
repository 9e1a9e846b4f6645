/*
 * Paints a dark box with guide lines and then hands the same painter to a callback, so what the
 * callback draws lies over the guides.
 */
#include "ov/histogram.h"

#include <QPainter>

namespace ov {

QRect histogram::box(QSize size)
{
    return {5, 0, size.width() - 15, size.height() - 5};
}

histogram::guides histogram::guide_lines(QSize size)
{
    // The margins repeat those of box(), so the two must change together. A width of 271 gives bw
    // 256 and guides at x 133, 21 and 240.
    const int bw = size.width() - 15, bh = size.height() - 5;
    return {bh / 2, {5 + bw / 2, 5 + bw / 16, 5 + bw * 235 / 256}};
}

void histogram::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 20, 255), 1));
    p.setBrush(QBrush(QColor(36, 36, 36, 255), Qt::SolidPattern));
    const QRect b = box(size());
    p.drawRect(b);
    const guides g = guide_lines(size());
    const int bw = b.width(), bh = b.height();
    QPen pen = p.pen();
    pen.setColor(QColor(156, 156, 156, 128));
    p.setPen(pen);
    p.drawLine(6, g.y, 5 + bw - 1, g.y);
    pen.setColor(QColor(102, 102, 102, 128));
    p.setPen(pen);
    for (int x : g.x)
        p.drawLine(x, 1, x, bh - 1);
    if (on_paint)
        on_paint(p, b);
}

} // namespace ov
