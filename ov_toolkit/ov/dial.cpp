/*
 * Keeps a knob, an optional number field and a callback on one float value. The constructor, a
 * right click, typed text and dragging all go through set_value, which drops repeats and values
 * outside the accepted interval. Dragging moves only the slider position, which paintEvent later
 * passes on. Typed text arrives through dial_text::text_changed once the field has lost the focus.
 */
#include "ov/dial.h"

#include "ov/fader.h"

#include <QDoubleValidator>
#include <QKeyEvent>
#include <QPainter>

#include <limits>

namespace ov {

namespace {

const char* const tooltip_style =
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

} // namespace

// current_value starts as NaN, which equals nothing, so the constructor's set_value always applies.
dial::dial(double min, double max, double value, float accept_min_, float accept_max_, QWidget* parent)
    : QDial(parent), image(strip_picture(QStringLiteral(":/gui/poti/gui.png"))), default_value(float(value)),
      current_value(std::numeric_limits<float>::quiet_NaN()), accept_min(accept_min_), accept_max(accept_max_)
{
    setRange(int(min * 1000), int(max * 1000));
    setFocusPolicy(Qt::NoFocus);
    set_value(float(value));
    setStyleSheet(tooltip_style);
}

dial::dial(double min, double max, double value, QWidget* parent)
    : dial(min, max, value, float(min), float(max), parent)
{
}

void dial::set_value(float value)
{
    if (value == current_value || value < accept_min || value > accept_max)
        return;
    // QDial clamps the position to its range, while the accepted interval may be wider. With range
    // 0..1 and 3 accepted, the knob stops at 1000 but shown_value is 3, which keeps paintEvent
    // from replacing the value with 1.
    setValue(int(1000 * value));
    shown_value = value;
    // Larger numbers get fewer decimals: 9.5 shows as 9.50, 12.5 as 12.5 and 150 as 150. setText
    // does not emit textEdited, so this cannot loop back into text_changed.
    if (text != nullptr)
        text->setText(text->format.arg(double(value), 0, 'f', value < 10 ? 2 : value < 100 ? 1 : 0));
    if (value_changed)
        value_changed(value);
    current_value = value;
}

void dial::bind_text(dial_text* field)
{
    text = field;
    field->dial = this;
    set_value(default_value);
}

int dial::frame() const
{
    const float lo = float(minimum() / 1000.0), hi = float(maximum() / 1000.0);
    if (hi == lo)
        return 0;
    // Position 250 in a range of 0..1 gives 0.25 * 60 = 15, so paintEvent copies from row 69 * 15
    // + 17 = 1052 of the strip.
    return int((float(sliderPosition() / 1000.0) - lo) / (hi - lo) * 60);
}

void dial::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int x = 0, y = 0;
    if (on_paint)
        on_paint(p, x, y);
    if (!image.isNull())
        p.drawImage(QRect(x, y, 33, 40), image, QRect(18, 69 * frame() + 17, 33, 40));
    // A position changed by dragging reaches the value, the field and the hook here.
    if (shown_value >= minimum() / 1000.0 && shown_value <= maximum() / 1000.0)
        set_value(float(sliderPosition() / 1000.0));
}

void dial::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    set_value(default_value);
    QDial::mouseReleaseEvent(event);
}

void dial::mouseMoveEvent(QMouseEvent* event)
{
    QDial::mouseMoveEvent(event);
}

void dial::wheelEvent(QWheelEvent* event)
{
    // Accepting the event keeps it from reaching the parent, where it could scroll an enclosing
    // area.
    event->accept();
}

dial_text::dial_text(double min, double max, const QString& format_) : QLineEdit(nullptr), format(format_)
{
    connect(this, &QLineEdit::textEdited, this, &dial_text::text_changed);
    setValidator(new QDoubleValidator(min, max, 0, this));
}

void dial_text::text_changed(QString text)
{
    validator()->fixup(text);
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (dial == nullptr || hasFocus())
        return;
    // Text that is no number, such as an empty field, resets the dial to its default.
    dial->set_value(ok ? float(number) : dial->default_value);
}

void dial_text::keyReleaseEvent(QKeyEvent* event)
{
    // Giving up the focus triggers focusOutEvent, which applies the text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        clearFocus();
    QWidget::keyReleaseEvent(event);
}

void dial_text::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    text_changed(text());
}

} // namespace ov
