#include "ov/hcl_lut_cone_item.h"

#include "ov/color_conversion.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <limits>

namespace ov {

namespace {

pixel_argb16 widen8(int r, int g, int b)
{
    return {uint16_t(b * 257), uint16_t(g * 257), uint16_t(r * 257), 0};
}

} // namespace

hcl_lut_cone_item::hcl_lut_cone_item(vexora* owner, int r, int g, int b)
    : QGraphicsEllipseItem(-5, -5, 10, 10), owner(owner)
{
    setFlags(item_flags);
    source = target = original_source = widen8(r, g, b);
}

hcl_lut_cone_item::~hcl_lut_cone_item()
{
    if (marker != nullptr) {
        if (QGraphicsScene* s = marker->scene())
            s->removeItem(marker);
        delete marker;
    }
}

hcl_lut_cone_item_original_point::hcl_lut_cone_item_original_point(hcl_lut_cone_item* point) : point(point)
{
    setFlags(hcl_lut_cone_item::item_flags);
    setPos(source_position());
}

QRectF hcl_lut_cone_item_original_point::boundingRect() const { return QRectF(-10, -10, 20, 20); }

QPointF hcl_lut_cone_item_original_point::source_position() const
{
    int h, c, l;
    rgb8_to_hcl(uint8_t(point->source.r >> 8), uint8_t(point->source.g >> 8), uint8_t(point->source.b >> 8), h, c, l);
    const cone_position p = cone_projection(h, c, l);
    // The height itself, not y0 − y: that difference has lost bits of the height to the rounding of y.
    return QPointF(int(p.x), int(float(int(p.y0)) - p.lum));
}

void hcl_lut_cone_item_original_point::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor outline = Qt::white;
    if (point->show_influence)
        outline = QColor(255, 0, 255);
    if (point->disabled)
        outline = Qt::black;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(outline, 1));
    painter->drawRect(QRectF(-6, -6, 12, 12));
    painter->setPen(QPen(QColor(128, 128, 128), 1));
    painter->drawRect(QRectF(-5, -5, 10, 10));
}

int32_t automatic_radius(const std::vector<std::shared_ptr<hcl_lut_cone_item>>& points,
                         const hcl_lut_cone_item& point, int32_t lone_radius)
{
    float m = std::numeric_limits<float>::max();
    bool other = false;
    for (const auto& p : points) {
        if (p.get() == &point)
            continue;
        other = true;
        const float dr = float(int(p->source.r) - int(point.source.r));
        const float dg = float(int(p->source.g) - int(point.source.g));
        const float db = float(int(p->source.b) - int(point.source.b));
        m = std::min(m, dr * dr + dg * dg + db * db);
    }
    // Without another point the square root of the float maximum does not fit an int; the caller says what
    // a lone point gets instead.
    if (!other)
        return lone_radius;
    return m <= 1.0f ? 1 : int32_t(std::sqrt(m));
}

} // namespace ov
