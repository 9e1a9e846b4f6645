#pragma once

#include <QProxyStyle>

namespace ov {

/// The application style: the platform's default style with click-to-position sliders and adjustable
/// tooltip timing. GUI thread.
class proxy_style : public QProxyStyle {
    Q_OBJECT
public:
    /// Wraps the default style and takes the current application style's tooltip delays.
    proxy_style();

    /// Sliders jump to a left click; the tooltip delays answer from the members; all else as the base style.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* return_data = nullptr) const override;

    /// Milliseconds before a tooltip appears.
    int tooltip_delay = 0;
    /// Milliseconds during which the next tooltip appears without delay.
    int tooltip_cooldown = 0;

public slots:
    void set_tooltip_delay(int delay);
    void set_tooltip_cooldown(int delay);
};

} // namespace ov
