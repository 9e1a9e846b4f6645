#pragma once

// The program's cone model: the cone editor's picture item that owns the points and builds the look's lattice.
// The plug-ins' ov1::vexora, the effect component with its parameters and passes, is plugin-framework/vexora/vexora.h.

#include "ov/hcl_lut_cone_item.h"
#include "ov/lut3d.h"
#include "ov/pixel.h"

#include <QGraphicsPixmapItem>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace ov {

class hcl_lut_cone;

/// The cone model: the picture of the HCL bicone in the cone editor's scene, the owner of the cone points
/// (its child items) and the builder of the program's LUT from them. No QObject. GUI thread only.
class vexora : public QGraphicsPixmapItem {
public:
    /// Resource path of the cone picture (440 × 338) the editor shows the model with.
    static constexpr const char* picture_path = ":/gui/vexora/vexora.png";

    /// A picture item without a parent, no points, no change hook, the hover hooks at their defaults.
    vexora(const QPixmap& picture, hcl_lut_cone* owner);
    /// Releases the points (clear_points) before the item goes.
    ~vexora() override;

    /// Makes the model the point's parent, appends it and, unless `silent`, calls on_change when set.
    void add_point(std::shared_ptr<hcl_lut_cone_item>&& point, bool silent);
    /// Empties the point list: a point the list alone owned is deleted, one still held elsewhere leaves the
    /// model and the scene (its marker with it). Calls nothing.
    void clear_points();

    /// Computes the whole lattice from the enabled points (see fill_cone_lut); `ignore_mask` suppresses the
    /// show-influence marking.
    void fill_lut(lut3d& lut, bool ignore_mask) const;

    /// Draws the picture, the mark of the hover colour when asked for, and for every selected point its radius,
    /// its source and target luminance discs and the lines that place source and target in the cone. Pens keep
    /// their screen width at any zoom of the editor's view.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// Leaves the wheel to the graphics view.
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

    /// The cone editor; not owned.
    hcl_lut_cone* owner;
    /// The points in the order they were added; each is also a child item of the model.
    std::vector<std::shared_ptr<hcl_lut_cone_item>> points;
    /// Called after every edit of a point and after a non-silent add_point; may be empty.
    std::function<void()> on_change;
    /// Whether the colour from get_hovering_color is marked in the cone; empty means no.
    std::function<bool()> should_mark_color_under_mouse;
    /// The colour to mark (8-bit); empty means all zero.
    std::function<pixel_argb()> get_hovering_color;

private:
    /// A luminance disc: the ellipse around the middle plane's centre (220, 172) with half-axes rx and ry.
    void draw_disc(QPainter& painter, const QPen& pen, int rx, int ry) const;

    /// Discs drawn once with pens wider than a pixel, most recently used last.
    struct disc_picture {
        int rx;
        QRgb colour;
        qreal width;
        QImage image;
    };
    mutable std::vector<disc_picture> disc_pictures;
};

/// Registers the compiled-in cone picture resource; safe to call more than once.
void init_cone_picture_resource();

} // namespace ov
