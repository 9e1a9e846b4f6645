#include "ov/vexora.h"

#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>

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

void vexora::wheelEvent(QGraphicsSceneWheelEvent* event) { event->ignore(); }

} // namespace ov
