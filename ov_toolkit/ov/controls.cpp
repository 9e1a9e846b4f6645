/*
 * Dresses stock Qt widgets in a dark look, partly by style sheets put together in code and partly
 * by painting over or instead of the base class. Picture paths beginning with ":/" are read from
 * the program's Qt resources. setStyleSheet replaces a widget's whole sheet, so code that restyles
 * a control writes out its full text again. Event handlers pass the event to the Qt base class
 * where its behaviour is still wanted, then add their signal, picture or selection.
 */
#include "ov/controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace ov {

namespace {

// Appended to a control's own sheet, because a tool tip takes the style sheet of the widget it
// belongs to.
const char* const tooltip_style =
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

} // namespace

// ---- check boxes

checkbox::checkbox(const QString& text, QWidget* parent, bool checked) : QCheckBox(text, parent)
{
    // Two empty paths and fully transparent black together select the standard indicator pictures.
    set_style(4, QColor(0, 0, 0, 0), QString(), QString(), QColor(198, 213, 210, 255));
    setChecked(checked);
}

// The first matching case wins: both pictures, the checked one alone, the standard set, then
// coloured squares. A colour passed along with a checked picture therefore has no effect.
void checkbox::set_style(int spacing, const QColor& indicator_color, const QString& checked_image,
                         const QString& unchecked_image, const QColor& text_color)
{
    QString s = QString("QCheckBox{spacing:%1px;color:rgb(%2,%3,%4);}")
                    .arg(spacing)
                    .arg(text_color.red())
                    .arg(text_color.green())
                    .arg(text_color.blue()) +
                tooltip_style;
    if (!checked_image.isEmpty() && !unchecked_image.isEmpty()) {
        // Both states take up 16 pixels, 14 + 2·1 unchecked and 10 + 2·3 checked, so the text does
        // not shift on a toggle. The two paths are filled in by one arg call, which leaves a "%1"
        // inside a path alone.
        s += QString("QCheckBox::indicator:enabled:unchecked{image:url(%2);border:1px solid rgb(99,99,99);width:14px;"
                     "height:14px;}QCheckBox::indicator:enabled:checked{image:url(%1);border:3px solid rgb(255,255,"
                     "255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url(%2);border:1px "
                     "solid rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:!enabled:checked{image:url(%1);"
                     "border:3px solid rgb(255,255,255);width:10px;height:10px;}")
                 .arg(checked_image, unchecked_image);
    } else if (!checked_image.isEmpty()) {
        s += QString("QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::"
                     "indicator:enabled:checked{image:url(%1);border:3px solid rgb(255,255,255);width:10px;height:10px;"
                     "}QCheckBox::indicator:!enabled:unchecked{image:url(:/gui/checkbox/disabled_unchecked.png);}"
                     "QCheckBox::indicator:!enabled:checked{image:url(%1);border:3px solid rgb(255,255,255);width:10px;"
                     "height:10px;}")
                 .arg(checked_image);
    } else if (indicator_color == QColor(0, 0, 0, 0)) {
        // The comparison includes alpha, so opaque black does not come here but gives black
        // squares below.
        s += "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::indicator:"
             "enabled:checked{image:url(:/gui/checkbox/checked.png);}QCheckBox::indicator:!enabled:unchecked{image:url("
             ":/gui/checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(:/gui/checkbox/"
             "disabled_checked.png);}";
    } else {
        // The fill is the same in both states; only the border, thin grey or thick white, shows
        // whether the box is checked.
        s += QString("QCheckBox::indicator:unchecked{background-color:rgba(%1,%2,%3,%4);border:1px solid rgb(99,99,99)"
                     ";width:14px;height:14px;}QCheckBox::indicator:checked{background-color:rgba(%1,%2,%3,%4);border:"
                     "3px solid rgb(255,255,255);width:10px;height:10px;}")
                 .arg(indicator_color.red())
                 .arg(indicator_color.green())
                 .arg(indicator_color.blue())
                 .arg(indicator_color.alpha());
    }
    setStyleSheet(s);
}

// Each path is loaded into a QImage here; a picture that cannot be loaded becomes a null image,
// which paintEvent tests for in the checked one.
checkbox_flat::checkbox_flat(const QString& text, QWidget* parent, const QString& checked_path,
                             const QString& unchecked_path, const QString& disabled_path)
    : checkbox(text, parent, false), checked_image(checked_path), unchecked_image(unchecked_path),
      disabled_image(disabled_path)
{
}

void checkbox_flat::paintEvent(QPaintEvent* event)
{
    // The base class draws the text and its own indicator first, so the picture ends up on top.
    QCheckBox::paintEvent(event);
    // The size comes from the checked picture; without one there is nothing to scale by.
    if (checked_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double aspect = double(checked_image.width()) / double(checked_image.height());
    int w = 0, h = 0;
    // Fits the picture into a box of 9999 × 14 with its proportions kept. In practice the height
    // decides: a 40 × 20 picture has aspect 2 and is drawn 28 × 14. Only one more than about 714
    // times as wide as high is limited by the width.
    if (aspect > 9999.0 / 14.0) {
        h = int(9999 / aspect);
        w = 9999;
    } else {
        h = 14;
        w = int(aspect * 14);
    }
    // Being disabled outranks the check state. All three pictures are stretched to the size worked
    // out from the checked one, so they should share its proportions.
    const QImage& picture = !isEnabled() ? disabled_image : !isChecked() ? unchecked_image : checked_image;
    p.drawImage(QRect(0, height() / 2 - h / 2, w, h), picture, picture.rect());
}

radio::radio(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    // Member initialisers run before this body, so spacing is already 4 here. The sheet is built
    // this once and does not follow a later change of spacing.
    setStyleSheet(
        QString("QRadioButton{spacing:%1px;}QRadioButton::indicator:enabled:unchecked{image:url(:/gui/radio/"
                "unchecked.png);}QRadioButton::indicator:enabled:checked{image:url(:/gui/radio/checked.png);}"
                "QRadioButton::indicator:!enabled:unchecked{image:url(:/gui/radio/disabled_unchecked.png);}"
                "QRadioButton::indicator:!enabled:checked{image:url(:/gui/radio/disabled_checked.png);}")
            .arg(spacing) +
        tooltip_style);
}

// ---- text fields and labels

lineedit::lineedit(QWidget* parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    const QString rgb = QString("%1,%2,%3").arg(border_color.red()).arg(border_color.green()).arg(border_color.blue());
    // Qt style sheets write the "::" of a namespace as "--", so this selector matches ov::lineedit
    // by its meta-object class name. Renaming the class or its namespace would silently drop the
    // style.
    setStyleSheet(QString("ov--lineedit{    background:rgb(38,38,38);    color:rgb(198,213,210);    border: 1px solid "
                          "rgb(%1);    selection-background-color:rgb(198,213,210);    selection-color: #000;}ov--"
                          "lineedit:disabled{    border: 1px solid rgb(75,75,75);    background: rgb(47,47,47);    "
                          "color: rgb(100,100,100);}")
                      .arg(rgb) +
                  tooltip_style);
}

void label::paintEvent(QPaintEvent* event)
{
    // With a callback set, QLabel draws nothing, neither text nor pixmap; the callback gets a
    // painter already opened on this label.
    if (!on_paint) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    on_paint(p);
}

clickable_label::clickable_label(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    set_decoration("none");
}

// Replaces the whole sheet, which is why the tool tip rule is repeated here instead of being set
// once.
void clickable_label::set_decoration(const char* decoration)
{
    setStyleSheet(QString("QLabel { text-decoration: %1; }QToolTip { border:1px solid rgb(99,99,99);background-image:"
                          "none;background-color:rgb(47,47,47); }")
                      .arg(decoration));
}

void clickable_label::enterEvent(QEvent*)
{
    if (underline_on_hover)
        set_decoration("underline");
}

void clickable_label::leaveEvent(QEvent*)
{
    if (underline_on_hover)
        set_decoration("none");
}

void clickable_label::mousePressEvent(QMouseEvent* event)
{
    // Stored before the signal, so that a directly connected slot can read which keys were held.
    // Other buttons store their modifiers too but emit nothing.
    pressed_modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void clickable_label::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    pressed_modifiers = Qt::NoModifier;
}

// ---- combo boxes

combobox::combobox(QWidget* parent) : QComboBox(parent)
{
    // The sheet also covers the drop-down list and its scroll bar, whose arrow buttons are given a
    // height of 0 and so vanish.
    setStyleSheet(
        "QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,"
        "210,200);font-size:12px;background-color:rgb(36,36,36);border: 1px solid rgb(99,99,99);selection-color:#000;}"
        "QComboBox QAbstractItemView{margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,"
        "210,200);background-color:rgb(36,36,36);border: 1px solid rgb(99,99,99);selection-color:#000;color:rgb(198,"
        "213,210);}QComboBox QAbstractItemView::item{padding-left:0.5em;}QComboBox::drop-down{outline:0px;selection-"
        "background-color:rgb(200,210,200);border-width:0px;border-left:1px solid rgb(99,99,99);}QComboBox::down-arrow{"
        "image:url(:/gui/combobox/arrow.png);width:20;}QToolTip{border:1px solid rgb(99,99,99);background-image:none;"
        "background-color:rgb(47,47,47);}QScrollBar:vertical{border: none; background-color:rgb(47,47,47); width:11px; "
        "margin: 0px 0px 0px 0px; }QScrollBar::handle:vertical{border: 1px solid black; border-radius: 5px; background: "
        "rgb(0,0,0); min-height: 20px;}QScrollBar::add-line:vertical{background: black; height: 0px; "
        "subcontrol-position: bottom; subcontrol-origin: margin;}QScrollBar::sub-line:vertical{background: black; "
        "height: 0px; subcontrol-position: top; subcontrol-origin: margin;}");
}

// The stock combo box changes its current item on a wheel turn, which is easily done by accident
// while scrolling past.
void combobox::wheelEvent(QWheelEvent* event)
{
    // Accepted, so a surrounding scroll area does not scroll either.
    if (ignore_wheel)
        event->accept();
    else
        QComboBox::wheelEvent(event);
}

void combobox::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class handles the release first, so slots see the combo box after that. The signal
    // follows the release of whichever button was used.
    QComboBox::mouseReleaseEvent(event);
    emit clicked();
}

// The Popup flag makes the panel a top-level window despite its parent, and Qt closes such a
// window on a click outside it.
button_combobox::button_combobox(QWidget* parent) : QComboBox(parent), panel(this, Qt::Popup) {}

void button_combobox::mousePressEvent(QMouseEvent* event)
{
    // The base handler may open the pop-up through the virtual showPopup, so clicked can arrive
    // when the panel is already visible.
    QComboBox::mousePressEvent(event);
    emit clicked();
    repaint();
}

// The base class is not called: without on_paint the control draws no frame, text or arrow.
void button_combobox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (on_paint)
        on_paint(p);
}

void button_combobox::showPopup()
{
    QComboBox::showPopup();
    // The flag works once: it is cleared here, so the following call opens the panel again.
    if (skip_popup) {
        skip_popup = false;
        return;
    }
    // Acts as a toggle, a visible panel being closed together with the base list. The panel starts
    // one pixel above the lower edge, at local y 23 for a height of 24, so that the borders
    // overlap.
    if (panel.isHidden()) {
        // The panel is a window of its own, so it is placed in screen coordinates.
        panel.move(mapToGlobal(QPoint(0, height() - 1)));
        panel.show();
    } else {
        panel.hide();
        QComboBox::hidePopup();
        repaint();
    }
    repaint();
}

void combobox_lineedit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Deferred to the next pass of the event loop: a mouse press that gives the focus still sets
    // the cursor after this event and would undo the selection. With this as context, the call is
    // dropped if the edit is destroyed first.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

// ---- panel

panel::panel(QWidget* content, bool topless) : QWidget(nullptr)
{
    set_content(content, topless);
}

void panel::set_content(QWidget* content, bool topless)
{
    // A widget keeps the layout it has and refuses a second one, so the old one must go before the
    // new one is made. On the first call layout() is null and the delete does nothing.
    delete layout();
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    // One suffix picks both the object name and the border picture, so the selector and the name
    // have to change together. Selecting by name keeps the frame off the content's own widgets.
    const QString suffix = topless ? "_topless" : "";
    auto* inner = new QWidget(nullptr);
    inner->setObjectName("ov--panel" + suffix);
    setStyleSheet(QString("#ov--panel%1 {border-style:solid; border-width:3px; border-image:url(:/gui/panel/border%1.png)"
                          " 3 stretch;}")
                      .arg(suffix));
    auto* inner_layout = new QVBoxLayout(inner);
    inner_layout->setSpacing(0);
    // The margins match the 3-pixel border, so the content does not cover it; the topless frame
    // leaves none at the top.
    inner_layout->setContentsMargins(3, topless ? 0 : 3, 3, 3);
    // Adding to a layout reparents: content comes to belong to inner, and inner to this panel.
    inner_layout->addWidget(content, 1);
    outer->addWidget(inner, 1);
}

} // namespace ov
