/*
 * Exercises the styled Qt widgets: check boxes, radio button, line edits, combo boxes, labels and
 * the framed panel. Style sheets are compared as exact text where the branch taken matters, and
 * painting is checked by grabbing the widget into an image and probing pixels. Input is simulated
 * through QTest or events sent directly, with signal spies counting the clicks. Widgets that need
 * focus, scrolling or a pop-up are shown in a window first.
 */
#include "ov/controls.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/widget_events.h"

#include <gtest/gtest.h>

namespace {

// Several controls append this same text to their own style sheet, so it is kept once for the
// exact comparisons.
const QString tooltip =
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

TEST(checkbox, style_branches)
{
    ov::checkbox box("text", nullptr, true);
    EXPECT_TRUE(box.isChecked());
    const QString head = "QCheckBox{spacing:4px;color:rgb(198,213,210);}" + tooltip;
    const QString standard =
        "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::indicator:enabled:"
        "checked{image:url(:/gui/checkbox/checked.png);}QCheckBox::indicator:!enabled:unchecked{image:url(:/gui/"
        "checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(:/gui/checkbox/"
        "disabled_checked.png);}";
    EXPECT_EQ(box.styleSheet(), head + standard);
    EXPECT_FALSE(ov::checkbox("x", nullptr, false).isChecked());

    struct row {
        QColor indicator;
        QString checked, unchecked, expected_tail;
    };
    // A fully transparent indicator colour counts as none, and then the checked picture decides
    // whether custom pictures are used. Without an unchecked picture, that state falls back to the
    // built-in one. In the last row a visible colour fills the indicator and the unchecked picture
    // has no effect. Both states come out 16 pixels wide: 14 + 2 · 1 unchecked and 10 + 2 · 3
    // checked, so the layout does not jump on a click.
    const row rows[] = {
        {QColor(0, 0, 0, 0), "c.png", "u.png",
         "QCheckBox::indicator:enabled:unchecked{image:url(u.png);border:1px solid rgb(99,99,99);width:14px;height:"
         "14px;}QCheckBox::indicator:enabled:checked{image:url(c.png);border:3px solid rgb(255,255,255);width:10px;"
         "height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url(u.png);border:1px solid rgb(99,99,99);width:"
         "14px;height:14px;}QCheckBox::indicator:!enabled:checked{image:url(c.png);border:3px solid rgb(255,255,255);"
         "width:10px;height:10px;}"},
        {QColor(0, 0, 0, 0), "c.png", "",
         "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::indicator:enabled:"
         "checked{image:url(c.png);border:3px solid rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!"
         "enabled:unchecked{image:url(:/gui/checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{"
         "image:url(c.png);border:3px solid rgb(255,255,255);width:10px;height:10px;}"},
        // An unchecked picture alone is ignored.
        {QColor(0, 0, 0, 0), "", "u.png", standard},
        {QColor(1, 2, 3, 4), "", "u.png",
         "QCheckBox::indicator:unchecked{background-color:rgba(1,2,3,4);border:1px solid rgb(99,99,99);width:14px;"
         "height:14px;}QCheckBox::indicator:checked{background-color:rgba(1,2,3,4);border:3px solid rgb(255,255,255);"
         "width:10px;height:10px;}"},
    };
    // The same box is restyled for each row, so a call must replace the whole sheet; leftovers
    // from the row before would break the match.
    for (const row& r : rows) {
        box.set_style(7, r.indicator, r.checked, r.unchecked, QColor(10, 20, 30));
        EXPECT_EQ(box.styleSheet(), "QCheckBox{spacing:7px;color:rgb(10,20,30);}" + tooltip + r.expected_tail);
    }
}

TEST(checkbox_flat, draws_its_picture_14_high_and_centred)
{
    QImage wide(28, 14, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ov::checkbox_flat box("", nullptr, QString(), QString(), QString());
    // The style's own indicator is shrunk to nothing and the background blackened, so coloured
    // pixels can come only from the pictures.
    box.setStyleSheet("QCheckBox{background:black;}QCheckBox::indicator{width:0px;height:0px;}");
    box.setFixedSize(40, 20);
    box.checked_image = wide;
    box.unchecked_image = QImage(wide.size(), QImage::Format_ARGB32);
    box.unchecked_image.fill(Qt::green);
    box.setChecked(true);
    // Grabbing renders the widget without showing it. The 28 × 14 picture should cover columns 0
    // to 27 and rows 3 to 16, and the probes sit on and just outside those edges.
    QImage shot = box.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(0, 3)), QColor(Qt::red)); // 20 / 2 − 14 / 2 = 3
    EXPECT_EQ(QColor(shot.pixel(27, 16)), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(28, 10)), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(10, 2)), QColor(Qt::red));
    box.setChecked(false);
    EXPECT_EQ(QColor(box.grab().toImage().pixel(10, 10)), QColor(Qt::green));

    // A very wide picture is drawn 9999 wide; without a checked picture nothing is drawn.
    box.checked_image = QImage(20000, 1, QImage::Format_ARGB32);
    box.grab();
    box.checked_image = QImage();
    // The box is still unchecked, so blue would appear if the unchecked picture were drawn on its
    // own; a missing checked picture suppresses it too.
    box.unchecked_image.fill(Qt::blue);
    EXPECT_NE(QColor(box.grab().toImage().pixel(10, 10)), QColor(Qt::blue));
}

TEST(small_controls, style_sheets)
{
    ov::radio radio("r", nullptr);
    EXPECT_EQ(radio.styleSheet(),
              "QRadioButton{spacing:4px;}QRadioButton::indicator:enabled:unchecked{image:url(:/gui/radio/unchecked.png)"
              ";}QRadioButton::indicator:enabled:checked{image:url(:/gui/radio/checked.png);}QRadioButton::indicator:!"
              "enabled:unchecked{image:url(:/gui/radio/disabled_unchecked.png);}QRadioButton::indicator:!enabled:"
              "checked{image:url(:/gui/radio/disabled_checked.png);}" +
                  tooltip);
    ov::lineedit edit(nullptr);
    // Qt style sheets spell a namespaced class with two dashes in place of the two colons, so this
    // selector matches ov::lineedit.
    EXPECT_EQ(edit.styleSheet(),
              "ov--lineedit{    background:rgb(38,38,38);    color:rgb(198,213,210);    border: 1px solid rgb(99,99,99);"
              "    selection-background-color:rgb(198,213,210);    selection-color: #000;}ov--lineedit:disabled{    "
              "border: 1px solid rgb(75,75,75);    background: rgb(47,47,47);    color: rgb(100,100,100);}" +
                  tooltip);
    EXPECT_TRUE(edit.text().isEmpty());
    ov::combobox combo(nullptr);
    // The start, the arrow rule and the end are checked, not the whole text, so the rules in
    // between can change without failing here.
    EXPECT_TRUE(combo.styleSheet().startsWith("QComboBox{padding-left:0.2em;"));
    EXPECT_TRUE(combo.styleSheet().contains("QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);width:20;}"));
    EXPECT_TRUE(combo.styleSheet().endsWith("subcontrol-position: top; subcontrol-origin: margin;}"));
    // Every picture the style sheets name is in the resources.
    for (const char* picture : {":/gui/radio/unchecked.png", ":/gui/radio/checked.png", ":/gui/radio/disabled_unchecked.png",
                                ":/gui/radio/disabled_checked.png", ":/gui/checkbox/unchecked.png",
                                ":/gui/checkbox/checked.png", ":/gui/checkbox/disabled_unchecked.png",
                                ":/gui/checkbox/disabled_checked.png", ":/gui/combobox/arrow.png",
                                ":/gui/panel/border.png", ":/gui/panel/border_topless.png"})
        EXPECT_FALSE(QImage(picture).isNull()) << picture;
}

// The signal belongs to the press, not to the release, and the modifier keys are readable from the
// press until the release clears them. A slot that wants to know about Ctrl must therefore look at
// pressed_modifiers while the button is down.
TEST(clickable_label, left_press_clicks_at_once_and_hover_underlines)
{
    ov::clickable_label label("link", nullptr);
    QSignalSpy clicked(&label, &ov::clickable_label::clicked);
    EXPECT_EQ(label.styleSheet(), "QLabel { text-decoration: none; }QToolTip { border:1px solid rgb(99,99,99);"
                                  "background-image:none;background-color:rgb(47,47,47); }");
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    // A right press comes first so that the later count of one proves that only the left press was
    // counted.
    QTest::mousePress(&label, Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 0);
    QTest::mousePress(&label, Qt::LeftButton, Qt::ControlModifier, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(label.pressed_modifiers, Qt::ControlModifier);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(label.pressed_modifiers, Qt::NoModifier);

    // Enter and leave are sent by hand, because the test has no real pointer to move over the
    // label.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.styleSheet().startsWith("QLabel { text-decoration: underline; }"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_TRUE(label.styleSheet().startsWith("QLabel { text-decoration: none; }"));
}

// The content is 3000 high in a view of 200 and the middle of three entries is selected, so both
// the area and the selection have room to move. That neither does shows that the combo box
// swallows the wheel event.
TEST(combobox, wheel_changes_nothing_and_does_not_scroll_the_area)
{
    QScrollArea area;
    auto* content = new QWidget;
    content->setFixedSize(300, 3000);
    auto* combo = new ov::combobox(content);
    combo->addItems({"a", "b", "c"});
    combo->setCurrentIndex(1);
    // The scroll area takes ownership of the content here, and the combo box goes with it as a
    // child.
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
    QSignalSpy clicked(combo, &ov::combobox::clicked);
    // Both steps down: passed on, either would move the selection or the area.
    for (int i = 0; i < 2; ++i)
        vexora_test::send_wheel(combo, QPoint(5, 5), -120);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    // Unlike the clickable label, this control reports its click on the release.
    QTest::mouseRelease(combo, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicked.count(), 1);

    // With the switch off the usual Qt behaviour returns, and one notch of 120 downwards selects
    // the next entry.
    combo->ignore_wheel = false;
    vexora_test::send_wheel(combo, QPoint(5, 5), -120);
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST(label, paints_through_its_hook)
{
    ov::label label("text");
    label.resize(10, 10);
    // The hook receives the painter during the paint event, so the blue can reach the grabbed
    // image only through it.
    label.on_paint = [](QPainter& p) { p.fillRect(0, 0, 10, 10, Qt::blue); };
    EXPECT_EQ(QColor(label.grab().toImage().pixel(5, 5)), QColor(Qt::blue));
}

// The panel puts a frame widget between itself and the content. The style sheet sits on the panel
// but selects the frame by object name, so the name and the selector must carry the same suffix.
// The margins of 3 keep the content off the 3 pixel border; without a top border the upper margin
// is 0.
TEST(panel, frames_its_content)
{
    for (bool topless : {false, true}) {
        auto* content = new QWidget;
        ov::panel panel(content, topless);
        const QString suffix = topless ? "_topless" : "";
        EXPECT_EQ(panel.styleSheet(), "#ov--panel" + suffix +
                                          " {border-style:solid; border-width:3px; border-image:url(:/gui/panel/border" +
                                          suffix + ".png) 3 stretch;}");
        // The constructor has moved the content into the frame, so its parent is now the frame and
        // not the panel. The heap-allocated content is deleted with the panel at the end of each
        // round.
        QWidget* inner = content->parentWidget();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->objectName(), "ov--panel" + suffix);
        EXPECT_EQ(inner->parentWidget(), &panel);
        EXPECT_EQ(inner->layout()->contentsMargins(), QMargins(3, topless ? 0 : 3, 3, 3));
        EXPECT_EQ(panel.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        EXPECT_EQ(panel.layout()->spacing(), 0);
    }
}

TEST(combobox_lineedit, focus_selects_everything)
{
    QWidget window;
    auto* edit = new ov::combobox_lineedit(&window);
    auto* other = new QLineEdit(&window);
    // A layout built with a widget as parent installs itself there, which is why it can be fetched
    // through window.layout() right after.
    new QVBoxLayout(&window);
    window.layout()->addWidget(edit);
    window.layout()->addWidget(other);
    edit->setText("hello");
    window.show();
    // Qt gives keyboard focus only inside the active window, so without this the calls below might
    // send no focus event.
    QApplication::setActiveWindow(&window);
    // The edit may already hold the focus once the window is up. Moving it away first makes the
    // next call a real change of focus.
    other->setFocus();
    edit->setFocus();
    // Runs the event loop briefly, so that work queued by the focus change is done before the
    // selection is read.
    QTest::qWait(10);
    EXPECT_EQ(edit->selectedText(), "hello");
}

} // namespace

namespace {

// The control opens a panel of its own instead of Qt's list. A second showPopup closes an open
// panel, and skip_popup makes one call do nothing and then resets itself.
TEST(button_combobox, own_panel_opens_and_closes_and_the_face_is_the_hook)
{
    QWidget window;
    auto* combo = new ov::button_combobox(&window);
    combo->addItems({"a", "b"});
    combo->setGeometry(10, 10, 80, 20);
    window.resize(200, 200);
    window.show();
    QSignalSpy clicked(combo, &ov::button_combobox::clicked);
    // The flag is used up by the next call: the panel stays hidden and the flag is false again, so
    // the showPopup after it opens normally.
    combo->skip_popup = true;
    combo->showPopup();
    EXPECT_FALSE(combo->skip_popup);
    EXPECT_TRUE(combo->panel.isHidden());
    combo->hidePopup();
    combo->showPopup();
    EXPECT_TRUE(combo->panel.isVisible());
    // Below the combo box, give or take the pop-up window's frame.
    EXPECT_LE((combo->panel.pos() - combo->mapToGlobal(QPoint(0, 19))).manhattanLength(), 4);
    // The panel is open at this point, so the same call now acts as a toggle and closes it.
    combo->showPopup();
    EXPECT_TRUE(combo->panel.isHidden());
    // The click is reported on the press here, while ov::combobox reports it on the release.
    QTest::mousePress(combo, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicked.count(), 1);
    combo->hidePopup();
    // Hides the panel directly as well, so no pop-up is left open while the face is grabbed.
    combo->panel.hide();

    // The rectangle equals the combo box's own 80 × 20, so the centre pixel shows the hook's
    // colour unless something paints over it.
    combo->on_paint = [](QPainter& p) { p.fillRect(0, 0, 80, 20, Qt::magenta); };
    EXPECT_EQ(QColor(combo->grab().toImage().pixel(40, 10)), QColor(Qt::magenta));
}

} // namespace
