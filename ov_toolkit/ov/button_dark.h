#pragma once

#include "ov/pixel.h"

#include <QImage>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>

class QDropEvent;
class QMouseEvent;
class QPainter;

namespace ov {

/// Merges "name:value;" declarations into the widget's style sheet: a declaration whose property name already
/// stands in the sheet (as a whole name) replaces it in place, an equal one is left as it is, others are
/// appended. Empty text changes nothing. GUI thread.
void merge_style_sheet(QWidget* widget, const QString& declarations);

/// A borderless push button that frames itself for 200 ms after every release: with `highlight_rect` set the
/// frame is painted there, otherwise a white border is merged into the style sheet.
class button : public QPushButton {
    Q_OBJECT
public:
    button(const QString& text, QWidget* parent);
    /// Empty text; the painted frame is `frame` moved in by 4 at the top left and out by 1 at the bottom right.
    button(QWidget* parent, const QRect& frame);

    /// True from a release until the first highlight timer fires.
    bool highlighted = false;
    /// The painted frame; counts as set when right ≥ left and bottom ≥ top.
    QRect highlight_rect;

public slots:
    void deaktivate_highlight();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool rect_set() const;
};

/// An `ov::button` whose face is the rendered rich text `html`.
class button_html : public button {
    Q_OBJECT
public:
    explicit button_html(QWidget* parent);
    button_html(const QString& html, QWidget* parent);
};

/// A push button drawn entirely by `on_paint` (nothing without it), handing drops to `on_drop`.
class button_custom : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    std::function<void(QPainter&)> on_paint;
    std::function<void(QDropEvent*)> on_drop;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

/// The program's standard button: border images from ":/gui/button/<image name>_normal.png" and
/// "_pressed.png", a style sheet rebuilt by every setter, and an optional icon recoloured in two colours.
class button_dark : public QPushButton {
    Q_OBJECT
public:
    /// One icon with its normal, highlighted and disabled pictures.
    struct img_highlighter {
        pixel_argb color{0, 0, 0, 255};
        pixel_argb highlight_color{0, 0, 0, 255};
        QString file;
        QImage normal, highlighted, disabled;
        int width = 0;
        bool keep_colors = false;

        /// Reads the three pictures from `file` as 32-bit ARGB, recolours them and takes the normal width.
        void reload();
        /// reload() when a file is set.
        void refresh();
        /// Recolours the three pictures from `normal` as loaded: flat silhouettes in the two colours, or with
        /// `keep_colors` the icon's own colours shifted towards `highlight_color` for the highlighted picture.
        void apply_colors();
        /// A painter for `icon_painter` drawing this record at (x, y), −1 centring on that axis. The button
        /// handed to it must be an `ov::button_dark` (assertion check otherwise).
        std::function<void(QPainter&, QPushButton*)> get_custom_paint_ex(int x, int y);
    };

    explicit button_dark(QWidget* parent);
    button_dark(const QString& text, QWidget* parent);

    /// Rebuilds the style sheet from the templates and the settings below.
    void update_style();
    void set_image_name(const QString& name);
    void set_text_align(const QString& align);
    void set_style_switches(bool checked_frame, bool checked_border_image, bool highlight_when_checked,
                            bool pressed_border_image);
    /// Left and right padding in pixels; 0 removes it.
    void set_padding(int px);
    void set_text_color(const pixel_argb& c);
    void reset_text_color();
    /// Fixed width = left + the unchecked icon's width + right; the style sheet is kept.
    void fit_width_to_icon(int left, int right);
    /// The keyboard modifiers of the press in progress, none after the release.
    Qt::KeyboardModifiers pressed_modifiers() const { return press_modifiers; }

    /// Loads the unchecked icon and paints it at (x, y); −1 centres. A missing file only logs "Can't open icon".
    void set_icon(const QString& file, int x, int y, const pixel_argb& highlight_color, const pixel_argb& color);
    /// set_icon keeping the icon's own colours.
    void set_unchecked_icon(const QString& file, int x, int y, const pixel_argb& highlight_color,
                            const pixel_argb& color);
    /// Loads the checked icon, painted while checked (the unchecked one otherwise); drops the checked border
    /// image at the next style rebuild.
    void set_checked_icon(const QString& file, int x, int y, const pixel_argb& highlight_color,
                          const pixel_argb& color);
    void set_checked_icon_only(const QString& file, int x, int y, const pixel_argb& highlight_color,
                               const pixel_argb& color);
    /// Loads the pressed icon, painted while the button is down.
    void set_pressed_icon(const QString& file, int x, int y, const pixel_argb& highlight_color,
                          const pixel_argb& color);
    void set_pressed_icon_only(const QString& file, int x, int y, const pixel_argb& highlight_color,
                               const pixel_argb& color);

    QString base_style =
        "QPushButton{color:rgb(198,213,210);border-style:none;border-width:3px;border-image:url(:/gui/button/"
        "%1_normal.png) 3 stretch;text-align:%2;%3;background:transparent;padding: 0.25em 1em;}QPushButton::hover{"
        "color:#f0f0f0;}QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,"
        "47);}";
    QString disabled_style = "QPushButton::disabled{color:rgba(129,136,133,50%);}";
    QString disabled_style_format = "QPushButton::disabled{color:rgba(%1,%2,%3,50%);}";
    QString checked_style_format = "QPushButton::checked{border-style:none;border-width:3px;border-image:url(:/gui/"
                                   "button/%1_pressed.png) 3 stretch;}";
    QString pressed_style_format = "QPushButton::pressed{border-style:none;border-width:3px;border-image:url(:/gui/"
                                   "button/%1_pressed.png) 3 stretch;}";
    QString padding_format = "padding-left: %1px; padding-right: %1px;";
    QString default_image_name = "dark";
    QString default_text_align = "center";
    QString image_name = "dark";
    QString text_align = "center";
    img_highlighter unchecked_icon, checked_icon, pressed_icon;
    bool checked_frame = false;
    bool highlight_when_checked = true;
    bool checked_border_image = true;
    bool pressed_border_image = true;
    int padding = 0;
    pixel_argb text_color{0, 0, 0, 255};
    bool use_text_color = false;
    /// A left press checks a checkable button only while held, a right press toggles it; no `clicked`.
    bool check_on_press = false;

    std::function<void(QPainter&)> on_paint;
    std::function<void(QPainter&, QPushButton*)> icon_painter;
    std::function<void(QDropEvent*)> on_drop;
    std::function<void(QMouseEvent*)> on_release;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Qt::KeyboardModifiers press_modifiers;
};

/// `ov::button_dark` with a flat look: plain text that lights up when checked, no border images.
class button_dark_flat : public button_dark {
    Q_OBJECT
public:
    button_dark_flat(const QString& text, QWidget* parent);
};

/// `ov::button_dark_flat` drawn as a rounded grey box.
class button_dark_round : public button_dark_flat {
    Q_OBJECT
public:
    button_dark_round(const QString& text, QWidget* parent);
};

} // namespace ov
