#pragma once

#include "ov/cone_lut.h"
#include "ov/cone_projection.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsItem>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace ov {

class vexora;
class hcl_lut_cone_item_original_point;

/// One cone point: a small disc in the cone editor's scene that takes the colours around its source towards
/// its target (the cone_point fields). Owned by the cone model's point list and shown as its child item.
/// GUI thread only.
class hcl_lut_cone_item : public QGraphicsEllipseItem, public cone_point {
public:
    /// Movable, selectable, focusable, ignores transformations.
    static constexpr GraphicsItemFlags item_flags = GraphicsItemFlags(39);

    /// A point taking the 8-bit colour (r, g, b) to itself: source, target and original source v·257 per
    /// channel, radius 21845, linear falloff, all flags clear, no marker. The parent item is set when the
    /// point is added to the model.
    hcl_lut_cone_item(vexora* owner, int r, int g, int b);
    /// Takes the marker out of the scene and deletes it.
    ~hcl_lut_cone_item() override;

    /// (−10, −10, 20, 20).
    QRectF boundingRect() const override;
    /// Moves the point to its target's place in the cone, then draws the disc in the source colour: a grey
    /// outline, white while selected, magenta while it shows its influence; a red cross while disabled.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    /// Creates the marker while the point or its marker is selected (adding it to the point's scene and giving
    /// the point the focus) and deletes it once neither is. The cone editor calls it after every selection
    /// change, outside any paint and any event handler of these items.
    void update_marker();

    vexora* owner;
    /// The source the point was created with; the editor's source faders read it.
    pixel_argb16 original_source{};
    /// Called after each drag step and release (the editor's selection sync); may be empty.
    std::function<void()> on_selected;
    /// The square showing the source while the point is selected; owned by the point, null without one.
    hcl_lut_cone_item_original_point* marker = nullptr;
    /// True from a press on the point until its release.
    bool dragging = false;
    /// The radius follows the nearest other point (automatic_radius).
    bool auto_radius = false;

protected:
    /// A point that leaves its scene takes its marker out with it.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    /// Repaints every view of the scene so that the selection marks follow.
    void focusOutEvent(QFocusEvent* event) override;
    /// Starts a drag: the editor remembers the point's values and shows its automatic-radius state.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    /// A drag step on the target: Ctrl moves it in the hue/chroma plane, no modifier along the luminance axis
    /// with the editor's whole hue and chroma, Alt not at all; Shift makes the step ten times finer. Qt never
    /// moves the item itself; paint places it.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    /// Ends the drag and reports the change.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void delete_marker();
};

/// The square marker of a selected point's source colour; lives directly in the scene. GUI thread only.
class hcl_lut_cone_item_original_point : public QGraphicsItem {
public:
    explicit hcl_lut_cone_item_original_point(hcl_lut_cone_item* point);
    /// Clears the point's pointer to the marker.
    ~hcl_lut_cone_item_original_point() override;

    /// (−10, −10, 20, 20).
    QRectF boundingRect() const override;
    /// Moves to the source's place, then draws two squares: the outer white, magenta while the point shows its
    /// influence, black while it is disabled; the inner grey.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// Scene position of the point's source taken in 8 bits, truncated as the marker is drawn.
    QPointF source_position() const;

    hcl_lut_cone_item* point;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    /// Selects the point, unless the press lies on the point's disc: then the point takes the press.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    /// A drag step on the source, as the point's on the target, except that a luminance step keeps the
    /// source's own hue and chroma.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
};

/// Radius that a point gets when it has none without other points: the 32-bit minimum, which the LUT
/// computation treats as 1.
constexpr int32_t lone_point_radius = INT_MIN;

/// The automatic radius of `point`: the truncated square root of the smallest squared distance (single
/// precision) between its source and the source of every other listed point, disabled ones included; 1 when
/// that is at most 1; `lone_radius` when there is no other point.
int32_t automatic_radius(const std::vector<std::shared_ptr<hcl_lut_cone_item>>& points,
                         const hcl_lut_cone_item& point, int32_t lone_radius = lone_point_radius);

} // namespace ov
