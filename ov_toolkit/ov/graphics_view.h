#pragma once

#include "ov/pixel.h"

#include <QColor>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>

namespace ov {

/// The toolkit's image viewport: wheel zoom about the mouse, the colour under the mouse, a magnifier for colour
/// picking, an overlay image painted under the scene items, a background painted under the content only, and
/// hooks through which clients take part in mouse, wheel, paint and drop handling. Holding Space turns the
/// wheel and mouse drags over to `on_space_wheel` and `on_space_drag`. GUI thread only.
class graphics_view : public QGraphicsView {
    Q_OBJECT
public:
    /// A view on `scene` (may be null), without a parent; wheel focus and mouse tracking on. The first view
    /// made installs the application's Space-key filter.
    graphics_view(QGraphicsScene* scene, bool wheel_zoom);

    /// Sets the transform (combined with the current one when `combine`) and emits `zoom_level_changed` with
    /// the new horizontal scale when that changed.
    void set_transform(const QTransform& transform, bool combine);

    pixel_argb color_under_mouse{0xFF000000u}; ///< the view's own rendering at the mouse, alpha 255
    bool wheel_zoom;                           ///< wheel zoom enabled
    bool show_magnifier = false;               ///< draw the magnifier next to `cursor_now`
    QPoint cursor_now, cursor_prev, cursor_prev2; ///< last three cursor positions in view coordinates
    std::function<QPixmap()> get_magnifier_pixmap; ///< source of the magnifier's patch; `magnifier_patch` when empty
    std::function<void(QDropEvent*)> on_drop;      ///< takes over drag and drop when set
    QPixmap magnifier_patch;                       ///< 5×5 grab around the cursor, renewed on every mouse move
    QColor magnifier_color;                        ///< average colour of the last magnifier patch (its ring)
    std::function<void(float)> on_zoom_changed;    ///< new horizontal scale after a wheel zoom or a view update
    std::function<void(int, int)> on_space_drag;   ///< whole scene units moved while Space is held
    std::function<void(float)> on_space_wheel;     ///< zoom factor of a wheel step while Space is held
    std::function<void(bool)> on_right_button;     ///< right button pressed (true) or released (false)
    std::function<QRectF()> get_content_rect;      ///< scene rectangle under the background; items' bounds when empty
    std::function<void()> on_mouse_activity;       ///< after every press, release and non-Space move
    QPoint press_position;                         ///< rounded position of the last press
    std::function<void(QMouseEvent*)> on_mouse_press;
    std::function<void(QMouseEvent*)> on_mouse_release;
    std::function<void(QMouseEvent*)> on_click; ///< a release within 9 pixels (Manhattan) of the press
    /// Before QGraphicsView's move handling; clearing the flag skips it (no hand-drag scrolling).
    std::function<void(QMouseEvent*, bool&)> on_mouse_move;
    std::function<void(QPainter&)> paint_before; ///< first thing of every paint, antialiased viewport painter
    std::function<void(QPainter&)> paint_after;  ///< after the scene, on a second viewport painter
    QPointer<QWidget> navigation;                ///< repainted after each paint; set by graphics_view_navigation
    uint8_t background_mode = 0;                 ///< 0 texture, 1 white, 2 black, other: none
    QImage background_texture;                   ///< brush texture of mode 0
    QImage* overlay_image = nullptr;             ///< drawn unscaled at the viewport origin under the items; not owned
    QPoint last_position; ///< rounded position of the last mouse event; Space drags advance it by whole units

signals:
    void zoom_level_changed(double new_zoom);
    void focus_out(QFocusEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPoint cursor_position() const;
    void read_color_under_mouse(QPoint position);
    /// The magnifier's box in viewport coordinates; null when it is not drawn.
    QRect magnifier_box() const;
    void paint_magnifier(const QRegion& region);
};

/// The one item of the image scene: `background` stretched over the image's rectangle, then `image` at its
/// offset and scale. Its bounds give the scene its extent. GUI thread only.
class scene_image : public QGraphicsItem {
public:
    /// An item without a parent on the two images (either may be null); not owned.
    scene_image(QImage* image, QImage* background);

    /// (0, 0, width, height) of `image`, or (0, 0, 1, 1) without one.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// Points the item at `new_image` (not owned), telling the scene that the bounds may have changed; call it
    /// also when the image pointed to changed its size.
    void set_image(QImage* new_image);

    QImage* background;                                        ///< drawn under the image; not owned
    QImage* image;                                             ///< the displayed image; not owned
    float scale = 1.0f;                                        ///< size factor of the drawn image
    int offset_x = 0, offset_y = 0;                            ///< top-left of the drawn image
    std::function<void(QGraphicsSceneMouseEvent*)> on_press;   ///< press hook
    QRectF painted_rect;                                       ///< (0, 0, width, height) of the image last painted

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    /// True when `picture` has alpha and no pixel of it shows; the answer is kept for its cache key, which
    /// changes with every write to the picture.
    bool invisible(const QImage& picture);
    qint64 checked_key = 0;
    bool checked_invisible = false;
};

/// The navigator's thumbnail: the main view's scene in small, with the main view's visible part outlined;
/// clicking or dragging re-centres the main view there. GUI thread only.
class graphics_view_navigation : public QGraphicsView {
    Q_OBJECT
public:
    /// A view on the main view's scene, without a parent, registered as its `navigation`; 240×150 fixed when
    /// `fixed_size`, else sized to the scene's aspect on every paint.
    graphics_view_navigation(QGraphicsView* main_view, bool fixed_size);

    /// Stores the sheet trimmed and ending in ";", then applies the style.
    void set_style_sheet(const QString& sheet);
    /// Stores the colour, then applies the style.
    void set_background_color(const QColor& color);

    QGraphicsView* main_view;
    uint8_t background_mode = 0; ///< as in graphics_view
    QImage background_texture;
    QImage* overlay_image = nullptr; ///< drawn at the viewport origin under the scene; not owned
    bool fixed_size;
    QString base_style_sheet = QStringLiteral("border:none;");
    QColor background_color{0, 0, 0, 255};

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void apply_style();
    void center_main_view(const QPointF& position);
};

/// Paints the view's corner (0, 0)–(9, 9) at once, then fits all of its scene's items into it, aspect ignored.
void repaint_and_fit(QGraphicsView* view);

} // namespace ov
