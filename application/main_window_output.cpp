// What leaves the window as files: the processed image, the look as a LUT file and as a filter image.
#include "main_window.h"

#include "image_saving.h"
#include "lut_export.h"

#include "ov/widget_image_area.h"

void MainWindow::save_image()
{
    run_save_image(
        this, image_area->file_name, image_area->loaded_image, dir_save,
        [this]() -> const ov::lut3d& {
            calc_lut(true);
            return working_lut;
        },
        render_window, settings, ask_save);
}

// Both exports take the look as last calculated, so they write what the view shows.
void MainWindow::export_lut()
{
    run_lut_export(this, working_lut, settings, last_lut_export_path, ask_save);
}

void MainWindow::export_zl_filter()
{
    run_zl_filter_export(this, working_lut, ask_save);
}
