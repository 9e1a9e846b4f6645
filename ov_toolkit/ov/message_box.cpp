#include "ov/message_box.h"

namespace ov {

std::function<int(message_box&)> message_box::responder;

message_box::message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
}

void message_box::set_buttons(int mask, int default_button)
{
    setStandardButtons(QMessageBox::StandardButtons(mask));
    if (default_button != 0)
        setDefaultButton(QMessageBox::StandardButton(default_button));
}

int message_box::exec_and_log()
{
    if (responder)
        return responder(*this);
    return exec();
}

int message_box::show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                          int buttons, int default_button)
{
    message_box box(icon, title, text, QMessageBox::NoButton, parent);
    box.set_buttons(buttons, default_button);
    return box.exec_and_log();
}

int message_box::critical(QWidget* parent, const QString& title, const QString& text, int buttons, int default_button)
{
    return show_box(parent, QMessageBox::Critical, title, text, buttons, default_button);
}

} // namespace ov
