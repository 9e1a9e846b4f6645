#include "main_window.h"

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/hcl_lut_cone.h"
#include "ov/histogram.h"
#include "ov/navigator_zoom_widget.h"
#include "ov/timer.h"
#include "ov/widget_image_area.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <iostream>
#include <utility>

look_settings MainWindow::current_look_settings() const
{
    auto position = [](const ov::fader* f) { return f != nullptr ? f->value() : 0; };
    auto checked = [](const ov::checkbox* c) { return c != nullptr && c->isChecked(); };
    look_settings s;
    s.protect = position(protect_fader);
    s.boost = position(boost_fader);
    s.hue = position(skintone_hue_fader);
    s.chroma = position(chroma_fader);
    s.luminance = position(luminance_fader);
    s.contrast = position(contrast_fader);
    s.chroma_x8 = checked(chroma_x8);
    s.luminance_x8 = checked(luminance_x8);
    s.contrast_x8 = checked(contrast_x8);
    return s;
}

void MainWindow::calc_lut(bool final_output)
{
    ov::timer timer("calc_lut");
    // The undo entry is the controls' state, so it can be taken before the LUT work; a drag in progress makes
    // none.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        push_undo_state();
    if (!loading_preset && preset_combo != nullptr) {
        preset_combo->setCurrentText(QString());
        preset_combo->setCurrentIndex(-1);
    }
    // The cone's points first; the show-influence marking only in the live view.
    cone_editor->cone_model->fill_lut(working_lut, final_output);
    calc_lut_stages(working_lut, current_look_settings(),
                    {skin_weights_a, skin_weights_b, hue_red_lut, hue_yellow_lut});
}

render_job MainWindow::make_render_job(const ::render_window& window, bool final_output) const
{
    render_job job;
    job.lut = working_lut.lattice.data();
    job.source = image_area->loaded_image.readable_rows();
    job.window = window;
    job.display_lut = display_lut.get();
    job.final = final_output;
    job.show_original = image_area->eye_button != nullptr && image_area->eye_button->isChecked();
    job.hatching = hatching_button != nullptr && hatching_button->isChecked();
    job.pick_mode = pick_mode;
    return job;
}

namespace {

// Gives `picture` the size `size` (a new picture when it differs); false when it could not be had (the image
// class has shown the out-of-memory box).
bool fit_picture(ov::image_unified<ov::image_crossbreed>& picture, QSize size)
{
    if (picture.pixel_width() == size.width() && picture.pixel_height() == size.height())
        return !picture.isNull() || size.isEmpty();
    if (size.isEmpty()) {
        picture = ov::image_unified<ov::image_crossbreed>();
        return true;
    }
    ov::image_unified<ov::image_crossbreed> fresh(size.width(), size.height(), false);
    picture = std::move(fresh);
    return !picture.isNull();
}

// The window of the loaded image that a view shows, from its viewport's corners mapped into the scene.
::render_window window_of(QGraphicsView* view, QSize image)
{
    const QSize size = view->viewport()->size();
    return view_render_window(view->mapToScene(QPoint(0, 0)), view->mapToScene(QPoint(size.width(), size.height())),
                              image, view->transform().m11());
}

} // namespace

void MainWindow::update_image()
{
    ov::timer timer("update_image");
    calc_lut(false);
    timer.checkpoint("calc_lut");
    render_pictures(timer);
}

void MainWindow::render_pictures(ov::timer& timer)
{
    const bool loaded = image_area != nullptr && image_area->loaded_image.is_valid();
    // Until the window is shown or a view painted, nothing is seen and the views have no final size: the
    // pictures are rendered once, then. The main view's picture exists already, as the image area shows the one
    // it has.
    if (loaded && !pictures_seen) {
        pictures_wait_for_show = true;
        fit_picture(image_area->view_image, image_area->view_widget->view->viewport()->size());
        return;
    }
    pictures_wait_for_show = false;
    refresh_resulting_histogram();
    timer.checkpoint("refresh_resulting_histogram");
    if (!loaded) {
        update();
        return;
    }
    const QSize image(image_area->loaded_image.pixel_width(), image_area->loaded_image.pixel_height());

    QGraphicsView* main_view = image_area->view_widget->view;
    if (fit_picture(image_area->view_image, main_view->viewport()->size())) {
        const ::render_window window = window_of(main_view, image);
        render_window = window;
        timer.checkpoint("A");
        render_image(image_area->view_image, make_render_job(window, false));
        timer.checkpoint("image_displayed");
    }
    if (navigator != nullptr) {
        QGraphicsView* thumbnail = navigator->navigation;
        if (fit_picture(image_area->navigator_image, thumbnail->viewport()->size())) {
            const ::render_window window = window_of(thumbnail, image);
            render_window = window;
            timer.checkpoint("B");
            render_image(image_area->navigator_image, make_render_job(window, false));
            timer.checkpoint("image_displayed_navigator");
        }
        thumbnail->viewport()->update();
    }
    main_view->viewport()->update();
    update();
}

void MainWindow::refresh_resulting_histogram()
{
    for (auto& bins : histogram_bins)
        bins.fill(0);
    if (image_area == nullptr || !image_area->loaded_image.is_valid())
        return;
    const int w = image_area->loaded_image.pixel_width(), h = image_area->loaded_image.pixel_height();
    const histogram_thumbnail_plan plan = plan_histogram_thumbnail(w, h);
    if (plan.width < 1 || !fit_picture(histogram_thumbnail, QSize(plan.width, plan.height)))
        return;
    render_window = whole_image_window(QSize(w, h), plan.scale);
    if (!render_image(histogram_thumbnail, make_render_job(render_window, true)))
        return;
    histogram_bins = count_histogram(histogram_thumbnail.readable_rows());
    if (histogram_view != nullptr)
        histogram_view->update();
}

void MainWindow::update_icc_lut()
{
    cmsHTRANSFORM transform =
        image_area != nullptr ? image_area->loaded_image.get_icc_profile_transform() : nullptr;
    update_display_lut(display_lut, transform, "update_icc_lut");
}

void MainWindow::update_icc_lut_external()
{
    cmsHTRANSFORM transform =
        external_area != nullptr ? external_area->loaded_image.get_icc_profile_transform() : nullptr;
    update_display_lut(display_lut_external, transform, "update_icc_lut_external");
}

void MainWindow::on_view_painted()
{
    // Remembered after every comparison: a transform kept from the first paint would make every later paint
    // render again.
    const QTransform now = image_area->view_widget->view->viewportTransform();
    // The layout may still have moved after the show's render (scroll bars coming or going): the first paint
    // renders again when the view's picture no longer fits its viewport.
    const bool resized_since_show = std::exchange(check_size_at_first_paint, false) &&
                                    image_area->view_image.size() != image_area->view_widget->view->viewport()->size();
    if (now != last_painted_transform || pictures_wait_for_show || resized_since_show) {
        last_painted_transform = now;
        pictures_seen = true;
        update_image();
    }
}

void MainWindow::showEvent(QShowEvent* e)
{
    ov::main_window::showEvent(e);
    // The views have their size now and are painted next: the pictures asked for while the window was being
    // built are rendered once, for that paint.
    pictures_seen = true;
    if (pictures_wait_for_show) {
        ov::timer timer("update_image");
        render_pictures(timer);
        last_painted_transform = image_area->view_widget->view->viewportTransform();
        check_size_at_first_paint = true;
    }
}

void MainWindow::on_view_changed()
{
    update_image();
}

void MainWindow::on_image_loaded()
{
    image_area->loaded_image.set_target_profile(screen_profile);
    update_icc_lut();
    // The area shows the new picture right after this signal, but renders only into a view picture that exists.
    update_image();
}

void MainWindow::on_screen_profile_changed(cmsHPROFILE profile, QString)
{
    if (screen_profile != nullptr)
        cmsCloseProfile(screen_profile);
    screen_profile = profile;
    if (image_area != nullptr)
        image_area->loaded_image.set_target_profile(screen_profile);
    update_icc_lut();
    update_image();
}

void MainWindow::toggle_zoom()
{
    if (navigator == nullptr)
        return;
    if (navigator->zoom_box->currentText() != QLatin1String("100%")) {
        QGraphicsView* view = image_area->view_widget->view;
        const QPointF point = view->mapToScene(view->viewport()->mapFromGlobal(QCursor::pos()));
        navigator->click_one_to_one();
        view->centerOn(point);
    } else {
        navigator->click_fit();
    }
}
