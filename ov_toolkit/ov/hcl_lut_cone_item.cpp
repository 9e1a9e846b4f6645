/*
 * Draws and drags the points of a colour cone and the square markers that show their source
 * colours. A drag step turns the 16-bit colour into HCL, shifts it by the pointer's movement and
 * turns it back; the item is not moved there, because each paint derives the position again from
 * the colour. A point owns its marker, and the two hold pointers to each other that must be
 * cleared when the marker goes. Changes are announced through two optional callbacks, the point's
 * on_selected and the model's on_change.
 */
#include "ov/hcl_lut_cone_item.h"

#include "ov/color_conversion.h"
#include "ov/hcl_lut_cone.h"
#include "ov/hcl_to_rgb.h"
#include "ov/vexora.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace ov {

namespace {

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 128 becomes 32896
// (0x8080) and 255 becomes 65535, so a shift right by 8 gives the byte back. The initialiser runs
// blue, green, red.
pixel_argb16 widen8(int r, int g, int b)
{
    return {uint16_t(b * 257), uint16_t(g * 257), uint16_t(r * 257), 0};
}

// Either link on the way from point to model to editor may be null, so callers test the result.
hcl_lut_cone* editor_of(const hcl_lut_cone_item& point)
{
    return point.owner != nullptr ? point.owner->owner : nullptr;
}

// An editor that supplies its own modifier state takes precedence over Qt's.
Qt::KeyboardModifiers modifiers_now(const hcl_lut_cone* editor)
{
    if (editor != nullptr && editor->keyboard_modifiers)
        return editor->keyboard_modifiers();
    return QGuiApplication::keyboardModifiers();
}

void repaint_views(const QGraphicsItem& item)
{
    if (QGraphicsScene* s = item.scene())
        for (QGraphicsView* v : s->views())
            v->viewport()->update();
}

// One drag step on the point's target (`target`) or on its source. The deltas are screen pixels: both items
// ignore the view's transformation.
void drag_step(hcl_lut_cone_item& point, bool target, const QGraphicsSceneMouseEvent& event)
{
    hcl_lut_cone* editor = editor_of(point);
    const Qt::KeyboardModifiers modifiers = modifiers_now(editor);
    const QPointF delta = event.pos() - event.lastPos();
    // Without Shift a pixel counts half a unit, so 10 pixels to the right add 5 percent to x in
    // the hue/chroma plane; with Shift they add 0.5.
    const float k = (modifiers & Qt::ShiftModifier) ? 0.05f : 0.5f;
    const float sx = float(delta.x()) * k;
    const float sy = float(delta.y()) * k;
    if (point.owner != nullptr)
        point.owner->update();
    pixel_argb16& colour = target ? point.target : point.source;
    int h, c, l;
    rgb16_to_hcl(colour.r, colour.g, colour.b, h, c, l);
    if (modifiers & Qt::ControlModifier) {
        // The colour's place in the hue/chroma plane, in chroma percent, moved by the step; the plane is drawn
        // flattened, so a vertical step counts 256/70 times a horizontal one.
        const float cr = float(c) / 1000.0f;
        // Hue 0 points up and screen y grows downwards, hence sine for x and minus cosine for y.
        // Hue 90 degrees with chroma 50 percent gives x = 50 and y = 0 before the step is added.
        const double angle = double(float(h) / 1000.0f / 180.0f) * std::numbers::pi;
        const double x = double(cr) * std::sin(angle) + double(sx);
        const double y = double(sy * 256.0f / 70.0f) - double(cr) * std::cos(angle);
        // atan2 measures from the x axis, so 90 degrees are added to measure from the top again.
        // The upper left quadrant comes out negative, for example -60 for 300, and hcl_to_rgb16
        // wraps it. At the exact centre the hue stays 0.
        float u = float(180.0 * std::atan2(y, x) / std::numbers::pi);
        if (x != 0 || y != 0)
            u += 90.0f;
        const int hue = int(u * 1000.0f);
        const int chroma = int(1000.0 * std::sqrt(x * x + y * y));
        if (target && editor != nullptr) {
            // The integer division comes first and drops the fraction: a hue of 123456 is stored
            // as 123.
            editor->target_hue = float(hue / 1000);
            editor->target_chroma = float(chroma / 1000);
        }
        // Luminance goes back in as it was read. Chroma beyond what it can hold is cut in the
        // conversion, so dragging past the rim leaves the colour on the rim.
        hcl_to_rgb16(hue, chroma, l, colour.r, colour.g, colour.b);
    } else if (modifiers & Qt::AltModifier) {
        // Alt changes no colour. On a target it loads the editor's hue and chroma from the
        // target's own, and those are the values a plain drag step reads.
        if (target) {
            if (editor != nullptr) {
                editor->target_hue = float(h / 1000);
                editor->target_chroma = float(c / 1000);
            }
            if (point.scene() != nullptr)
                point.scene()->update();
        }
    } else {
        // Dragging up raises the luminance: 10 pixels up without Shift make sy = -5 and add 2225,
        // which is 2.225 percent. The conversion clamps results outside 0..100000.
        const int luminance = int(float(l) - 445.0f * sy);
        // The point takes the editor's whole degrees and percent, which a grey target cannot carry itself.
        if (target && editor != nullptr) {
            h = int(editor->target_hue * 1000.0f);
            c = int(editor->target_chroma * 1000.0f);
        }
        hcl_to_rgb16(h, c, luminance, colour.r, colour.g, colour.b);
    }
}

// The selection callback runs before the change callback here; a release on the point calls them
// in the opposite order.
void report_change(hcl_lut_cone_item& point)
{
    if (point.on_selected)
        point.on_selected();
    if (point.owner != nullptr && point.owner->on_change)
        point.owner->on_change();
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
    delete_marker();
}

void hcl_lut_cone_item::delete_marker()
{
    if (marker == nullptr)
        return;
    if (QGraphicsScene* s = marker->scene())
        s->removeItem(marker);
    // The pointer is nulled before the delete runs, so the marker's destructor finds nothing left
    // to clear.
    delete std::exchange(marker, nullptr);
}

void hcl_lut_cone_item::update_marker()
{
    // The marker is selectable too, and a press on it can take the selection from the point.
    // Counting its selection keeps it from being deleted in that case.
    const bool wanted = isSelected() || (marker != nullptr && marker->isSelected());
    if (wanted && marker == nullptr && scene() != nullptr) {
        marker = new hcl_lut_cone_item_original_point(this);
        scene()->addItem(marker);
        setFocus(Qt::OtherFocusReason);
    } else if (!wanted) {
        delete_marker();
    }
}

QVariant hcl_lut_cone_item::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Qt sends this change while the item is still in its old scene. The marker is a separate
    // scene item, not a child, so it would otherwise stay behind.
    if (change == ItemSceneChange)
        delete_marker();
    return QGraphicsEllipseItem::itemChange(change, value);
}

// Wider than the ring of radius 6 drawn in paint, so its pen and antialiasing stay inside.
QRectF hcl_lut_cone_item::boundingRect() const { return QRectF(-10, -10, 20, 20); }

void hcl_lut_cone_item::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    int h, c, l;
    rgb16_to_hcl(target.r, target.g, target.b, h, c, l);
    const cone_position at = cone_projection(h, c, l);
    if (std::abs(pos().x() - int(at.x)) > 1e-12 || std::abs(pos().y() - int(at.y)) > 1e-12)
        setPos(at.x, at.y);

    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor outline(128, 128, 128);
    if (isSelected())
        outline = Qt::white;
    // Tested last, so magenta replaces the white of a selected point.
    if (show_influence)
        outline = QColor(255, 0, 255);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QRectF(-6, -6, 12, 12));
    // Both setters return at once while nothing changed, so the item is not updated again from its paint.
    setPen(QPen(outline, 1));
    setBrush(QColor(source.r >> 8, source.g >> 8, source.b >> 8));
    QGraphicsEllipseItem::paint(painter, option, widget);
    if (disabled) {
        painter->setPen(QPen(QColor(255, 0, 0), 2));
        painter->drawLine(QPointF(-5, -5), QPointF(5, 5));
        painter->drawLine(QPointF(-5, 5), QPointF(5, -5));
    }
}

void hcl_lut_cone_item::focusOutEvent(QFocusEvent* event)
{
    repaint_views(*this);
    QGraphicsEllipseItem::focusOutEvent(event);
}

void hcl_lut_cone_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    dragging = true;
    if (hcl_lut_cone* editor = editor_of(*this)) {
        editor->remember_values(*this);
        // An automatic radius locks both manual radius controls. They are set before the base
        // class handles the press, which can change the selection.
        editor->radius_fader->setEnabled(!auto_radius);
        editor->radius_edit->setEnabled(!auto_radius);
        editor->auto_radius_button->setChecked(auto_radius);
        editor->auto_radius_button->setVisible(true);
    }
    QGraphicsEllipseItem::mousePressEvent(event);
}

void hcl_lut_cone_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The base handler is left out on purpose: the item has the movable flag, and Qt would shift
    // it by the pointer's movement.
    drag_step(*this, true, *event);
    report_change(*this);
}

void hcl_lut_cone_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    dragging = false;
    if (hcl_lut_cone* editor = editor_of(*this))
        editor->remember_values(*this);
    QGraphicsEllipseItem::mouseReleaseEvent(event);
    if (scene() != nullptr)
        scene()->update();
    if (owner != nullptr && owner->on_change)
        owner->on_change();
    if (on_selected)
        on_selected();
}

hcl_lut_cone_item_original_point::hcl_lut_cone_item_original_point(hcl_lut_cone_item* point) : point(point)
{
    setFlags(hcl_lut_cone_item::item_flags);
    prepareGeometryChange();
    setPos(source_position());
}

hcl_lut_cone_item_original_point::~hcl_lut_cone_item_original_point()
{
    // A scene that is cleared deletes the marker itself.
    if (point != nullptr && point->marker == this)
        point->marker = nullptr;
}

QRectF hcl_lut_cone_item_original_point::boundingRect() const { return QRectF(-10, -10, 20, 20); }

QPointF hcl_lut_cone_item_original_point::source_position() const
{
    int h, c, l;
    // The position is truncated twice: with y0 = 210.6 and lum = 40.3 the result is int(210 -
    // 40.3) = 169.
    rgb8_to_hcl(uint8_t(point->source.r >> 8), uint8_t(point->source.g >> 8), uint8_t(point->source.b >> 8), h, c, l);
    const cone_position p = cone_projection(h, c, l);
    // The height itself, not y0 − y: that difference has lost bits of the height to the rounding of y.
    return QPointF(int(p.x), int(float(int(p.y0)) - p.lum));
}

void hcl_lut_cone_item_original_point::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPointF at = source_position();
    // source_position yields whole numbers, so the comparison settles and repainting does not move
    // the marker again until the source changes.
    if (pos() != at)
        setPos(at);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor outline = Qt::white;
    if (point->show_influence)
        outline = QColor(255, 0, 255);
    // Tested last, so black for a disabled point wins over magenta.
    if (point->disabled)
        outline = Qt::black;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(outline, 1));
    painter->drawRect(QRectF(-6, -6, 12, 12));
    painter->setPen(QPen(QColor(128, 128, 128), 1));
    painter->drawRect(QRectF(-5, -5, 10, 10));
}

void hcl_lut_cone_item_original_point::focusOutEvent(QFocusEvent*)
{
    repaint_views(*this);
}

void hcl_lut_cone_item_original_point::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    hcl_lut_cone* editor = editor_of(*point);
    if (editor != nullptr)
        editor->remember_values(*point);
    // Where the point's disc lies under the press, the point takes it (the marker is stacked above it).
    QTransform device;
    // The items keep their screen size, so the scene area they cover depends on the view's zoom.
    // The hit test below therefore needs the transform of the view whose viewport, the event's
    // widget, was pressed.
    if (event->widget() != nullptr)
        if (auto* v = qobject_cast<QGraphicsView*>(event->widget()->parentWidget()))
            device = v->viewportTransform();
    if (scene() != nullptr &&
        scene()->items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, device).contains(point)) {
        // An ignored press is offered to the item underneath, so the drag that follows moves the
        // target and not the source.
        event->ignore();
        return;
    }
    point->setSelected(true);
    QGraphicsItem::mousePressEvent(event);
    if (scene() != nullptr)
        scene()->update();
    if (point->on_selected)
        point->on_selected();
}

void hcl_lut_cone_item_original_point::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The press can leave just the marker selected; this selects the point again without clearing
    // the marker's selection.
    point->setSelected(true);
    drag_step(*point, false, *event);
    if (scene() != nullptr)
        scene()->update();
    report_change(*point);
}

void hcl_lut_cone_item_original_point::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (hcl_lut_cone* editor = editor_of(*point))
        editor->remember_values(*point);
    point->setSelected(true);
    QGraphicsItem::mouseReleaseEvent(event);
    if (scene() != nullptr)
        scene()->update();
    if (point->on_selected)
        point->on_selected();
}

int32_t automatic_radius(const std::vector<std::shared_ptr<hcl_lut_cone_item>>& points,
                         const hcl_lut_cone_item& point, int32_t lone_radius)
{
    float m = std::numeric_limits<float>::max();
    bool other = false;
    for (const auto& p : points) {
        // Compared by identity, so another point with the same source still counts, at distance 0.
        if (p.get() == &point)
            continue;
        other = true;
        // The squares are taken in float because 65535 squared does not fit a 32-bit int. Sources
        // that differ by 771 in red and 1028 in green give 1651225, and so a radius of 1285.
        const float dr = float(int(p->source.r) - int(point.source.r));
        const float dg = float(int(p->source.g) - int(point.source.g));
        const float db = float(int(p->source.b) - int(point.source.b));
        m = std::min(m, dr * dr + dg * dg + db * db);
    }
    // Without another point the square root of the float maximum does not fit an int; the caller says what
    // a lone point gets instead.
    if (!other)
        return lone_radius;
    // Coinciding sources give m = 0, which is raised to a radius of 1.
    return m <= 1.0f ? 1 : int32_t(std::sqrt(m));
}

} // namespace ov
