/*
 * Shows a scene in a zoomable view with a patterned background, a magnifier at the cursor and
 * hooks through which the owner handles input and painting. Mouse events update the cursor
 * history, the colour under the mouse and the magnifier patch, then call the hooks; paintEvent
 * stacks background, overlay, scene, owner's painting and magnifier in that order. A navigation
 * view on the same scene outlines the part the main view shows and recentres it on a click or
 * drag. A pixmap-like item draws a QImage through a pointer, skipping fully transparent pictures.
 */
#include "ov/graphics_view.h"

#include "ov/image_threaded_process.h"
#include "ov/image_unified.h"

#include "key_state/key_state.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace ov {
namespace {

const char* const background_texture_path = ":/gui/graphics_view/background.png";

// Qt's qRound on each axis: halves go up (2.5 → 3, −2.5 → −2).
QPoint rounded(const QPointF& position)
{
    return position.toPoint();
}

// Qt tiles an opaque texture without alpha several times faster than one in straight ARGB, and a premultiplied one
// still faster than straight; the tile is converted once for as long as it stays the same picture.
QBrush texture_brush(const QImage& texture)
{
    // One tile is kept, and a different picture replaces it. Null pictures, whose cache key is 0
    // like the start value here, return before the comparison. The statics have no lock, so this
    // belongs to the GUI thread.
    static qint64 converted_key = 0;
    static QBrush converted;
    if (texture.isNull())
        return QBrush(texture);
    if (texture.cacheKey() != converted_key) {
        // In ARGB32 each pixel can be read as a QRgb whatever format the picture came in. The
        // loops stop at the first pixel that is not opaque.
        QImage argb = texture.convertToFormat(QImage::Format_ARGB32);
        bool opaque = true;
        for (int y = 0; y < argb.height() && opaque; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width() && opaque; ++x)
                opaque = qAlpha(line[x]) == 255;
        }
        converted = QBrush(argb.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied));
        // The key is that of the picture passed in, not of the converted copy, as the next call
        // compares with what it is passed.
        converted_key = texture.cacheKey();
    }
    return converted;
}

QBrush background_brush(uint8_t mode, const QImage& texture)
{
    switch (mode) {
    case 0:
        return texture_brush(texture);
    case 1:
        return QBrush(QColor(255, 255, 255, 255));
    case 2:
        return QBrush(QColor(0, 0, 0, 255));
    // Other modes paint no background at all.
    default:
        return Qt::NoBrush;
    }
}

// The background goes under the content only, never into the empty margins around it.
void paint_background(QPainter& painter, const QGraphicsView& view, const QRectF& content, uint8_t mode,
                      const QImage& texture)
{
    painter.setBrush(background_brush(mode, texture));
    painter.setPen(Qt::NoPen);
    const QRect r = view.mapFromScene(content).boundingRect();
    // QPolygon's bounding rectangle counts both end points: content 100 wide at zoom 1 spans
    // points 0 to 100 and gives a width of 101, so one is taken off.
    painter.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
}

// A wheel step of 120 gives 1.2 and one of -120 gives 0.8. Deltas below -540 would bring the
// factor near or under zero and flip or flatten the view, so they count as one ordinary step, and
// so do those above 5400.
float wheel_factor(int delta)
{
    const float a = float(1 + delta / 600.0);
    if (a > 10)
        return 1.2f;
    if (a < 0.1)
        return 0.8f;
    return a;
}

} // namespace

graphics_view::graphics_view(QGraphicsScene* scene, bool wheel_zoom)
    : QGraphicsView(scene), wheel_zoom(wheel_zoom), background_texture(background_texture_path)
{
    key_state::install();
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    // Moves without a button reach the view only through a tracking viewport; the magnifier follows them.
    viewport()->setMouseTracking(true);
}

// Signals only a change of the horizontal scale, compared exactly. setTransform is not virtual, so
// base-class calls such as scale() and fitInView() do not pass here and emit nothing.
void graphics_view::set_transform(const QTransform& transform, bool combine)
{
    const double before = this->transform().m11();
    QGraphicsView::setTransform(transform, combine);
    const double after = this->transform().m11();
    if (after != before)
        emit zoom_level_changed(after);
}

// In the coordinates of the view, not of the viewport, and outside its bounds when the pointer is
// elsewhere.
QPoint graphics_view::cursor_position() const
{
    return mapFromGlobal(QCursor::pos());
}

void graphics_view::read_color_under_mouse(QPoint position)
{
    // The grab runs paintEvent for this one pixel, so the colour is the one shown on screen, with
    // background, overlay and the owner's painting, not the one stored in the scene's picture.
    const QImage pixel = viewport()->grab(QRect(position, QSize(1, 1))).toImage();
    // Without a picture the previous colour stays.
    if (pixel.isNull())
        return;
    const QRgb rgb = pixel.pixel(0, 0);
    color_under_mouse = pixel_argb(uint8_t(qRed(rgb)), uint8_t(qGreen(rgb)), uint8_t(qBlue(rgb)), 255);
}

void graphics_view::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = rounded(event->localPos());
    // A press starts the cursor history anew, so movement from before it does not count.
    cursor_prev2 = QPoint();
    cursor_now = cursor_prev = cursor_position();
    // Read before any hook runs, so the hooks find the colour at the press.
    read_color_under_mouse(position);
    last_position = position;
    // This hook comes before the scene handles the press, while on_mouse_press comes after it.
    if (event->button() == Qt::RightButton && on_right_button)
        on_right_button(true);
    QGraphicsView::mousePressEvent(event);
    if (on_mouse_press)
        on_mouse_press(event);
    if (on_mouse_activity)
        on_mouse_activity();
    press_position = position;
}

void graphics_view::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = rounded(event->localPos());
    read_color_under_mouse(position);
    if (event->button() == Qt::RightButton && on_right_button)
        on_right_button(false);
    QGraphicsView::mouseReleaseEvent(event);
    if (on_mouse_release)
        on_mouse_release(event);
    // A click is a release at most 9 pixels from the press, horizontal and vertical distance
    // added: (5, 4) counts, (5, 5) does not. It holds for every button and comes after
    // on_mouse_release.
    if (on_click && std::abs(press_position.x() - position.x()) + std::abs(press_position.y() - position.y()) <= 9)
        on_click(event);
    if (on_mouse_activity)
        on_mouse_activity();
}

void graphics_view::mouseMoveEvent(QMouseEvent* event)
{
    // Must be taken before cursor_now changes, or the old box would not be erased.
    const QRect box_before = magnifier_box();
    cursor_prev2 = cursor_prev;
    cursor_prev = cursor_now;
    cursor_now = cursor_position();
    const QPoint patch_centre = viewport()->mapFrom(this, cursor_now);
    // The 5 × 5 pixels around the cursor. The box starts 10 pixels to one side of the cursor or
    // ends 16 short of it, so the patch never contains the magnifier itself.
    magnifier_patch = viewport()->grab(QRect(patch_centre - QPoint(2, 2), QSize(5, 5)));
    // Only the box moves: repainting where it was and where it goes spares a whole frame per mouse move.
    if (show_magnifier)
        viewport()->update(QRegion(box_before) + magnifier_box());

    const QPoint position = rounded(event->localPos());
    if (key_state::space_down()) {
        // At scale 2 a drag of 5 pixels gives 2 scene units; last_position moves by 4, and the
        // remaining pixel counts in the next event. With Shift, 25 pixels give 1 unit and leave 5.
        const int dx = last_position.x() - position.x();
        const int dy = last_position.y() - position.y();
        const float s = float(transform().m11());
        // Only whole scene units move; the remainder stays in last_position for the next event. Shift makes
        // the motion ten times finer.
        int ix, iy;
        if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
            ix = int(dx / s / 10);
            iy = int(dy / s / 10);
            last_position = QPoint(int(last_position.x() - ix * s * 10), int(last_position.y() - iy * s * 10));
        } else {
            ix = int(dx / s);
            iy = int(dy / s);
            last_position = QPoint(int(last_position.x() - ix * s), int(last_position.y() - iy * s));
        }
        // The view does not move itself: the hook gets the distance and does the scrolling.
        if (on_space_drag)
            on_space_drag(ix, iy);
        // The viewport paints itself over the view: updating the view alone would not reach it.
        viewport()->update();
        // A space drag ends here: the colour is not read, and neither on_mouse_move,
        // on_mouse_activity nor the scene sees the event.
        return;
    }

    read_color_under_mouse(position);
    // The hook may clear this to keep the move from the scene and its items.
    bool pass_on = true;
    if (on_mouse_move)
        on_mouse_move(event, pass_on);
    if (on_mouse_activity)
        on_mouse_activity();
    if (pass_on)
        QGraphicsView::mouseMoveEvent(event);
    // Kept up to date without the space key too, so a drag starts from the current place and does
    // not jump.
    last_position = position;
}

void graphics_view::wheelEvent(QWheelEvent* event)
{
    // QGraphicsView's own wheel handling never runs: the wheel never scrolls this view.
    const float factor = wheel_factor(event->angleDelta().y());
    // With space held the view keeps its zoom and the factor only goes to the hook.
    if (key_state::space_down()) {
        if (on_space_wheel)
            on_space_wheel(factor);
        return;
    }
    if (!wheel_zoom)
        return;

    // Keeps the scene point under the mouse in place: it is noted, the view is scaled, and the
    // view is then recentred by the distance the point moved. If scaling takes it from x = 300 to
    // 320 in a view 400 wide, cx is 220 and centring there brings it back to 300, as far as the
    // scroll range allows.
    const QPointF scene_point = mapToScene(rounded(event->position()));
    scale(factor, factor);
    const QPoint moved = mapFromScene(scene_point);
    const QPoint mouse = rounded(event->position());
    // The scroll bars take about 5 pixels off the centre of the visible part.
    const int cx = width() / 2 + (moved.x() - mouse.x()) - (verticalScrollBar()->isVisible() ? 5 : 0);
    const int cy = height() / 2 + (moved.y() - mouse.y()) - (horizontalScrollBar()->isVisible() ? 5 : 0);
    centerOn(mapToScene(QPoint(cx, cy)));

    const QTransform t = transform();
    // The zoom stays within 0.01 to 10: at 9, a step of 1.2 gives 10.8 and is set back to 10 on
    // both axes. A mirrored view returns to the identity.
    const float s = float(t.m11());
    if (s < 0) {
        set_transform(QTransform(), false);
    } else if (s < 0.01 || s > 10) {
        const double limit = s < 0.01 ? 0.01 : 10.0;
        set_transform(QTransform(limit, t.m12(), t.m13(), t.m21(), limit, t.m23(), t.m31(), t.m32(), t.m33()), false);
    }
    // Called after the limits are applied, so the hook gets the final scale, even when the step
    // changed nothing.
    if (on_zoom_changed)
        on_zoom_changed(float(transform().m11()));
}

void graphics_view::keyPressEvent(QKeyEvent* event)
{
    QGraphicsView::keyPressEvent(event);
}

void graphics_view::keyReleaseEvent(QKeyEvent* event)
{
    QGraphicsView::keyReleaseEvent(event);
}

void graphics_view::focusOutEvent(QFocusEvent* event)
{
    // The event lives only as long as this call, so slots that use it need a direct connection.
    emit focus_out(event);
}

void graphics_view::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // The pointer is outside now, so the repaint leaves the magnifier out.
    cursor_now = cursor_position();
    viewport()->update();
}

void graphics_view::paintEvent(QPaintEvent* event)
{
    if (scene() == nullptr)
        return;
    {
        // The block closes this painter before the base class opens its own: a widget takes one
        // active painter at a time.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        if (paint_before)
            paint_before(painter);
        // Without the hook the rectangle is worked out from all items of the scene on each paint.
        paint_background(painter, *this, get_content_rect ? get_content_rect() : scene()->itemsBoundingRect(),
                         background_mode, background_texture);
        if (overlay_image != nullptr)
            painter.drawImage(0, 0, *overlay_image);
    }
    // Draws the scene over the background and overlay, so these show only where the items leave
    // them visible.
    QGraphicsView::paintEvent(event);
    if (paint_after) {
        QPainter painter(viewport());
        paint_after(painter);
    }
    // Comes last, so that the magnifier lies above everything the owner painted.
    paint_magnifier(event->region());
    if (navigation != nullptr)
        navigation->update();
}

QRect graphics_view::magnifier_box() const
{
    const int x = cursor_now.x();
    const int y = cursor_now.y();
    // A null rectangle stands for no magnifier, both when it is off and when the cursor is outside
    // the view. mouseMoveEvent and paint_magnifier share this geometry, so the area updated is the
    // area drawn.
    if (!show_magnifier || x < 0 || x > width() || y < 0 || y > height())
        return QRect();
    // Near the right or bottom edge the box flips to the upper left of the cursor.
    const QPoint at = viewport()->mapFrom(this, cursor_now);
    // In a view 400 wide the box lies right of the cursor up to x = 290, as 300 is still below
    // 301; from 291 on it goes 90 pixels to the left. Each axis is decided by itself.
    return QRect(at.x() + (x + 10 < width() - 99 ? 10 : -90), at.y() + (y + 10 < height() - 99 ? 10 : -90), 74, 74);
}

void graphics_view::paint_magnifier(const QRegion& region)
{
    const QRect box = magnifier_box();
    // The grabs for the colour under the mouse and the patch paint small pieces away from the box.
    if (box.isNull() || !region.intersects(box))
        return;
    const int bx = box.x();
    const int by = box.y();

    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 255));
    painter.drawRoundedRect(QRectF(bx, by, 74, 74), 10, 10, Qt::AbsoluteSize);

    // The hook's pixmap takes the place of the grabbed patch, both for the picture and for the
    // average colour.
    const QPixmap patch = get_magnifier_pixmap ? get_magnifier_pixmap() : magnifier_patch;
    image_unified<image_crossbreed> pixels(patch.toImage().convertToFormat(QImage::Format_ARGB32));
    const pixel_argb average = pixels.average_color();
    // The average colour of the patch is kept in the member and also used for the ring around the
    // picture.
    magnifier_color = QColor(average.r, average.g, average.b, 255);

    painter.setPen(QPen(magnifier_color, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(bx + 5, by + 5, 64, 64), 5, 5, Qt::AbsoluteSize);
    // 5 pixels are stretched to 55, so each becomes a cell of 11.
    painter.drawPixmap(QRect(bx + 10, by + 10, 55, 55), patch);

    // Each line marks the last pixel row or column of a magnified cell.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 0, 255), 1));
    // The picture starts at bx + 10, so its first cell ends at bx + 20 and the fifth at bx + 64,
    // which is also the picture's last column.
    for (int k = 0; k < 5; ++k) {
        painter.drawLine(bx + 20 + 11 * k, by + 10, bx + 20 + 11 * k, by + 64);
        painter.drawLine(bx + 10, by + 20 + 11 * k, bx + 64, by + 20 + 11 * k);
    }
}

void graphics_view::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers moves and the drop only after an accepted enter, so this handler, the next one
    // and dropEvent have to test the same hook.
    if (on_drop)
        event->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(event);
}

void graphics_view::dragMoveEvent(QDragMoveEvent* event)
{
    // QGraphicsView asks the scene on every move, and a scene without drop targets refuses the drop.
    if (on_drop)
        event->acceptProposedAction();
    else
        QGraphicsView::dragMoveEvent(event);
}

void graphics_view::dropEvent(QDropEvent* event)
{
    if (on_drop)
        on_drop(event);
    else
        QGraphicsView::dropEvent(event);
}

// Only the pointers are kept, and each paint reads through them, so both pictures must stay alive
// as long as the item uses them.
scene_image::scene_image(QImage* image, QImage* background) : background(background), image(image)
{
    if (image != nullptr)
        painted_rect = QRectF(0, 0, image->width(), image->height());
}

QRectF scene_image::boundingRect() const
{
    // Without a picture the item still has a small area, so its rectangle is not empty.
    if (image == nullptr)
        return QRectF(0, 0, 1, 1);
    return QRectF(0, 0, image->width(), image->height());
}

// The background is stretched over the image's full area, while the image itself goes to its
// offset and scaled size. The transparency test counts only in SourceOver mode, since in other
// modes transparent pixels can change what lies below.
void scene_image::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (image == nullptr)
        return;
    const int w = image->width();
    const int h = image->height();
    if (background != nullptr)
        painter->drawImage(QRectF(0, 0, w, h), *background);
    // The image area's placeholder is a transparent picture of the full image's size: blending it would cost
    // more than the rest of the frame and change nothing.
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver || !invisible(*image))
        painter->drawImage(QRectF(offset_x, offset_y, int(w * scale), int(h * scale)), *image,
                           QRectF(image->rect()));
    painted_rect = QRectF(0, 0, w, h);
}

bool scene_image::invisible(const QImage& picture)
{
    // The key changes when the picture is written through QImage's own functions, so each content
    // is scanned once. Writing through a raw pointer kept from earlier does not change it.
    if (picture.cacheKey() == checked_key)
        return checked_invisible;
    bool none_shows = false;
    const QImage::Format format = picture.format();
    // Pictures in other formats are not scanned and count as visible.
    if (!picture.isNull() &&
        (format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied)) {
        none_shows = true;
        const int w = picture.width();
        for (int y = 0; y < picture.height() && none_shows; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(picture.constScanLine(y));
            // The pixels of a row are combined with OR, so the top byte stays 0 only if every
            // alpha in the row is 0: one pixel of 0x01000000 is enough to end the scan.
            quint32 alpha = 0;
            for (int x = 0; x < w; ++x)
                alpha |= line[x];
            none_shows = (alpha & 0xFF000000u) == 0;
        }
    }
    checked_key = picture.cacheKey();
    checked_invisible = none_shows;
    return none_shows;
}

void scene_image::set_image(QImage* new_image)
{
    // Must come before the pointer changes: boundingRect reads the size through it, and the scene
    // needs the old area to keep its index right and clear it.
    prepareGeometryChange();
    image = new_image;
    update();
}

void scene_image::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (on_press)
        on_press(event);
    // The base class decides last: for an item neither selectable nor movable it ignores the
    // press, even if the hook accepted it.
    QGraphicsItem::mousePressEvent(event);
}

// Takes over the scene the main view has now; a scene set there later is not followed. The main
// view is read at once and in each paint, so it must not be null and must outlive this view.
graphics_view_navigation::graphics_view_navigation(QGraphicsView* main_view, bool fixed_size)
    : QGraphicsView(main_view->scene()), main_view(main_view), background_texture(background_texture_path),
      fixed_size(fixed_size)
{
    // A plain QGraphicsView works as main view too, but does not know this one and so does not ask
    // it to update.
    if (auto* view = qobject_cast<graphics_view*>(main_view))
        view->navigation = this;
    if (fixed_size)
        setFixedSize(240, 150);
}

void graphics_view_navigation::set_style_sheet(const QString& sheet)
{
    base_style_sheet = sheet.trimmed();
    // The colour is appended as one more declaration, so the sheet must end in a semicolon and
    // hold plain declarations without selectors: "border: none" becomes "border: none;".
    if (!base_style_sheet.endsWith(QLatin1Char(';')))
        base_style_sheet += QLatin1Char(';');
    apply_style();
}

void graphics_view_navigation::set_background_color(const QColor& color)
{
    background_color = color;
    apply_style();
}

void graphics_view_navigation::apply_style()
{
    // Standing last, this colour wins over a background-color given in the base sheet.
    setStyleSheet(base_style_sheet + QStringLiteral("background-color: rgba(%1, %2, %3, %4);")
                                         .arg(qBound(0, background_color.red(), 255))
                                         .arg(qBound(0, background_color.green(), 255))
                                         .arg(qBound(0, background_color.blue(), 255))
                                         .arg(qBound(0, background_color.alpha(), 255)));
}

void graphics_view_navigation::center_main_view(const QPointF& position)
{
    // From a pixel of this view to the scene point under it, which then becomes the centre of the
    // main view.
    main_view->centerOn(mapToScene(rounded(position)));
}

void graphics_view_navigation::mousePressEvent(QMouseEvent* event)
{
    QGraphicsView::mousePressEvent(event);
    center_main_view(event->localPos());
}

void graphics_view_navigation::mouseMoveEvent(QMouseEvent* event)
{
    QGraphicsView::mouseMoveEvent(event);
    // Moves count only with a button held, so the main view follows a drag but not a passing
    // pointer.
    if (event->buttons() != Qt::NoButton)
        center_main_view(event->localPos());
}

void graphics_view_navigation::paintEvent(QPaintEvent* event)
{
    if (scene() == nullptr)
        return;
    if (!fixed_size) {
        const QSizeF content = scene()->itemsBoundingRect().size();
        const float w = float(content.width());
        const float h = float(content.height());
        if (w > 0) {
            // Fits the content's proportions into 240 × 150. Content of 480 × 600 first becomes
            // 240 × 300, then is halved again to 120 × 150.
            const float f = w / 240;
            float nw = w / f;
            float nh = h / f;
            if (nh > 150) {
                const float k = nh / 150;
                nw /= k;
                nh /= k;
            }
            setFixedSize(int(nw), int(nh));
        } else {
            setFixedSize(240, 150);
        }
    }

    const int mw = main_view->width();
    const int mh = main_view->height();
    // The main view's visible area goes from its pixels to the scene and from there to pixels of
    // this view. Both corners belong to the rectangle: a main view of 400 × 300 gives (2, 2) to
    // (391, 281).
    const QRectF visible_in_scene =
        main_view->mapToScene(QRect(QPoint(2, 2), QPoint(mw - 9, mh - 19))).boundingRect();
    const QRect visible = mapFromScene(visible_in_scene).boundingRect();

    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        auto* view = qobject_cast<graphics_view*>(main_view);
        // Uses the same content rectangle as the main view, so both put the background under the
        // same part of the scene.
        const QRectF content = view != nullptr && view->get_content_rect ? view->get_content_rect()
                                                                         : scene()->itemsBoundingRect();
        paint_background(painter, *this, content, background_mode, background_texture);
        if (overlay_image != nullptr)
            painter.drawImage(0, 0, *overlay_image);
    }
    QGraphicsView::paintEvent(event);

    QPainter painter(viewport());
    painter.setBrush(Qt::NoBrush);
    // A dark frame with a light one 2 pixels outside it, so the outline shows on bright and dark
    // content alike.
    painter.setPen(QPen(QColor(0, 0, 0, 150), 2));
    painter.drawRect(visible);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 2));
    painter.drawRect(visible.adjusted(-2, -2, 2, 2));
}

// The corner is painted at once, not queued. For a shown navigation view that paint also sets its
// fixed size, so the fit has to come after it. The fit stretches each axis by itself, so the whole
// content fills the view even if its proportions differ.
void repaint_and_fit(QGraphicsView* view)
{
    // A paint event sent by hand would paint outside the widget's paint cycle; repaint delivers the same region.
    view->viewport()->repaint(QRect(QPoint(0, 0), QPoint(9, 9)));
    if (view->scene() != nullptr)
        view->fitInView(view->scene()->itemsBoundingRect(), Qt::IgnoreAspectRatio);
}

} // namespace ov
