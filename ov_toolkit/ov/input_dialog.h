#pragma once

#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

#include <functional>

/// The toolkit's modal input dialogs in the dark look: each builds a QInputDialog, shows it, stores into the
/// optional `ok` whether it was accepted and returns the value. GUI thread only.
namespace ov::input_dialog {

/// When true, the dialogs use the flat variant of their style sheet. Off by default.
extern bool flat_style;

/// The default and the flat style sheet.
extern const char* const style_sheet;
extern const char* const flat_style_sheet;

/// Removes the title bar's context-help button and sets the style sheet that `flat_style` selects.
void apply_style(QInputDialog& dialog);

/// A number with `decimals` places in [minimum, maximum]; the given value when rejected.
double get_double(QWidget* parent, const QString& title, const QString& label, double value, double minimum,
                  double maximum, int decimals, bool* ok = nullptr, Qt::WindowFlags flags = {});
/// An integer in [minimum, maximum] changed in steps of `step`; the given value when rejected.
int get_int(QWidget* parent, const QString& title, const QString& label, int value, int minimum, int maximum,
            int step, bool* ok = nullptr, Qt::WindowFlags flags = {});
/// One of `items`, starting at index `current` (an empty text when out of range); the initial text when
/// rejected.
QString get_item(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current,
                 bool editable, bool* ok = nullptr, Qt::WindowFlags flags = {},
                 Qt::InputMethodHints hints = Qt::ImhNone);
/// A text of several lines; an empty text when rejected.
QString get_multi_line_text(QWidget* parent, const QString& title, const QString& label, const QString& text,
                            bool* ok = nullptr, Qt::WindowFlags flags = {}, Qt::InputMethodHints hints = Qt::ImhNone);
/// A one-line text; the OK and Cancel buttons keep Qt's texts when the given ones are empty. An empty text
/// when rejected.
QString get_text(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                 const QString& text, bool* ok = nullptr, Qt::WindowFlags flags = {},
                 Qt::InputMethodHints hints = Qt::ImhNone, const QString& ok_text = {},
                 const QString& cancel_text = {});

/// Test seam: when set, a dialog is not shown; the responder sees the fully built dialog, may change its
/// values, and returns the dialog's result (QDialog::Accepted or QDialog::Rejected).
extern std::function<int(QInputDialog&)> responder;

} // namespace ov::input_dialog
