// The external view: a second window with a picture of its own, managed for its own screen, without the look.
#include "main_window.h"

#include "display_copy.h"
#include "vx_widget_image_area.h"

#include "ov/graphics_view.h"
#include "ov/timer.h"
#include "ov/view_widget.h"
#include "ov/widget_image_area.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QShortcut>

// The window is built on the first call only and kept in external_area. Every call, the first
// included, ends by flipping its visibility, so later calls hide and show the same window with its
// picture, hooks and connections intact.
void MainWindow::open_external_view()
{
    if (external_area == nullptr) {
        auto* area = new vx_widget_image_area(nullptr, false, true, false);
        external_area = area;
        area->setMinimumSize(400, 400);
        area->resize(800, 600);
        area->setWindowTitle(tr("External View"));
        // Colour picks work in the external view as in the main one.
        area->on_press = [this, area](QMouseEvent* e) { pick_color(e, area); };
        area->on_release = [this] { finish_pick_on_release(); };
        area->on_move = [this](QMouseEvent* e) { track_pick_cursor(e); };
        ov::graphics_view* view = area->view_widget->view;
        view->background_mode = 2;
        // Fetched before the last picture is loaded below, because both load handlers work with
        // screen_profile_external.
        screen_profile_external = profile_helper_external.get_profile(area);

        // Connected inside the creation block, so toggling the window never adds a second
        // connection and one profile change is handled once.
        connect(&profile_helper_external, &ov::monitor_profile_helper::profile_changed, this,
                &MainWindow::on_external_profile_changed);
        connect(area, &ov::widget_image_area::moved, this, [this] { profile_helper_external.check_screen(external_area); });
        area->on_render = [this] { update_image_external(); };
        view->paint_before = [this](QPainter&) { on_external_view_painted(); };
        area->on_image_loaded = [this](ov::image_unified<ov::image_freeimage>& image) {
            image.set_icc_profile(screen_profile_external);
        };
        connect(area, &ov::widget_image_area::signal_image_load, this, [this](const QString&) { on_external_image_loaded(); });
        auto* paste = new QShortcut(QKeySequence::Paste, area);
        // Window context makes the shortcut fire only while the external window is active, so the
        // same keys can paste into the main view elsewhere.
        paste->setContext(Qt::WindowShortcut);
        connect(paste, &QShortcut::activated, this, [this] { paste_image_external(); });

        const QString last = settings.value(QStringLiteral("settings_file_last_image_external"), QString()).toString();
        if (!last.isEmpty() && QFileInfo(last).isFile())
            area->load_file(last);
    }
    // Runs for the first call too, after the hooks and the last picture are set up.
    external_area->setVisible(!external_area->isVisible());
}

// Copies display_image into view_image through the screen's LUT and schedules a repaint. While a
// pick is active, a null LUT is passed instead of display_lut_external.
void MainWindow::update_image_external()
{
    if (external_area == nullptr)
        return;
    ov::timer timer("update_image_external");
    const QImage& picture = external_area->display_image;
    auto& displayed = external_area->view_image;
    // The buffer is reused as long as the sizes match. A null picture leaves it empty, and the
    // copy below is then skipped.
    if (displayed.size() != picture.size()) {
        displayed = ov::image_unified<ov::image_crossbreed>();
        if (!picture.isNull()) {
            // The constructor shows the out-of-memory box when the picture cannot be had.
            ov::image_unified<ov::image_crossbreed> fresh(picture.width(), picture.height(), false);
            // A failed allocation gives a size other than the picture's. The method then leaves
            // view_image empty and returns without asking for a repaint.
            if (fresh.size() != picture.size())
                return;
            displayed = std::move(fresh);
        }
    }
    if (!displayed.isNull())
        copy_through_display_lut(displayed, picture, pick_mode == 0 ? display_lut_external.get() : nullptr);
    external_area->view_widget->view->viewport()->update();
    external_area->update();
}

// Takes over the profile handle: the old one is closed here and the new one kept until the next
// change. The LUT update has to precede the render, which reads display_lut_external.
void MainWindow::on_external_profile_changed(cmsHPROFILE profile, QString description)
{
    qDebug() << "External view color profile changed to:" << description;
    if (screen_profile_external != nullptr)
        cmsCloseProfile(screen_profile_external);
    screen_profile_external = profile;
    if (external_area != nullptr)
        external_area->loaded_image.set_target_profile(screen_profile_external);
    update_icc_lut_external();
    update_image_external();
}

void MainWindow::on_external_view_painted()
{
    const QTransform now = external_area->view_widget->view->viewportTransform();
    // A repaint renders again only if the view was panned or zoomed. The new transform is stored
    // first, because update_image_external schedules another paint; that paint finds the
    // transforms equal and the cycle ends.
    if (now != last_external_transform) {
        last_external_transform = now;
        update_image_external();
    }
}

void MainWindow::on_external_image_loaded()
{
    external_area->loaded_image.set_target_profile(screen_profile_external);
    update_icc_lut_external();
    update_image_external();
    // The view gets the address of view_image, so the picture is rendered before it is handed
    // over.
    external_area->view_widget->set_image(&external_area->view_image, true);
    // Pending events are handled before and after the view update. Other handlers can run inside
    // these calls, on_external_view_painted among them.
    QApplication::processEvents();
    external_area->view_widget->update_view(true);
    QApplication::processEvents();
}
