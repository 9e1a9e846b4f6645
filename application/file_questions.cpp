/*
 * Asks for a file to save to and completes its name from the chosen filter.
 */
#include "file_questions.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

QString ask_save_file(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                      QString* chosen_filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, chosen_filter);
}

QString with_filter_suffix(const QString& file, const QString& chosen_filter)
{
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    // "JPEG (*.jpg *.jpeg)" yields ".jpg", the first pattern only. "(*)" and "(*.*)" do not match,
    // so the name then stays without a suffix.
    static const QRegularExpression first_pattern(QStringLiteral("\\(\\*(\\.[^ )*]+)"));
    const QRegularExpressionMatch match = first_pattern.match(chosen_filter);
    return match.hasMatch() ? file + match.captured(1) : file;
}
