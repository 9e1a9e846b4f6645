/*
 * Keeps the checked states of buttons that share a group consistent and frames the highlighted
 * ones. The group is a shared vector of raw pointers, which a button enters in its constructor and
 * leaves in its destructor. A state change from any source emits `toggled`; group_integrity_check
 * then gives an exclusive group its checked button back, or unchecks the others if this one is
 * checked. The switch variant adds a picture that its mouse and paint handlers bring in line with
 * the state.
 */
#include "ov/button_toggle.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ov {

button_toggle::button_toggle(const QString& text, group_type group_, bool exclusive_, QWidget* parent)
    : QPushButton(text, parent), group(group_ ? std::move(group_) : std::make_shared<std::vector<button_toggle*>>()),
      exclusive(exclusive_)
{
    setCheckable(true);
    // Joining checks nothing, so an exclusive group has no checked button until one is first set.
    group->push_back(this);
    connect(this, &QAbstractButton::toggled, this, &button_toggle::group_integrity_check);
}

// The group outlives its buttons: a destroyed one must not stay in it for the others to reach.
button_toggle::~button_toggle()
{
    group->erase(std::remove(group->begin(), group->end(), this), group->end());
}

bool button_toggle::another_checked() const
{
    return std::any_of(group->begin(), group->end(), [this](button_toggle* b) { return b != this && b->isChecked(); });
}

void button_toggle::set_checked(bool on)
{
    // The sole checked button stays as it is whatever `on` says. Once another button is checked
    // too, this one can be unchecked, which is how a newly checked button clears the old one.
    if (exclusive && isChecked() && !another_checked())
        return;
    setChecked(on);
    // The state is read again because slots of `toggled` ran inside setChecked and may have
    // changed it. The loop walks a copy, so a slot that adds a button cannot invalidate the
    // iteration.
    if (isChecked())
        for (button_toggle* b : std::vector<button_toggle*>(*group))
            if (b != this)
                b->set_checked(false);
    if (highlight_follows_check)
        highlighted = isChecked();
}

void button_toggle::group_integrity_check()
{
    if (exclusive && !isChecked() && !another_checked())
        set_checked(true);
    if (isChecked())
        for (button_toggle* b : std::vector<button_toggle*>(*group))
            if (b != this)
                b->set_checked(false);
}

void button_toggle::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    if (highlight_follows_check)
        highlighted = isChecked();
    repaint();
}

void button_toggle::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
    if (highlight_follows_check)
        highlighted = isChecked();
    repaint();
}

void button_toggle::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void button_toggle::paintEvent(QPaintEvent* event)
{
    // Measured once: after a resize the frame keeps its old size unless this is set back to a null
    // QRect.
    if (highlight_rect.isNull())
        highlight_rect = QRect(QPoint(1, 1), QPoint(width(), height()));
    if (highlight_follows_check)
        highlighted = isChecked();
    QPushButton::paintEvent(event);
    if (!highlighted)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(222, 222, 222, 255), 2));
    p.drawRect(highlight_rect);
}

bool button_toggle::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

button_toggle_switch::button_toggle_switch(const QString& unchecked, const QString& checked, bool on_press,
                                           group_type group_, bool exclusive_, QWidget* parent)
    : button_toggle(QString(), std::move(group_), exclusive_, parent), unchecked_image(unchecked),
      checked_image(checked), toggle_on_press(on_press)
{
    update_switch_style();
}

QString button_toggle_switch::switch_style() const
{
    return "QPushButton{background-image:url(" + (isChecked() ? checked_image : unchecked_image) +
           ");}QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";
}

void button_toggle_switch::update_switch_style()
{
    update();
    setStyleSheet(switch_style());
}

void button_toggle_switch::mousePressEvent(QMouseEvent* event)
{
    button_toggle::mousePressEvent(event);
    update_switch_style();
    // A right press toggles in both directions, since Qt's own click handling reacts to the left
    // button only.
    if (!toggle_on_press || (event->button() == Qt::LeftButton && isChecked()))
        return;
    toggle();
}

void button_toggle_switch::mouseReleaseEvent(QMouseEvent* event)
{
    button_toggle::mouseReleaseEvent(event);
    update_switch_style();
}

void button_toggle_switch::paintEvent(QPaintEvent* event)
{
    button_toggle::paintEvent(event);
    const QString style = switch_style();
    // Setting a sheet schedules another paint, so without the comparison the switch would repaint
    // endlessly. A switch unchecked by its group gets its new picture here.
    if (style != styleSheet())
        setStyleSheet(style);
}

} // namespace ov
