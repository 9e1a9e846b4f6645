#pragma once

#include <QMessageBox>

#include <functional>

namespace ov {

/// The toolkit's modal dark message box. Every static function builds one box, shows it and returns the
/// pressed standard button. GUI thread only.
class message_box : public QMessageBox {
public:
    message_box(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                QWidget* parent);

    /// Sets the buttons of `mask` (StandardButton bits) and the default button (one such bit, or 0).
    void set_buttons(int mask, int default_button);
    /// Shows the box modally and returns the pressed standard button.
    int exec_and_log();

    static int show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text, int buttons,
                        int default_button);
    static int critical(QWidget* parent, const QString& title, const QString& text, int buttons, int default_button);

    /// Test seam: when set, a box is not shown; the responder sees the fully built box and its result is
    /// taken as the pressed button. Tests set it to answer boxes without a display.
    static std::function<int(message_box&)> responder;
};

} // namespace ov
