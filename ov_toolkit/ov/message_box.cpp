/*
 * Builds Qt message boxes in a dark style, runs them modally and hands back the pressed standard
 * button as an int. Callers come in through the static functions, which meet in show_box, or in
 * show_labelled when the buttons carry texts of their own. Both make a box without buttons on the
 * stack, let set_buttons add them and pick the default, and end in exec_and_log. That last step
 * asks the responder instead of the user when one is set, so nothing is displayed then.
 */
#include "ov/message_box.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageLogger>
#include <QPushButton>

namespace ov {

// While this is empty, boxes are really shown. exec_and_log tests it at each call, so it can be
// set or cleared between boxes.
std::function<int(message_box&)> message_box::responder;
bool message_box::log_results = false;

const char* const message_box::style_sheet =
    "* {background-color: rgb(47,47,47);color: rgb(198,213,210); }/*QAbstractButton { background-color: "
    "rgb(36,36,36);background-image: none;border-image: none; }*/QAbstractButton{padding-left:0.5em; padding-top: "
    "0.5ex; padding-right: 0.5em; padding-bottom: 0.25ex; border-style:none;border-width:3px;border-image:url(:/gui/"
    "button/dark_normal.png) 3 stretch;}QAbstractButton::pressed{border-style:none;border-width:3px;border-image:url(:/"
    "gui/button/dark_pressed.png) 3 stretch;}QAbstractButton::hover{color:#f0f0f0;}QAbstractButton::disabled{color:"
    "rgba(129,136,133,50%);}";

const char* const message_box::icon_label_style_sheet =
    "background: none; background-color: rgb(47,47,47); color: rgb(184,196,191);";

message_box::message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    // Set on the box itself, so Qt applies it to the child widgets too, including buttons that
    // set_buttons adds later.
    setStyleSheet(style_sheet);
}

// Walks the StandardButton bits upwards, so buttons are added in bit order: Yes | No is 0x14000
// and adds Yes (0x4000), then No (0x10000). Bits outside Ok … RestoreDefaults are ignored.
void message_box::set_buttons(int mask, int default_button)
{
    // The label is found by its object name; a box without such a label keeps just the general
    // style.
    if (auto* icon_label = findChild<QLabel*>("qt_msgboxex_icon_label"))
        icon_label->setStyleSheet(icon_label_style_sheet);
    auto* button_box = findChild<QDialogButtonBox*>();
    for (int bit = QMessageBox::Ok; bit <= QMessageBox::RestoreDefaults; bit <<= 1) {
        if ((mask & bit) == 0)
            continue;
        QPushButton* added = addButton(QMessageBox::StandardButton(bit));
        // Once a default is set, later buttons are only added, so the first match wins. A null
        // result has no role to ask for and cannot become the default.
        if (defaultButton() != nullptr || added == nullptr)
            continue;
        // Without an explicit default the first accept-role button in bit order takes it; a default that is
        // not in the mask leaves the box without one.
        const bool accepts = button_box != nullptr && button_box->buttonRole(added) == QDialogButtonBox::AcceptRole;
        // Yes has YesRole, not AcceptRole, so a Yes/No box given 0 gets no default here, while Ok
        // | Cancel given 0 makes Ok the default.
        if ((default_button == 0 && accepts) || default_button == bit)
            setDefaultButton(added);
    }
}

int message_box::exec_and_log()
{
    int pressed;
    QString pressed_text;
    const int r = responder ? responder(*this) : exec();
    // Tested first because it holds for exec and the responder alike. The text is a literal since
    // the box need not have a Cancel button to take it from.
    if (r == -1) {
        pressed = QMessageBox::Cancel;
        pressed_text = "Cancel";
    } else if (responder) {
        // The responder's number is returned as it is, even when the box has no such button; the
        // logged text is then empty.
        pressed = r;
        if (QAbstractButton* b = button(QMessageBox::StandardButton(r)))
            pressed_text = b->text();
    } else {
        pressed = standardButton(clickedButton());
        if (clickedButton() != nullptr)
            pressed_text = clickedButton()->text();
    }
    // Goes out as a Qt debug message, so an installed message_handler receives it; the null file
    // and function keep that handler from appending a source location.
    if (log_results)
        QMessageLogger(nullptr, 0, nullptr).debug("MessageBox \"%s\" \"%s\": %s", windowTitle().toUtf8().constData(),
                               text().toUtf8().constData(), pressed_text.toUtf8().constData());
    return pressed;
}

int message_box::show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                          int buttons, int default_button)
{
    message_box box(icon, title, text, QMessageBox::NoButton, parent);
    box.set_buttons(buttons, default_button);
    return box.exec_and_log();
}

int message_box::information(QWidget* parent, const QString& title, const QString& text, int buttons,
                             int default_button)
{
    return show_box(parent, QMessageBox::Information, title, text, buttons, default_button);
}

int message_box::warning(QWidget* parent, const QString& title, const QString& text, int buttons, int default_button)
{
    return show_box(parent, QMessageBox::Warning, title, text, buttons, default_button);
}

int message_box::critical(QWidget* parent, const QString& title, const QString& text, int buttons, int default_button)
{
    return show_box(parent, QMessageBox::Critical, title, text, buttons, default_button);
}

int message_box::question(QWidget* parent, const QString& title, const QString& text, int buttons, int default_button)
{
    return show_box(parent, QMessageBox::Question, title, text, buttons, default_button);
}

namespace {

struct labelled_button {
    int button;
    // Held by reference: an entry is good only during the call whose list it was written in and
    // must not be stored.
    const QString& text;
};

int show_labelled(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                  std::initializer_list<labelled_button> buttons, int default_button)
{
    message_box box(icon, title, text, QMessageBox::NoButton, parent);
    int mask = 0;
    for (const auto& b : buttons)
        mask |= b.button;
    box.set_buttons(mask, default_button);
    // The texts come after set_buttons because a button has to be in the box before it can be
    // relabelled.
    for (const auto& b : buttons)
        box.setButtonText(b.button, b.text);
    return box.exec_and_log();
}

} // namespace

int message_box::question_yes_no(QWidget* parent, const QString& title, const QString& text, const QString& yes_text,
                                 const QString& no_text, int default_button)
{
    return show_labelled(parent, QMessageBox::Question, title, text,
                         {{QMessageBox::Yes, yes_text}, {QMessageBox::No, no_text}}, default_button);
}

int message_box::question_yes_no_cancel(QWidget* parent, const QString& title, const QString& text,
                                        const QString& yes_text, const QString& no_text, const QString& cancel_text,
                                        int default_button)
{
    return show_labelled(parent, QMessageBox::Question, title, text,
                         {{QMessageBox::Yes, yes_text}, {QMessageBox::No, no_text}, {QMessageBox::Cancel, cancel_text}},
                         default_button);
}

int message_box::question_four(QWidget* parent, const QString& title, const QString& text, const QString& yes_text,
                               const QString& no_text, const QString& yes_to_all_text,
                               const QString& no_to_all_text, int default_button)
{
    // The order of this list does not decide the order of adding; the bits do: Yes 0x4000,
    // YesToAll 0x8000, No 0x10000, NoToAll 0x20000.
    return show_labelled(parent, QMessageBox::Question, title, text,
                         {{QMessageBox::Yes, yes_text},
                          {QMessageBox::No, no_text},
                          {QMessageBox::YesToAll, yes_to_all_text},
                          {QMessageBox::NoToAll, no_to_all_text}},
                         default_button);
}

int message_box::critical_yes_no(QWidget* parent, const QString& title, const QString& text, const QString& yes_text,
                                 const QString& no_text, int default_button)
{
    return show_labelled(parent, QMessageBox::Critical, title, text,
                         {{QMessageBox::Yes, yes_text}, {QMessageBox::No, no_text}}, default_button);
}

} // namespace ov
