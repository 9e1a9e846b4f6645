// The build-time artwork: every picture the program shows is drawn here and compiled into the resources.
//
// Adding pictures: write a function that returns your area's list (see widget_pictures in widgets.cpp), one
// entry per picture with its resource path (without the leading ":/") and a function that draws it, declare it
// below and append it in all_pictures() in main.cpp. Draw with the helpers here; every picture must come out as
// a non-null 32-bit ARGB image (canvas() gives one), so the PNG written is 8-bit RGBA.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

namespace artwork {

struct picture {
    QString path;                 // resource path, e.g. "gui/button/dark_normal.png"
    std::function<QImage()> draw; // called once per build
};

/// The pictures of the toolkit's widgets (buttons, faders, dial, check boxes, panels, fold panels, About box).
std::vector<picture> widget_pictures();
/// The plug-in editor's pictures, named by file name as its kit asks for them (written flat by --editor).
std::vector<picture> editor_pictures();
/// The image view's pictures (background texture, image area icons, navigator pictures).
std::vector<picture> image_view_pictures();

/// The cone editor's tool icons, preset colour wheels and falloff curves.
std::vector<picture> cone_editor_pictures();
/// The main window's pictures (program icon and logos, header strip, top bar and hatching icons, pipette cursor).
std::vector<picture> main_window_pictures();

/// A transparent ARGB32 picture of the given size.
QImage canvas(int width, int height);

/// A picture drawn by `paint` on a transparent canvas, with antialiasing on.
QImage drawn(int width, int height, const std::function<void(QPainter&)>& paint);

/// A film strip: `frames` pictures of `frame.size()`, frame f at `frame` moved by f·pitch down (or right when
/// `horizontal`), on a canvas exactly large enough to hold the last frame's rectangle plus `frame`'s left and
/// top offsets on the far sides. `paint` draws one frame into its rectangle; t runs 0..1 over the frames.
QImage film_strip(int frames, int pitch, QRect frame, bool horizontal,
                  const std::function<void(QPainter&, QRect, double t)>& paint);

/// A border image for "border-image: url(...) 3 stretch": a square of `size` with a one-pixel `edge`, a
/// one-pixel inner `bevel` line and `fill` inside; `topless` leaves the top edge open.
QImage frame_picture(int size, QColor edge, QColor bevel, QColor fill, bool topless = false);

/// The program's mark: two cones meeting at a hue ring, centred on `c`, ring radius `r`.
void bicone(QPainter& p, QPointF c, double r);

} // namespace artwork
