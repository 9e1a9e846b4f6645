// Colour picking: the cone editor's pipettes take the mean colour of a 5 × 5 square of the image on screen.
#include "main_window.h"

#include "ov/graphics_view.h"
#include "ov/hcl_lut_cone.h"
#include "ov/view_widget.h"
#include "ov/widget_image_area.h"

#include <QMouseEvent>

namespace {

// Every device pixel counts, so a HiDPI screen's 10 × 10 grab of the square averages the same picture.
ov::pixel_argb mean_color(QWidget* widget, QPoint centre)
{
    // The square reaches two pixels to each side of the centre and is clipped to the widget, so at
    // an edge the mean covers only pixels that exist: a centre of (0, 0) leaves the 3 × 3 square
    // from (0, 0) to (2, 2).
    const QRect square = QRect(centre - QPoint(2, 2), QSize(5, 5)).intersected(widget->rect());
    if (square.isEmpty())
        return ov::pixel_argb(0, 0, 0, 255);
    // In ARGB32 each pixel is one QRgb, which is what lets the loop below read a scan line as an
    // array of them.
    const QImage grabbed = widget->grab(square).toImage().convertToFormat(QImage::Format_ARGB32);
    uint64_t r = 0, g = 0, b = 0;
    const int64_t count = int64_t(grabbed.width()) * grabbed.height();
    // A grab that yields no image has a count of 0, which must not reach the divisions below.
    if (count == 0)
        return ov::pixel_argb(0, 0, 0, 255);
    for (int y = 0; y < grabbed.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(grabbed.constScanLine(y));
        for (int x = 0; x < grabbed.width(); ++x) {
            r += uint64_t(qRed(row[x]));
            g += uint64_t(qGreen(row[x]));
            b += uint64_t(qBlue(row[x]));
        }
    }
    // Integer division drops the fraction: a red sum of 1003 over 25 pixels gives 40. A mean of
    // 8-bit values stays within 0 to 255, so the casts lose nothing.
    return ov::pixel_argb(uint8_t(r / uint64_t(count)), uint8_t(g / uint64_t(count)), uint8_t(b / uint64_t(count)),
                          255);
}

QPoint rounded(const QPointF& p) { return QPoint(qRound(p.x()), qRound(p.y())); }

} // namespace

// The list is built on each call because either area may be absent; it can be empty, and it does
// not own the views.
std::vector<ov::graphics_view*> MainWindow::pick_views() const
{
    std::vector<ov::graphics_view*> views;
    if (image_area != nullptr)
        views.push_back(image_area->view_widget->view);
    if (external_area != nullptr)
        views.push_back(external_area->view_widget->view);
    return views;
}

// Both windows get the pipette, and the views stop hand-dragging, since ScrollHandDrag would show
// its own hand cursor and turn the press into a scroll. Switching off sets ScrollHandDrag whatever
// the mode was before.
void MainWindow::set_pick_cursor(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(external_area)}) {
        if (w == nullptr)
            continue;
        if (on)
            w->setCursor(pipette_cursor);
        else
            w->unsetCursor();
    }
    for (ov::graphics_view* view : pick_views())
        view->setDragMode(on ? QGraphicsView::NoDrag : QGraphicsView::ScrollHandDrag);
}

void MainWindow::on_cone_pick_request(std::function<void(ov::pixel_argb)> receiver, bool show_original)
{
    start_color_pick(std::move(receiver), show_original);
}

// Arms one pick; a second call before the press replaces the receiver. The eye button and
// pick_mode are set before the pictures are rendered, because make_render_job copies both into the
// job.
void MainWindow::start_color_pick(std::function<void(ov::pixel_argb)> callback, bool show_original)
{
    for (ov::graphics_view* view : pick_views())
        view->show_magnifier = true;
    if (show_original)
        image_area->eye_button->setChecked(true);
    pick_mode = 1;
    update_image();
    if (external_area != nullptr)
        update_image_external();
    pick_callback = std::move(callback);
    set_pick_cursor(true);
}

void MainWindow::mousePressEvent(QMouseEvent* e)
{
    // Sampled before pick_color runs, which renders the pictures anew when it ends the pick.
    picked_color = mean_color(this, rounded(e->localPos()));
    pick_color(e);
    ov::main_window::mousePressEvent(e);
}

void MainWindow::pick_color(QMouseEvent* e, QWidget* external_view)
{
    if (pick_mode == 0)
        return;
    // A press on the external view delivers the colour under the cursor there.
    const ov::pixel_argb color =
        external_view != nullptr ? mean_color(external_view, rounded(e->localPos())) : picked_color;
    // Cleared before the callback, so that a render started from it already carries pick mode 0
    // and a nested call of pick_color returns at once.
    pick_mode = 0;
    if (pick_callback)
        pick_callback(color);
    set_pick_cursor(false);
    end_color_pick();
}

// Ends a pick after its colour was delivered and also when Escape cancels it; the receiver is not
// called here. Cursor and mode are reset again because the Escape path comes straight here.
void MainWindow::end_color_pick()
{
    set_pick_cursor(false);
    pick_mode = 0;
    update_image();
    if (external_area != nullptr)
        update_image_external();
    for (ov::graphics_view* view : pick_views())
        view->show_magnifier = false;
    if (external_area != nullptr)
        external_area->view_widget->view->viewport()->update();
    image_area->eye_button->setChecked(false);
    update();
}

void MainWindow::mouseMoveEvent(QMouseEvent* e)
{
    // Runs for every move, pick or not, and is also called directly from event() for hover moves.
    const QPoint at = rounded(e->localPos());
    pick_sample = grab(QRect(at - QPoint(2, 2), QSize(5, 5)));
    if (cone_editor != nullptr)
        cone_editor->view->viewport()->update();
    track_pick_cursor(e);
    ov::main_window::mouseMoveEvent(e);
}

void MainWindow::track_pick_cursor(QMouseEvent* e)
{
    if (pick_mode == 0)
        return;
    for (ov::graphics_view* view : pick_views()) {
        // Each view has its own coordinates and one may be in another window, so the shared global
        // position is mapped per view.
        view->cursor_now = view->mapFromGlobal(e->globalPos());
        view->viewport()->update();
    }
}

void MainWindow::mouseReleaseEvent(QMouseEvent* e)
{
    finish_pick_on_release();
    ov::main_window::mouseReleaseEvent(e);
}

void MainWindow::finish_pick_on_release()
{
    if (pick_mode != 0)
        set_pick_cursor(false);
    pick_mode = 0;
    // Rendered on every release, with or without a pick: calc_lut takes no undo entry while a
    // mouse button is held, so a render after the release can record the finished change.
    update_image();
    if (external_area != nullptr)
        update_image_external();
}
