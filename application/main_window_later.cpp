// Members of MainWindow whose behaviour is not built yet. Each keeps the window working without it (nothing
// happens, the base class handles the event) and moves out of this file, into the file of its area, when it
// is built. Nothing else belongs here.
#include "main_window.h"

// --- Window events, shortcuts, log window, global controls, picking, undo, external view, clipboard ---

void MainWindow::on_visible_rect_changed() {}
void MainWindow::capture_log_streams() {}
void MainWindow::release_log_streams() {}
void MainWindow::setup_log_window() {}
void MainWindow::setup_system_report_shortcut() {}
void MainWindow::setup_shortcuts() {}
void MainWindow::setup_layout_skintone(QVBoxLayout*) {}
void MainWindow::setup_layout_contrast(QVBoxLayout*) {}
void MainWindow::show_about_dialog() {}
void MainWindow::show_help() {}
void MainWindow::on_cone_changed()
{
    update_image();
}
void MainWindow::on_cone_pick_request(std::function<void(ov::pixel_argb)>, bool) {}
void MainWindow::push_undo_state() {}
void MainWindow::do_undo() {}
void MainWindow::do_redo() {}
void MainWindow::open_external_view() {}

bool MainWindow::event(QEvent* e)
{
    return ov::main_window::event(e);
}
void MainWindow::mousePressEvent(QMouseEvent* e)
{
    ov::main_window::mousePressEvent(e);
}
void MainWindow::mouseReleaseEvent(QMouseEvent* e)
{
    ov::main_window::mouseReleaseEvent(e);
}
void MainWindow::mouseMoveEvent(QMouseEvent* e)
{
    ov::main_window::mouseMoveEvent(e);
}
void MainWindow::keyPressEvent(QKeyEvent* e)
{
    ov::main_window::keyPressEvent(e);
}
void MainWindow::keyReleaseEvent(QKeyEvent* e)
{
    ov::main_window::keyReleaseEvent(e);
}
void MainWindow::moveEvent(QMoveEvent* e)
{
    ov::main_window::moveEvent(e);
}
void MainWindow::closeEvent(QCloseEvent* e)
{
    ov::main_window::closeEvent(e);
}
void MainWindow::dragEnterEvent(QDragEnterEvent* e)
{
    ov::main_window::dragEnterEvent(e);
}
void MainWindow::dropEvent(QDropEvent* e)
{
    ov::main_window::dropEvent(e);
}

// --- Presets, settings, saving, LUT export ---

void MainWindow::prepare_preset_folder() {}
void MainWindow::refresh_preset_list() {}
void MainWindow::read_fallback_profile_setting() {}
void MainWindow::load_settings() {}
void MainWindow::save_settings() {}
void MainWindow::show_settings_dialog() {}
void MainWindow::on_preset_selected(int) {}
void MainWindow::on_preset_name_entered() {}
void MainWindow::on_preset_save_clicked() {}
void MainWindow::on_preset_delete_clicked() {}
void MainWindow::save_image() {}
void MainWindow::export_lut() {}
void MainWindow::export_zl_filter() {}
