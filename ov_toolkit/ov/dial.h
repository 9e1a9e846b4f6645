#pragma once

#include <QDial>
#include <QImage>
#include <QLineEdit>
#include <QString>

#include <functional>

namespace ov {

class dial_text;

/// A knob drawn from the 61-frame strip ":/gui/poti/gui.png" holding a float value to three decimals (the
/// QDial position is 1000 × value). A right click restores the default; the wheel does nothing. GUI thread.
class dial : public QDial {
    Q_OBJECT
public:
    /// `set_value` ignores values outside accept_min..accept_max.
    dial(double min, double max, double value, float accept_min, float accept_max, QWidget* parent);
    dial(double min, double max, double value, QWidget* parent);

    /// Applies a value in the accepted interval that differs from the current one: moves the knob, writes the
    /// bound field and calls `value_changed`.
    void set_value(float value);
    /// Binds a text field both ways, then applies the default value (which writes the field only when the dial
    /// has moved away from it).
    void bind_text(dial_text* text);
    /// The strip frame 0..60 of the current position; 0 for an empty range.
    int frame() const;

    QImage image;
    dial_text* text = nullptr;
    float default_value = 0;
    float current_value;
    float shown_value = 0;
    float accept_min = 0, accept_max = 0;
    std::function<void(float)> value_changed;
    /// Called first in every paint with x = y = 0; may draw and may move the knob picture to (x, y).
    std::function<void(QPainter&, int& x, int& y)> on_paint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

/// A line edit that shows a bound dial's value and sets the dial from typed text when it loses the focus.
class dial_text : public QLineEdit {
    Q_OBJECT
public:
    /// `format` receives the number as %1.
    dial_text(double min, double max, const QString& format);

    ov::dial* dial = nullptr;
    QString format;

public slots:
    void text_changed(QString text);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace ov
