/*
 * Answers three style hints itself and leaves the others to the base style; the tooltip delays
 * start from the application's current style, so construct this object before installing it.
 */
#include "ov/proxy_style.h"

#include <QApplication>

namespace ov {

proxy_style::proxy_style()
{
    QStyle* current = QApplication::style();
    tooltip_delay = current->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
    tooltip_cooldown = current->styleHint(QStyle::SH_ToolTip_FallAsleepDelay);
}

int proxy_style::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* return_data) const
{
    // Each query reads the members afresh, so a delay set through a slot counts from the next
    // query on.
    switch (hint) {
    case QStyle::SH_Slider_AbsoluteSetButtons:
        return Qt::LeftButton;
    case QStyle::SH_ToolTip_WakeUpDelay:
        return tooltip_delay;
    case QStyle::SH_ToolTip_FallAsleepDelay:
        return tooltip_cooldown;
    default:
        return QProxyStyle::styleHint(hint, option, widget, return_data);
    }
}

void proxy_style::set_tooltip_delay(int delay)
{
    tooltip_delay = delay;
}

void proxy_style::set_tooltip_cooldown(int delay)
{
    tooltip_cooldown = delay;
}

} // namespace ov
