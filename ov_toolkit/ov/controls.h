#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

#include <functional>

namespace ov {

/// A check box with the program's indicator pictures.
class checkbox : public QCheckBox {
    Q_OBJECT
public:
    checkbox(const QString& text, QWidget* parent, bool checked);

    /// Rebuilds the style sheet: the given indicator pictures, else the standard ones (indicator colour fully
    /// transparent black) or squares of `indicator_color`. An unchecked picture alone is ignored.
    void set_style(int spacing, const QColor& indicator_color, const QString& checked_image,
                   const QString& unchecked_image, const QColor& text_color);
};

/// A check box whose indicator is one of three pictures, drawn 14 pixels high at the left.
class checkbox_flat : public checkbox {
    Q_OBJECT
public:
    checkbox_flat(const QString& text, QWidget* parent, const QString& checked_image, const QString& unchecked_image,
                  const QString& disabled_image);

    QImage checked_image, unchecked_image, disabled_image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class radio : public QRadioButton {
    Q_OBJECT
public:
    radio(const QString& text, QWidget* parent);

    int spacing = 4;
};

/// The dark line edit; its style sheet's border takes `border_color`.
class lineedit : public QLineEdit {
    Q_OBJECT
public:
    explicit lineedit(QWidget* parent);

    QColor default_border_color{99, 99, 99, 255};
    QColor border_color{99, 99, 99, 255};
};

class textedit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;
};

/// A label painted entirely by `on_paint` when it is set.
class label : public QLabel {
public:
    using QLabel::QLabel;

    std::function<void(QPainter&)> on_paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A label that emits `clicked` on a left press and underlines itself while hovered.
class clickable_label : public QLabel {
    Q_OBJECT
public:
    clickable_label(const QString& text, QWidget* parent);

    bool underline_on_hover = true;
    /// The modifiers of the press in progress, none after the release.
    Qt::KeyboardModifiers pressed_modifiers;

signals:
    void clicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void set_decoration(const char* decoration);
};

/// The dark combo box; the wheel does nothing over it while `ignore_wheel`.
class combobox : public QComboBox {
    Q_OBJECT
public:
    explicit combobox(QWidget* parent);

    bool ignore_wheel = true;

signals:
    void clicked();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

/// A combo box drawn by `on_paint` that opens its own drop-down `panel`.
class button_combobox : public QComboBox {
    Q_OBJECT
public:
    class combo_box_widget : public QWidget {
    public:
        using QWidget::QWidget;
    };

    explicit button_combobox(QWidget* parent);

    std::function<void(QPainter&)> on_paint;
    QString caption;
    /// The next showPopup shows only the combo box's own list.
    bool skip_popup = false;
    /// A pop-up window owned by this combo box (it is destroyed before the combo box's children are).
    combo_box_widget panel;

    void showPopup() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

/// The line edit of an editable combo box: focusing it selects all of its text.
class combobox_lineedit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

/// A container framed by ":/gui/panel/border.png" (or the topless variant).
class panel : public QWidget {
    Q_OBJECT
public:
    panel(QWidget* content, bool topless);

    void set_content(QWidget* content, bool topless);
};

} // namespace ov
