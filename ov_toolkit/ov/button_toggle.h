#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace ov {

/// A checkable push button in a shared group; an exclusive group always keeps one button checked. The button
/// frames itself while highlighted (by default while checked). It joins its group on construction, leaves it
/// when destroyed, and keeps the group rule on every toggle. GUI thread.
class button_toggle : public QPushButton {
    Q_OBJECT
public:
    using group_type = std::shared_ptr<std::vector<button_toggle*>>;

    /// A null group starts a group of its own.
    button_toggle(const QString& text, group_type group, bool exclusive, QWidget* parent);
    ~button_toggle() override;

    /// Checks or unchecks within the group rule: the only checked button of an exclusive group stays
    /// checked; checking one unchecks the others.
    void set_checked(bool on);

    group_type group;
    bool exclusive = false;
    /// Null until the first paint, which makes it the widget's rectangle less the top-left pixel.
    QRect highlight_rect;
    bool highlighted = false;
    bool highlight_follows_check = true;

public slots:
    /// Restores the group rule after a change made outside set_checked (connected to `toggled`).
    void group_integrity_check();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool another_checked() const;
};

/// A toggle button whose face is one background picture per state.
class button_toggle_switch : public button_toggle {
    Q_OBJECT
public:
    button_toggle_switch(const QString& unchecked_image, const QString& checked_image, bool toggle_on_press,
                         group_type group, bool exclusive, QWidget* parent);

    /// Sets the style sheet naming the picture of the current state.
    void update_switch_style();

    QString unchecked_image;
    QString checked_image;
    /// A press toggles the switch, except a left press on a checked one.
    bool toggle_on_press = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString switch_style() const;
};

} // namespace ov
