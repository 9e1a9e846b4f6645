#pragma once

#include "file_questions.h"

#include "ov/lut3d.h"

#include <QString>

class QSettings;

/// Writes `lut` into `file` as a .3dl or a .cube text, chosen by the file's suffix in any case; the title is the
/// file's complete base name. False when the suffix is another one (nothing is written) or when the file cannot
/// be written whole; the file is replaced whole (the one a link at the name names), so a failure leaves one already
/// there as it was. GUI thread.
bool write_lut_file(const ov::lut3d& lut, const QString& file, const QString& program, const QString& author);

/// "To LUT": proposes "vexora lut" in `last_lut_export_path`, writes the chosen .3dl or .cube file with the
/// settings' application name as program and "settings_author" as author, and then remembers the file's folder
/// in `last_lut_export_path` and in the setting of that name. A failure shows the critical box naming the
/// chosen file and its suffix, and remembers nothing. GUI thread.
void run_lut_export(QWidget* window, const ov::lut3d& lut, QSettings& settings, QString& last_lut_export_path,
                    const save_file_question& ask = ask_save_file);

/// "To ZL": proposes "filter.png" in the filter folder that the filter program's settings name
/// ("filters_location" of Orvane/Zandrel) and writes the filter image there. A configured folder that is
/// missing, or an image that was not written, is told in a critical box. GUI thread.
void run_zl_filter_export(QWidget* window, const ov::lut3d& lut, const save_file_question& ask = ask_save_file);
