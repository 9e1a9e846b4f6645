#pragma once

#include <QImage>
#include <QRect>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace ov {

/// The program's slider, drawn from a film strip of 121 frames and reporting through hooks, not signals. Its
/// value is the position, or 10^(position / 100000) when `logarithmic`. Wheel and keys never move it.
/// GUI thread only.
class fader : public QSlider {
    Q_OBJECT
public:
    fader(double min, double max, double value, bool logarithmic, const QString& image);
    fader(double min, double max, double value, bool logarithmic, const QString& image, const QString& image_disabled);

    /// Moves the fader to `value` unless it is already there (by the rounded value when logarithmic) or,
    /// logarithmic, out of range; linear values are clamped. `notify` reports the value to `value_changed`;
    /// without it the next paint reports nothing either.
    void set_value(float value, bool notify);
    /// The fader's value at its current position.
    float current_value() const;
    /// The strip frame 0..120 of the current position; 0 when the range is empty.
    int frame() const;

    QImage image;
    QImage image_disabled;
    double default_value = 0;
    int last_value = 0;
    bool logarithmic = false;

    /// Called first in every paint with x = y = 0; may draw and may move the strip picture to (x, y).
    std::function<void(QPainter&, int& x, int& y)> on_paint;
    std::function<void(float)> value_changed;
    std::function<void(float)> on_left_release;
    std::function<void(float)> on_press;
    std::function<void(float)> on_release;
    /// Replaces the reset to `default_value` on a right click.
    std::function<void()> on_right_click;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    /// The common paint of the strip faders: `source` is the strip rectangle of frame 0, moved by `pitch` per
    /// frame down (across when `across`). While disabled it draws `image_disabled` when `disabled_strip`, else
    /// `image` at half opacity.
    void paint_strip(QRect source, int pitch, bool across, bool disabled_strip);
    /// Reports the position to `value_changed` when it differs from `last_value`.
    void report_now();
    /// Reports after 1 ms with the value the fader has then; dropped when the fader goes first.
    void report_later();
};

/// The strip picture at `path` (a column of frames, as faders and dials draw), decoded once and shared by every
/// caller (QImage copies share their pixels); waits for its decode when decode_strip_pictures started one. GUI
/// thread.
QImage strip_picture(const QString& path);

/// Starts decoding the strip pictures at `paths` side by side on the striping helper's workers and returns at
/// once; the first strip_picture of each takes it, waiting for its decode only if that has not finished. Without
/// this the faders and dials would decode them one after another as the first of each is made: a window about to
/// make them calls it early and builds the rest meanwhile.
/// Pictures kept or started already are not decoded again. GUI thread.
void decode_strip_pictures(const QStringList& paths);

/// 81 × 12, strips ":/gui/fader/fader_small.png" and, while disabled, "fader_small_disabled.png".
class fader_small : public fader {
    Q_OBJECT
public:
    fader_small(double min, double max, double value, bool logarithmic);
    QSize sizeHint() const override { return {81, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// 185 × 22, strip ":/gui/fader/fader_medium_no_center_mark.png".
class fader_medium : public fader {
    Q_OBJECT
public:
    fader_medium(double min, double max, double value, bool logarithmic);
    QSize sizeHint() const override { return {185, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// 230 × 22, with or without a centre mark; reports 1 ms after each paint.
class fader_normal : public fader {
    Q_OBJECT
public:
    fader_normal(double min, double max, double value, bool logarithmic, bool center_mark);
    QSize sizeHint() const override { return {230, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// 22 × 230, vertical, with or without a centre mark.
class fader_normal_vertical : public fader {
    Q_OBJECT
public:
    fader_normal_vertical(double min, double max, double value, bool logarithmic, bool center_mark);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A vertical fader with an optional caption above and below, 22 pixels wide.
class fader_normal_vertical_texts : public QWidget {
public:
    fader_normal_vertical_texts(double min, double max, double value, bool logarithmic, bool center_mark,
                                const QString& top_text, const QString& bottom_text);

    fader_normal_vertical* fader = nullptr;
};

/// A fader drawn as a rounded groove with a knob picture (`image`) and an optional value label above it.
class fader_long_round : public fader {
    Q_OBJECT
public:
    /// `knob` is the knob picture; the label members are set by the owner afterwards.
    fader_long_round(double min, double max, double value, bool logarithmic, const QString& knob);

    /// Label text with %1 = the label value; empty = no label.
    QString label_format;
    /// Three-point mapping of the value onto the label (unused while low = high).
    float label_low = 0, label_mid = 0, label_high = 0;
    int label_decimals = 0;
    /// Replaces the three-point mapping.
    std::function<float(float)> label_value;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ov
