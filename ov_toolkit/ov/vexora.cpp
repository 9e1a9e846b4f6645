// The program's cone model (vexora.h); the plug-ins' effect component is plugin-framework/vexora/vexora.cpp.

#include "ov/vexora.h"

#include "ov/color_conversion.h"
#include "ov/hcl_lut_cone.h"

#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

// The picture is compiled into this static library; registering it here keeps the linker from dropping it.
static void init_cone_picture_resource_once()
{
    Q_INIT_RESOURCE(vexora_cone);
}

namespace ov {

void init_cone_picture_resource()
{
    static std::once_flag once;
    std::call_once(once, init_cone_picture_resource_once);
}

vexora::vexora(const QPixmap& picture, hcl_lut_cone* owner)
    : QGraphicsPixmapItem(picture), owner(owner), should_mark_color_under_mouse([] { return false; }),
      get_hovering_color([] { return pixel_argb(); })
{
}

vexora::~vexora()
{
    clear_points();
}

void vexora::clear_points()
{
    // Child items are deleted by the base class, but the points belong to their shared pointers: a point that
    // someone else still holds must not be deleted twice, so it leaves the model and the scene first.
    std::vector<std::shared_ptr<hcl_lut_cone_item>> released;
    released.swap(points);
    for (auto& p : released) {
        if (p && p.use_count() > 1) {
            p->setParentItem(nullptr);
            if (QGraphicsScene* s = p->scene())
                s->removeItem(p.get());
        }
    }
}

void vexora::add_point(std::shared_ptr<hcl_lut_cone_item>&& point, bool silent)
{
    point->setParentItem(this);
    points.push_back(std::move(point));
    if (!silent && on_change)
        on_change();
}

void vexora::fill_lut(lut3d& lut, bool ignore_mask) const
{
    // Read in place: the computation runs on every drag step and copies nothing but what it prepares.
    fill_cone_lut(lut, points.size(), [this](size_t i) -> const cone_point& { return *points[i]; }, ignore_mask);
}

void vexora::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    QGraphicsPixmapItem::paint(painter, option, widget);

    double s = owner != nullptr && owner->view != nullptr ? owner->view->transform().m11() : 1.0;
    if (!(s > 0))
        s = 1.0;
    const QPen white(QColor(255, 255, 255), 1.5 / s), black(QColor(0, 0, 0), 1.5 / s);
    const QPen grey(QColor(128, 128, 128), 1.0 / s), light_grey(QColor(192, 192, 192), 2.0 / s);
    painter->setBrush(Qt::NoBrush);

    // An empty hook acts as its default: an exception thrown from a paint would end the program.
    if (should_mark_color_under_mouse && should_mark_color_under_mouse()) {
        const pixel_argb c = get_hovering_color ? get_hovering_color() : pixel_argb();
        int h, ch, l;
        rgb8_to_hcl(c.r, c.g, c.b, h, ch, l);
        const cone_position at = cone_projection(h, ch, l);
        const float x = at.x, y0 = at.y0, y = at.y;
        painter->setPen(QPen(QColor(0, 0, 0), 1.0 / s, Qt::DotLine));
        painter->drawLine(QPointF(x, y), QPointF(x, y0));
        painter->drawLine(QPointF(x, y0), QPointF(220, 172));
        // A cross with its shadow at the colour's place on the middle plane, and a larger one at the colour.
        const auto cross = [&](float cy, float half_width, float half_height) {
            painter->setPen(black);
            painter->drawLine(int(x - half_width), int(cy + 1), int(x + half_width), int(cy + 1));
            painter->drawLine(int(x + 1), int(cy - half_height), int(x + 1), int(cy + half_height));
            painter->setPen(white);
            painter->drawLine(int(x - half_width), int(cy), int(x + half_width), int(cy));
            painter->drawLine(int(x), int(cy - half_height), int(x), int(cy + half_height));
        };
        cross(y0, 6, 3);
        cross(y, 8, 5);
    }

    for (QGraphicsItem* child : childItems()) {
        auto* point = dynamic_cast<hcl_lut_cone_item*>(child);
        if (point == nullptr || !point->isSelected())
            continue;
        int h, c, sl, tl;
        rgb16_to_hcl(point->source.r, point->source.g, point->source.b, h, c, sl);
        const cone_position source = cone_projection(h, c, sl);
        rgb16_to_hcl(point->target.r, point->target.g, point->target.b, h, c, tl);
        const cone_position target = cone_projection(h, c, tl);
        const float xs = source.x, ys = source.y, ys0 = source.y0;

        // A radius of 0 or less acts as 1 in the LUT, and is drawn so: the lone automatic point's 32-bit
        // minimum would otherwise become a circle millions of units wide.
        const int r = std::max(1, point->radius) / 335;
        painter->setPen(grey);
        painter->drawEllipse(QRectF(xs - r, ys - r, 2 * r, 2 * r));
        const auto disc = [&](const QPen& pen, int luminance) {
            const int L = std::clamp(luminance, 0, 100000);
            const int rx = 215 * (100000 - 2 * std::abs(L - 50000)) / 100000;
            draw_disc(*painter, pen, rx, 41 * rx / 215);
        };
        disc(grey, sl);
        disc(black, tl);
        const auto x_mark = [&](float x, float y) {
            painter->drawLine(QPointF(x - 8, y - 5), QPointF(x + 8, y + 5));
            painter->drawLine(QPointF(x + 8, y - 5), QPointF(x - 8, y + 5));
        };
        painter->setPen(grey);
        painter->drawLine(QPointF(xs, ys), QPointF(xs, ys0));
        painter->drawLine(QPointF(xs, ys0), QPointF(220, 172));
        x_mark(xs, ys0);
        painter->setPen(light_grey);
        painter->drawLine(point->pos(), QPointF(xs, ys));
        painter->setPen(white);
        painter->drawLine(point->pos(), QPointF(target.x, target.y0));
        painter->drawLine(QPointF(target.x, target.y0), QPointF(220, 172));
        x_mark(target.x, target.y0);
    }
}

void vexora::draw_disc(QPainter& painter, const QPen& pen, int rx, int ry) const
{
    const QRect rect(220 - rx, 172 - ry, 2 * rx, 2 * ry);
    // Qt strokes antialiased lines wider than a pixel slowly, and every selected point draws its discs on each
    // drag step. Under a whole-pixel translation a picture of the disc lands on exactly the same pixels, so
    // such a disc is drawn once and blended from its picture afterwards.
    const QTransform t = painter.combinedTransform();
    const bool whole_pixels = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                              t.dy() == std::floor(t.dy());
    if (pen.widthF() <= 1 || rx <= 0 || !whole_pixels) {
        painter.setPen(pen);
        painter.drawEllipse(rect);
        return;
    }
    constexpr size_t kept = 32;
    const int pad = int(std::ceil(pen.widthF())) + 1;
    auto it = std::find_if(disc_pictures.begin(), disc_pictures.end(), [&](const disc_picture& d) {
        return d.rx == rx && d.colour == pen.color().rgba() && d.width == pen.widthF();
    });
    if (it == disc_pictures.end()) {
        QImage image(rect.width() + 2 * pad, rect.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(pen);
        p.drawEllipse(QRect(pad, pad, rect.width(), rect.height()));
        p.end();
        if (disc_pictures.size() == kept)
            disc_pictures.erase(disc_pictures.begin());
        disc_pictures.push_back({rx, pen.color().rgba(), pen.widthF(), std::move(image)});
        it = disc_pictures.end() - 1;
    } else {
        it = std::rotate(it, it + 1, disc_pictures.end());
    }
    painter.drawImage(QPoint(rect.x() - pad, rect.y() - pad), it->image);
}

void vexora::wheelEvent(QGraphicsSceneWheelEvent* event) { event->ignore(); }

} // namespace ov
