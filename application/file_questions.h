#pragma once

#include <QString>

#include <functional>

class QWidget;

/// The save dialog as the window's commands ask it: parent, caption, proposed path and filter give the chosen
/// file (empty when cancelled) and the filter chosen with it. Tests answer it without a display.
using save_file_question = std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                                                 const QString& filter, QString* chosen_filter)>;

/// QFileDialog::getSaveFileName with default options. GUI thread.
QString ask_save_file(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                      QString* chosen_filter);

/// The file a save dialog returned, given the first suffix of the filter the user chose ("Cube (*.cube)" gives
/// ".cube") when its name has none: the desktop's dialogs add none here. Any thread.
QString with_filter_suffix(const QString& file, const QString& chosen_filter);
