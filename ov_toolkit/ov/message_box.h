#pragma once

#include <QMessageBox>

#include <functional>

namespace ov {

/// The toolkit's modal dark message box. Every static function builds one box, shows it and returns the
/// pressed standard button. GUI thread only.
class message_box : public QMessageBox {
public:
    /// Builds the box with the dark style sheet and the dialog flags; the static functions pass no buttons
    /// here and add them with set_buttons.
    message_box(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                QWidget* parent);

    /// Sets the buttons of `mask` (StandardButton bits) and the default button (one such bit, or 0 for the
    /// first accept-role button).
    void set_buttons(int mask, int default_button);
    /// Shows the box modally and returns the pressed standard button; Cancel (0x400000) when the box was
    /// closed without one.
    int exec_and_log();

    static int show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text, int buttons,
                        int default_button);
    static int information(QWidget* parent, const QString& title, const QString& text, int buttons,
                           int default_button);
    static int warning(QWidget* parent, const QString& title, const QString& text, int buttons, int default_button);
    static int critical(QWidget* parent, const QString& title, const QString& text, int buttons, int default_button);
    static int question(QWidget* parent, const QString& title, const QString& text, int buttons, int default_button);
    /// Yes and No with the given texts; returns Yes, No or Cancel.
    static int question_yes_no(QWidget* parent, const QString& title, const QString& text, const QString& yes_text,
                               const QString& no_text, int default_button);
    /// Yes, No and Cancel with the given texts.
    static int question_yes_no_cancel(QWidget* parent, const QString& title, const QString& text,
                                      const QString& yes_text, const QString& no_text, const QString& cancel_text,
                                      int default_button);
    /// Yes, YesToAll, No and NoToAll with the given texts.
    static int question_four(QWidget* parent, const QString& title, const QString& text, const QString& yes_text,
                             const QString& no_text, const QString& yes_to_all_text, const QString& no_to_all_text,
                             int default_button);
    /// A critical box with Yes and No labelled with the given texts.
    static int critical_yes_no(QWidget* parent, const QString& title, const QString& text, const QString& yes_text,
                               const QString& no_text, int default_button);

    /// The dark style sheet every box carries.
    static const char* const style_sheet;
    /// The style sheet of the box's icon label.
    static const char* const icon_label_style_sheet;

    /// When true, every exec_and_log writes one debug line with title, text and pressed button. Off by default.
    static bool log_results;

    /// Test seam: when set, a box is not shown; the responder sees the fully built box and its result is
    /// taken as the pressed button (-1 stands for a box closed without a button). Tests set it to answer
    /// boxes without a display.
    static std::function<int(message_box&)> responder;
};

} // namespace ov
