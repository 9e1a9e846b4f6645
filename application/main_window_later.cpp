// Members of MainWindow whose behaviour is not built yet. Each keeps the window working without it (nothing
// happens, the base class handles the event) and moves out of this file, into the file of its area, when it
// is built. Nothing else belongs here.
#include "main_window.h"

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
