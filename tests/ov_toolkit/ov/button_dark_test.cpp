/*
 * Tests the push buttons from their style sheets down to single pixels. Setters and mouse events
 * are applied to real widgets, and the result is read back from styleSheet(), from public fields
 * or from a grabbed picture. The icon tests go from recolouring bare QImages in apply_colors,
 * through loading a generated PNG, to the finished painting over a black background, where colours
 * and half alpha can be read directly. Style sheets are compared as exact text, so the order of
 * rules and declarations is part of what is tested.
 */
#include "ov/button_dark.h"

#include "support/test_support.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString tooltip =
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

// A 15 × 15 icon: opaque pixels of one colour with a transparent column at x = 14.
QString write_icon(QImage::Format format = QImage::Format_ARGB32)
{
    QImage icon(15, 15, QImage::Format_ARGB32);
    icon.fill(QColor(10, 20, 30, 255));
    for (int y = 0; y < 15; ++y)
        icon.setPixelColor(14, y, QColor(0, 0, 0, 0));
    const QString path = QString::fromStdString(vexora_test::make_temp_dir("icon")) + "/icon.png";
    // PNG keeps an Indexed8 picture as a palette picture, so the format chosen here is also what a
    // reader of the file gets back.
    EXPECT_TRUE(icon.convertToFormat(format).save(path));
    return path;
}

// A common format lets whole grabs be compared with == and single pixels be read as ARGB, whatever
// format the platform's pixmaps use.
QImage grab(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(merge_style_sheet, replaces_in_place_appends_and_matches_whole_names)
{
    struct row {
        QString sheet, declarations, expected;
    };
    const row rows[] = {
        // Both declarations replaced where they stand, border first.
        {"border:none;margin:2px 2px 2px 2px;", "margin:0px 0px 0px 0px;border:2px solid rgb(222,222,222);",
         "border:2px solid rgb(222,222,222);margin:0px 0px 0px 0px;"},
        {"border:none;", "margin:1px", "border:none;margin:1px;"},
        // "color:" is not the end of "background-color:".
        {"background-color:red;", "color:blue;", "background-color:red;color:blue;"},
        {"background-color:red;color:green;", "color:blue;", "background-color:red;color:blue;"},
        // An equal declaration is kept and the merge goes on.
        {"border:none;margin:2px;", "border:none;margin:0px;", "border:none;margin:0px;"},
        {"a:1;", "", "a:1;"},
    };
    for (const row& r : rows) {
        // A new widget for each row keeps the declarations of one case out of the next.
        QWidget w;
        w.setStyleSheet(r.sheet);
        ov::merge_style_sheet(&w, r.declarations);
        EXPECT_EQ(w.styleSheet(), r.expected) << r.sheet.toStdString() << " + " << r.declarations.toStdString();
    }
}

TEST(button, release_highlights_for_200_ms_and_emits_in_order)
{
    ov::button b("x", nullptr);
    EXPECT_EQ(b.styleSheet(), "border:none;margin:2px 2px 2px 2px;");
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    std::vector<std::string> order;
    QObject::connect(&b, &QPushButton::clicked, [&](bool checked) { order.push_back(checked ? "clicked(true)" : "clicked(false)"); });
    QObject::connect(&b, &QPushButton::released, [&] { order.push_back("released"); });
    QObject::connect(&b, &QPushButton::toggled, [&](bool) { order.push_back("toggled"); });
    // A release with no press before it, from the right button, is enough to set off the highlight
    // and the three signals. The button is not checkable, so clicked carries false.
    QTest::mouseRelease(&b, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"clicked(false)", "released", "toggled"}));
    EXPECT_TRUE(b.highlighted);
    // The 2-pixel border takes the place of the 2-pixel margin, so the content does not move while
    // the highlight is shown.
    EXPECT_EQ(b.styleSheet(), "border:2px solid rgb(222,222,222);margin:0px 0px 0px 0px;");
    // qWait runs the event loop, which the timer needs to fire; 260 ms leaves 60 ms beyond the
    // highlight's 200.
    QTest::qWait(260);
    EXPECT_FALSE(b.highlighted);
    EXPECT_EQ(b.styleSheet(), "border:none;margin:2px 2px 2px 2px;");
}

TEST(button, a_frame_rectangle_is_painted_instead_of_the_border)
{
    // QRect built from two points includes both corners. The stored frame has its top left moved
    // by 4 and its bottom right by 1: (0,0)-(19,19) becomes (4,4)-(20,20).
    ov::button b(nullptr, QRect(QPoint(0, 0), QPoint(19, 19)));
    b.resize(30, 30);
    EXPECT_EQ(b.highlight_rect, QRect(QPoint(4, 4), QPoint(20, 20)));
    const QImage before = grab(b);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(2, 2));
    // With a frame rectangle the sheet stays as it was and the highlight exists in the painting
    // alone, so it is looked for at x = 4, the left edge of the frame, about halfway down.
    EXPECT_EQ(b.styleSheet(), "border:none;margin:2px 2px 2px 2px;");
    const QImage after = grab(b);
    EXPECT_EQ(QColor(after.pixel(4, 12)), QColor(222, 222, 222));
    EXPECT_NE(before.pixel(4, 12), after.pixel(4, 12));

    // The null rectangle moved in stays unset.
    ov::button_html html("<b>x</b>", nullptr);
    // A null QRect has left 0 and right -1, so right below left marks a frame that is not set.
    EXPECT_LT(html.highlight_rect.right(), html.highlight_rect.left());
    // The markup is rendered into the button's icon, which therefore needs a picture and a size
    // above zero.
    EXPECT_FALSE(html.icon().isNull());
    EXPECT_GT(html.iconSize().width(), 0);
}

TEST(button_dark, default_style_sheet)
{
    // The sheet is compared as a whole. The two semicolons after text-align belong to it: padding
    // and text colour are inserted between them by the setters tested below.
    ov::button_dark b("text", nullptr);
    EXPECT_EQ(b.styleSheet(),
              "QPushButton{color:rgb(198,213,210);border-style:none;border-width:3px;border-image:url(:/gui/button/"
              "dark_normal.png) 3 stretch;text-align:center;;background:transparent;padding: 0.25em 1em;}"
              "QPushButton::hover{color:#f0f0f0;}" +
                  tooltip +
                  "QPushButton::checked{border-style:none;border-width:3px;border-image:url(:/gui/button/"
                  "dark_pressed.png) 3 stretch;}QPushButton::pressed{border-style:none;border-width:3px;border-image:"
                  "url(:/gui/button/dark_pressed.png) 3 stretch;}QPushButton::disabled{color:rgba(129,136,133,50%);}");
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
}

TEST(button_dark, setters_rebuild_the_style_sheet)
{
    struct row {
        const char* name;
        std::function<void(ov::button_dark&)> apply;
        std::vector<QString> present, absent;
    };
    // Many fragments include the neighbouring text, so they check where a declaration lands as
    // well as that it exists. The absent lists catch leftovers: after a change of image name no
    // rule may still refer to a dark_ picture, and after a reset no trace of the colour may
    // remain.
    const row rows[] = {
        {"image name", [](ov::button_dark& b) { b.set_image_name("blank"); },
         {"url(:/gui/button/blank_normal.png)", "checked{border-style:none;border-width:3px;border-image:url(:/gui/"
                                                "button/blank_pressed.png)",
          "pressed{border-style:none;border-width:3px;border-image:url(:/gui/button/blank_pressed.png)"},
         {"dark_"}},
        {"padding", [](ov::button_dark& b) { b.set_padding(8); },
         {"text-align:center;padding-left: 8px; padding-right: 8px;;background"}, {}},
        {"padding removed", [](ov::button_dark& b) { b.set_padding(8); b.set_padding(0); },
         {"text-align:center;;background"}, {"padding-left"}},
        {"text colour", [](ov::button_dark& b) { b.set_text_color(ov::pixel_argb(10, 20, 30, 255)); },
         {"text-align:center;color:rgba(10,20,30,255);;background", "QPushButton::disabled{color:rgba(10,20,30,50%);}"},
         {"129,136,133"}},
        {"text colour reset", [](ov::button_dark& b) { b.set_text_color(ov::pixel_argb(10, 20, 30, 255)); b.reset_text_color(); },
         {"QPushButton::disabled{color:rgba(129,136,133,50%);}"}, {"10,20,30"}},
        {"align", [](ov::button_dark& b) { b.set_text_align("left"); }, {"text-align:left;;"}, {}},
        {"switches", [](ov::button_dark& b) { b.set_style_switches(true, false, true, false); },
         {"QPushButton::disabled"}, {"::checked", "::pressed"}},
    };
    for (const row& r : rows) {
        // Each row starts from the default sheet, so a setter is never judged on the effect of an
        // earlier one.
        ov::button_dark b(nullptr);
        r.apply(b);
        for (const QString& s : r.present)
            EXPECT_TRUE(b.styleSheet().contains(s)) << r.name << ": " << b.styleSheet().toStdString();
        for (const QString& s : r.absent)
            EXPECT_FALSE(b.styleSheet().contains(s)) << r.name << ": " << b.styleSheet().toStdString();
    }
}

TEST(button_dark, checked_icon_drops_the_checked_border_image_at_the_next_setter)
{
    ov::button_dark b(nullptr);
    const QString icon = write_icon();
    // Setting the icon does not rebuild the sheet by itself, so the checked rule is still there
    // right afterwards.
    b.set_checked_icon(icon, -1, -1, ov::pixel_argb(0xFFFFFFFF), ov::pixel_argb(0xFF000000));
    EXPECT_TRUE(b.styleSheet().contains("QPushButton::checked{"));
    // A padding of 0 is already in force; the call serves to rebuild the sheet, which now leaves
    // out the checked border image because a checked icon exists. The pressed rule is not
    // affected.
    b.set_padding(0);
    EXPECT_FALSE(b.styleSheet().contains("QPushButton::checked{"));
    EXPECT_TRUE(b.styleSheet().contains("QPushButton::pressed{"));
}

TEST(button_dark, flat_and_round_keep_their_templates)
{
    ov::button_dark_flat flat("Fit", nullptr);
    // The flat button has a fixed template: neither the image name nor the padding shows in its
    // sheet, which keeps the blank picture.
    flat.set_image_name("dark");
    flat.set_padding(5);
    EXPECT_EQ(flat.styleSheet(),
              "QPushButton{color:rgb(146,152,148);border-style:none;border-width:3px;border-image:url(:/gui/button/"
              "blank_normal.png) 3 stretch;font-size:12px;}QPushButton::hover{color:#d0d0d0;}QToolTip{border:1px solid "
              "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);color:rgb(228,228,228);font-size:"
              "10px;}QPushButton::checked      {color:rgb(228,228,228);}QPushButton::checked:hover{color:rgb(255,255,"
              "255);}QPushButton::checked      {color:rgb(228,228,228);}QPushButton::disabled{color:rgba(129,136,133,"
              "50%);}");
    // The text colour reaches the disabled rule alone, with its alpha replaced by 50%; the normal
    // rule keeps the template's colour.
    flat.set_text_color(ov::pixel_argb(1, 2, 3, 255));
    EXPECT_TRUE(flat.styleSheet().endsWith("QPushButton::disabled{color:rgba(1,2,3,50%);}"));
    EXPECT_FALSE(flat.styleSheet().contains("color:rgba(1,2,3,255)"));

    ov::button_dark_round round("r", nullptr);
    EXPECT_TRUE(round.styleSheet().startsWith("QPushButton{color:rgb(146,152,148);border:1px solid rgb(75,75,75);"));
    EXPECT_TRUE(round.styleSheet().endsWith("QPushButton::disabled{color:rgba(129,136,133,50%);}"));
}

TEST(button_dark_icon, silhouettes_take_the_two_colours_and_disabled_halves_alpha)
{
    ov::button_dark::img_highlighter icon;
    icon.color = ov::pixel_argb(100, 110, 120, 255);
    icon.highlight_color = ov::pixel_argb(200, 210, 220, 255);
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(1, 2, 3, 255));
    source.setPixel(1, 0, qRgba(4, 5, 6, 1));
    // The three pictures share one pixel buffer until one is written to, when QImage gives the
    // writer its own copy. Recolouring one therefore leaves the others intact.
    icon.normal = icon.highlighted = icon.disabled = source;
    icon.apply_colors();
    // The source colours are discarded and just the alpha survives, so a faint edge pixel with
    // alpha 1 keeps its softness in the new colour.
    EXPECT_EQ(icon.normal.pixel(0, 0), qRgba(100, 110, 120, 255));
    EXPECT_EQ(icon.normal.pixel(1, 0), qRgba(100, 110, 120, 1));
    EXPECT_EQ(icon.highlighted.pixel(0, 0), qRgba(200, 210, 220, 255));
    // Alpha is halved with integer division: 255 / 2 gives 127 and 1 / 2 gives 0, so the faintest
    // pixels vanish when disabled.
    EXPECT_EQ(icon.disabled.pixel(0, 0), qRgba(100, 110, 120, 127));
    EXPECT_EQ(icon.disabled.pixel(1, 0), qRgba(100, 110, 120, 0));
}

TEST(button_dark_icon, kept_colours_shift_the_highlight_from_the_closest_pixel)
{
    ov::button_dark::img_highlighter icon;
    icon.keep_colors = true;
    icon.color = ov::pixel_argb(100, 100, 100, 255);
    icon.highlight_color = ov::pixel_argb(150, 50, 250, 255);
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));     // distance 300
    source.setPixel(1, 0, qRgba(90, 100, 110, 200)); // distance 20: the reference
    // Distance 150 + 90 + 20 = 260, the sum of the channel differences from the icon colour. It
    // lies between the other two, so neither the first nor the last pixel can be taken by
    // accident.
    source.setPixel(2, 0, qRgba(250, 10, 120, 255));
    icon.normal = icon.highlighted = icon.disabled = source;
    icon.apply_colors();
    EXPECT_EQ(icon.normal.pixel(2, 0), qRgba(250, 10, 120, 255));
    // Each channel + highlight − reference (90, 100, 110), clamped.
    EXPECT_EQ(icon.highlighted.pixel(0, 0), qRgba(60, 0, 140, 255));
    // The reference pixel lands exactly on the highlight colour and keeps its own alpha of 200.
    EXPECT_EQ(icon.highlighted.pixel(1, 0), qRgba(150, 50, 250, 200));
    // 250 + 60 = 310 and 120 + 140 = 260 are clamped to 255, and 10 - 50 to 0.
    EXPECT_EQ(icon.highlighted.pixel(2, 0), qRgba(255, 0, 255, 255));
    EXPECT_EQ(icon.disabled.pixel(2, 0), qRgba(250, 10, 120, 127));

    // No pixel nearer than 765: the reference is black.
    icon.color = ov::pixel_argb(255, 255, 255, 255);
    icon.highlight_color = ov::pixel_argb(7, 8, 9, 255);
    icon.normal = icon.highlighted = icon.disabled = QImage(1, 1, QImage::Format_ARGB32);
    icon.highlighted.setPixel(0, 0, qRgba(0, 0, 0, 255));
    icon.normal.setPixel(0, 0, qRgba(0, 0, 0, 255));
    icon.apply_colors();
    EXPECT_EQ(icon.highlighted.pixel(0, 0), qRgba(7, 8, 9, 255));
}

TEST(button_dark_icon, palette_pictures_are_read_as_32_bit)
{
    const QString path = write_icon(QImage::Format_Indexed8);
    // Makes sure the file really comes back as a palette picture; otherwise the test would pass
    // without touching the conversion.
    ASSERT_EQ(QImage(path).format(), QImage::Format_Indexed8);
    ov::button_dark b(nullptr);
    b.set_icon(path, -1, -1, ov::pixel_argb(0xFFFFFFFF), ov::pixel_argb(0xFF102030));
    // Recolouring writes ARGB values with setPixel-like access, while a pixel of an Indexed8 image
    // is an index into its colour table, so the picture has to be converted first.
    EXPECT_EQ(b.unchecked_icon.normal.format(), QImage::Format_ARGB32);
    EXPECT_EQ(b.unchecked_icon.width, 15);
    // The last colour argument is the one for the normal picture, the one before it the highlight.
    EXPECT_EQ(b.unchecked_icon.normal.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(qAlpha(b.unchecked_icon.normal.pixel(14, 0)), 0);
}

TEST(button_dark_icon, is_centred_and_switches_picture_with_state)
{
    ov::button_dark b(nullptr);
    // A plain black background with no border lets the icon's colours be read without blending or
    // decoration.
    b.setStyleSheet("QPushButton{border:none;background:black;}");
    b.setFixedSize(30, 30);
    b.set_icon(write_icon(), -1, -1, ov::pixel_argb(0xFF00FF00), ov::pixel_argb(0xFFFF0000));
    QImage shot = grab(b);
    // With -1 for both numbers the icon is centred and covers x = 7 to 21. Its last opaque column
    // is 7 + 13 = 20, and 21 shows the background through the transparent one.
    EXPECT_EQ(QColor(shot.pixel(7, 15)), QColor(255, 0, 0));  // (30 − 15) / 2 = 7
    EXPECT_EQ(QColor(shot.pixel(6, 15)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(20, 15)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(21, 15)), QColor(0, 0, 0)); // the icon's transparent column

    // setChecked has no effect on a button that is not checkable, so the order of these two calls
    // matters.
    b.setCheckable(true);
    b.setChecked(true);
    EXPECT_EQ(QColor(grab(b).pixel(7, 15)), QColor(0, 255, 0)); // highlighted while checked
    // Both fields are read while painting, so the next grab shows the change without a setter or a
    // new style sheet.
    b.highlight_when_checked = false;
    b.checked_frame = true;
    shot = grab(b);
    EXPECT_EQ(QColor(shot.pixel(7, 15)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(0, 15)), QColor(129, 136, 133)); // the checked frame
    b.setEnabled(false);
    // The disabled picture has alpha 127, and red 255 at that alpha over black gives 127.
    const QColor disabled = QColor::fromRgba(grab(b).pixel(10, 15));
    EXPECT_EQ(disabled.red(), 127); // half alpha over black
}

TEST(button_dark_icon, missing_file_logs_and_draws_nothing)
{
    // The handler must be a plain function pointer, so its lambda cannot capture and needs a
    // static string. That string outlives the test, hence the clear() for repeated runs.
    static QString logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        logged += m;
    });
    ov::button_dark b(nullptr);
    b.setStyleSheet("QPushButton{border:none;background:black;}");
    b.setFixedSize(30, 30);
    b.set_icon(":/nothing/here.png", -1, -1, ov::pixel_argb(0xFFFFFFFF), ov::pixel_argb(0xFFFFFFFF));
    // Put back before the checks, so messages from later code go to their usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged.startsWith("Can't open icon")) << logged.toStdString();
    EXPECT_TRUE(logged.contains(":/nothing/here.png"));
    // The name is kept although loading failed, while the picture stays null; painting has to cope
    // with that and leave the background as it is.
    EXPECT_EQ(b.unchecked_icon.file, ":/nothing/here.png");
    EXPECT_TRUE(b.unchecked_icon.normal.isNull());
    const QImage shot = grab(b);
    for (int x = 0; x < 30; ++x)
        ASSERT_EQ(QColor(shot.pixel(x, 15)), QColor(0, 0, 0)) << x;
}

TEST(button_dark_icon, painter_refuses_other_buttons)
{
    ov::button_dark::img_highlighter icon;
    QPushButton other;
    QImage target(10, 10, QImage::Format_ARGB32);
    QPainter p(&target);
    try {
        // The returned painter is bound to the icon but receives the button at call time. A plain
        // QPushButton fails its assertion, which arrives here as a thrown std::string.
        icon.get_custom_paint_ex(-1, -1)(p, &other);
        FAIL() << "no assertion";
    } catch (const std::string& text) {
        EXPECT_NE(text.find("assert \"bd\" failed at ../../ov_toolkit/ov/button_dark"), std::string::npos) << text;
        // GCC and Clang spell a lambda's enclosing function differently, so both forms are
        // supplied.
        EXPECT_NE(text.find(vexora_test::pretty_function(
                      " in ov::button_dark::img_highlighter::get_custom_paint_ex(int, int)::<lambda(QPainter&, "
                      "QPushButton*)>",
                      " in auto ov::button_dark::img_highlighter::get_custom_paint_ex(int, int)::(anonymous class)::"
                      "operator()(QPainter &, QPushButton *) const")),
                  std::string::npos)
            << text;
    }
}

TEST(button_dark, check_on_press)
{
    ov::button_dark b(nullptr);
    b.resize(30, 30);
    b.setCheckable(true);
    // Switches from acting on a click to acting on the press, which is why no clicked signal is
    // expected for any step below.
    b.check_on_press = true;
    QSignalSpy clicked(&b, &QPushButton::clicked);
    struct step {
        bool press;
        Qt::MouseButton button;
        bool checked_after;
    };
    // The left button works like a momentary key: checked while held, unchecked on release. The
    // right button flips the state on each press and its release changes nothing, so two right
    // clicks lead from unchecked to checked and back.
    const step steps[] = {
        {true, Qt::LeftButton, true},   {false, Qt::LeftButton, false}, {true, Qt::RightButton, true},
        {false, Qt::RightButton, true}, {true, Qt::RightButton, false}, {false, Qt::RightButton, false},
    };
    int i = 0;
    for (const step& s : steps) {
        if (s.press)
            QTest::mousePress(&b, s.button, Qt::ShiftModifier, QPoint(5, 5));
        else
            QTest::mouseRelease(&b, s.button, {}, QPoint(5, 5));
        EXPECT_EQ(b.isChecked(), s.checked_after) << "step " << i;
        if (s.press)
            EXPECT_EQ(b.pressed_modifiers(), Qt::ShiftModifier);
        else
            EXPECT_EQ(b.pressed_modifiers(), Qt::NoModifier);
        ++i;
    }
    EXPECT_EQ(clicked.count(), 0);

    // Without it a click goes through the push button as usual, and the release hook sees it.
    b.check_on_press = false;
    int releases = 0;
    b.on_release = [&](QMouseEvent*) { ++releases; };
    // The steps above ended unchecked, so this ordinary click has to end checked.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(b.isChecked());
    EXPECT_EQ(releases, 1);
}

TEST(button_custom, draws_through_its_hook)
{
    ov::button_custom b;
    b.resize(10, 10);
    b.setText("text");
    QWidget plain;
    plain.resize(10, 10);
    // The text has been set, yet the button looks just like an empty widget: painting is left to
    // the hook, and without one nothing is drawn.
    EXPECT_EQ(grab(b), grab(plain)); // no face, no text
    b.on_paint = [](QPainter& p) { p.fillRect(0, 0, 10, 10, Qt::red); };
    EXPECT_EQ(QColor(grab(b).pixel(5, 5)), QColor(Qt::red));
}

} // namespace
