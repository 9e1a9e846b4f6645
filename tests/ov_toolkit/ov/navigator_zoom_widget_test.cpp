/*
 * Drives the zoom panels on a real view widget in both directions: a control changes the view's
 * zoom, and a zoom made on the view shows up in box and fader. Signal counts tell whether the
 * panel reports a change once, twice or not at all. The background grey lives in QSettings and so
 * outlasts a panel; tests that need a known start remove or store the key before they build one.
 * The last test attaches the small header panel to a view that already has the large one.
 */
#include "ov/navigator_zoom_widget.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

// A view widget on a picture, and the panel on it; the setting starts as the test says.
struct panel_on_view {
    // An empty function means that the panel gets no button for an external view.
    explicit panel_on_view(std::function<void()> external = nullptr) : picture(800, 600, QImage::Format_ARGB32)
    {
        picture.fill(qRgb(200, 40, 40));
        view.set_image(&picture, false);
        panel = std::make_unique<ov::navigator_zoom_widget>(&view, nullptr, std::move(external));
        view.update_view(false);
    }
    // The view gets the picture's address and the panel the view's. Members are destroyed in
    // reverse order, so panel, view and picture go in that order and none outlives what it points
    // to; keep the declarations this way round.
    QImage picture;
    ov::view_widget view{nullptr, false};
    std::unique_ptr<ov::navigator_zoom_widget> panel;
};

// Removes the stored grey, so that the next panel starts with its default of 64.
void forget_background()
{
    QSettings().remove("view_background_color");
}

} // namespace

TEST(navigator_zoom_widget, shows_every_zoom_in_box_and_fader)
{
    forget_background();
    panel_on_view p;
    struct shown {
        float scale;
        const char* text;
        int fader;
    };
    // The fader stops at 10 %; the box shows any zoom, with a decimal below 1 %.
    for (const shown s : {shown{0.05f, "5%", 10}, shown{0.005f, "0.5%", 10}, shown{2.5f, "250%", 250},
                          shown{0.333f, "33%", 33}, shown{10, "1000%", 1000}}) {
        SCOPED_TRACE(s.text);
        // The zoom is set on the view and not on the panel, so the checks show that the view
        // passes it on. 0.333 gives "33%" and 33, while 0.05 gives "5%" with the fader held at its
        // lower end of 10.
        p.view.set_zoom(s.scale);
        EXPECT_EQ(p.panel->zoom_box->currentText(), s.text);
        EXPECT_EQ(p.panel->zoom_fader->value(), s.fader);
    }
}

TEST(navigator_zoom_widget, view_changed_only_for_a_new_zoom_and_for_fit)
{
    forget_background();
    panel_on_view p;
    p.view.set_zoom(1.0f);
    // Puts the panel at 100 % before the spy is attached, so the counts below start from a known
    // state.
    p.panel->on_zoom_level_changed(1.0f);
    QSignalSpy changed(p.panel.get(), &ov::navigator_zoom_widget::view_changed);
    // "100%" while at 100 %: nothing moves.
    emit p.panel->zoom_box->activated(6);
    EXPECT_EQ(p.view.get_zoom(), 1.0f);
    EXPECT_EQ(changed.count(), 0);
    // The number is the item's place in the box: 6 is "100%" and 8 is "200%". Emitting the signal
    // does what a user's pick from the list would do.
    emit p.panel->zoom_box->activated(8);
    EXPECT_EQ(p.view.get_zoom(), 2.0f);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(p.panel->zoom_box->currentText(), "200%");
    // "1:1" back to 100 %.
    QTest::mouseClick(p.panel->one_to_one_button, Qt::LeftButton);
    EXPECT_EQ(p.view.get_zoom(), 1.0f);
    EXPECT_EQ(changed.count(), 2);
    // Fit emits every time, whatever the zoom; the first one also changes the zoom, which says so too.
    p.panel->click_fit();
    // From 2 to 4: one for the fit itself and one for the zoom it changed.
    EXPECT_EQ(changed.count(), 4);
    p.panel->click_fit();
    // The view is already fitted, so the zoom stays the same and only the fit's own signal is
    // added.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_NE(p.view.get_zoom(), 1.0f);
}

TEST(navigator_zoom_widget, fader_sets_the_zoom)
{
    forget_background();
    panel_on_view p;
    p.panel->zoom_fader->setValue(250);
    p.panel->zoom_fader->grab(); // faders report from their paint
    // The fader counts in percent, so 250 becomes a factor of 2.5, which a float holds exactly and
    // which can be compared without a tolerance.
    EXPECT_EQ(p.view.get_zoom(), 2.5f);
    EXPECT_EQ(p.panel->zoom_box->currentText(), "250%");
}

TEST(navigator_zoom_widget, wheel_zoom_reaches_the_panel)
{
    forget_background();
    panel_on_view p;
    p.view.resize(400, 300);
    p.view.show();
    // The view has to be on screen with its final size before the wheel event is sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.view));
    p.view.set_zoom(0.06f);
    QWidget* port = p.view.view->viewport();
    // A turn of -120 is one notch towards the user, which zooms out. From 6 % this leads to "5%"
    // in the box, while the fader stays at its minimum of 10. The event goes to the viewport,
    // where real wheel events arrive.
    QWheelEvent wheel(QPointF(50, 50), QPointF(port->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(port, &wheel);
    EXPECT_EQ(p.panel->zoom_box->currentText(), "5%");
    EXPECT_EQ(p.panel->zoom_fader->value(), 10);
}

TEST(navigator_zoom_widget, background_grey_comes_from_the_setting)
{
    // An invalid variant stands for a key that is not stored; the panel then has to use 64. The
    // other two rows store an int and a float, and both types must be readable.
    struct start {
        QVariant stored;
        int grey;
    };
    for (const start& s : {start{QVariant(), 64}, start{QVariant(0), 0}, start{QVariant(130.0f), 130}}) {
        SCOPED_TRACE(s.grey);
        // The setting has to be in place before the panel is built, since the checks below look at
        // the state right after construction.
        if (s.stored.isValid())
            QSettings().setValue("view_background_color", s.stored);
        else
            forget_background();
        panel_on_view p;
        EXPECT_EQ(p.panel->background_dial->current_value, float(s.grey));
        EXPECT_EQ(p.view.styleSheet(), QString("#view{border:none;background:rgb(%1,%1,%1);}").arg(s.grey));
        EXPECT_EQ(p.panel->navigation->styleSheet(),
                  QString("border: 2px solid rgb(55,63,61);background-color: rgba(%1, %1, %1, 255);").arg(s.grey));
        // The row stores the grey as an int. A write by the panel would leave a float behind, so
        // the type shows whether one took place.
        if (s.grey == 0) {
            // The dial's own value: nothing is written back.
            EXPECT_EQ(QSettings().value("view_background_color").userType(), int(QMetaType::Int));
        } else {
            // In the row without a stored key this finds 64, so the panel has written its default
            // to the settings.
            EXPECT_EQ(QSettings().value("view_background_color").toFloat(), float(s.grey));
        }
    }

    forget_background();
    panel_on_view p;
    // One change of the dial has to reach both the settings and the view's style sheet.
    p.panel->background_dial->set_value(100);
    EXPECT_EQ(QSettings().value("view_background_color").toFloat(), 100.0f);
    EXPECT_EQ(p.view.styleSheet(), "#view{border:none;background:rgb(100,100,100);}");
    // Otherwise the grey of 100 would still be stored for whatever runs next.
    forget_background();
}

TEST(navigator_zoom_widget, dial_sits_on_its_backdrop)
{
    forget_background();
    panel_on_view p;
    EXPECT_EQ(p.panel->background_dial->size(), QSize(77, 61));
    // Renders the dial together with its backdrop into an image, without the need to show it.
    const QImage shot = p.panel->background_dial->grab().toImage();
    // The backdrop's brightness arc passes above the knob, which is drawn from (20, 6).
    const QRgb top = shot.pixel(36, 4);
    EXPECT_GT(qAlpha(top), 0);
    // Equal red and green stand for a grey; the next check lets its brightness lie between 108 and
    // 148.
    EXPECT_EQ(qRed(top), qGreen(top));
    EXPECT_NEAR(qRed(top), 128, 20);
}

TEST(navigator_zoom_widget, controls_texts_and_geometry)
{
    forget_background();
    panel_on_view p;
    ov::combobox* box = p.panel->zoom_box;
    // Each item carries its text and, as data, the factor for the view: "25%" has 0.25. The order
    // matters as well, because other tests pick items by their index.
    const std::vector<std::pair<QString, double>> items = {{"1%", 0.01},   {"2%", 0.02}, {"5%", 0.05}, {"10%", 0.1},
                                                           {"25%", 0.25},  {"50%", 0.5}, {"100%", 1},  {"150%", 1.5},
                                                           {"200%", 2},    {"500%", 5},  {"1000%", 10}};
    ASSERT_EQ(box->count(), int(items.size()));
    for (int i = 0; i < box->count(); ++i) {
        EXPECT_EQ(box->itemText(i), items[size_t(i)].first);
        EXPECT_EQ(box->itemData(i).toDouble(), items[size_t(i)].second);
    }
    EXPECT_EQ(box->maxVisibleItems(), 20);
    EXPECT_TRUE(box->isEditable());
    // Editable with a read-only line lets the box show a zoom that is not in its list, such as
    // "33%", while the user cannot type one.
    EXPECT_TRUE(box->lineEdit()->isReadOnly());
    EXPECT_EQ(box->size(), QSize(63, 18));
    EXPECT_EQ(box->toolTip(), "Change the viewport zoom level to the selected percentage");
    EXPECT_EQ(p.panel->one_to_one_button->toolTip(),
              "Set the viewport zoom level to 100%\n(each image pixel has the size of a screen pixel, \"1:1\")");
    EXPECT_EQ(p.panel->one_to_one_button->size(), QSize(31, 18));
    EXPECT_EQ(p.panel->fit_button->text(), "Fit");
    EXPECT_EQ(p.panel->fit_button->toolTip(), "Fix the image into the viewport");
    EXPECT_EQ(p.panel->fit_button->height(), 18);
    EXPECT_EQ(p.panel->zoom_fader->toolTip(), "Move to change the viewport zoom level");
    EXPECT_EQ(p.panel->zoom_fader->minimum(), 10);
    EXPECT_EQ(p.panel->zoom_fader->maximum(), 1000);
    EXPECT_EQ(p.panel->background_dial->toolTip(), "Change the background brightness of the viewport");
    EXPECT_EQ(p.panel->navigation->size(), QSize(240, 150));
    // The view keeps a pointer to the panel's navigation widget, so both have to mean the same
    // object.
    EXPECT_EQ(p.view.view->navigation, p.panel->navigation);
}

TEST(navigator_zoom_widget, external_view_button_only_with_an_action)
{
    forget_background();
    {
        panel_on_view p;
        // The cast is unchecked and relies on the panel using a grid layout; row 1, column 1 is
        // the cell reserved for the button.
        auto* grid = static_cast<QGridLayout*>(p.panel->layout());
        EXPECT_EQ(grid->itemAtPosition(1, 1), nullptr);
    }
    int opened = 0;
    panel_on_view p([&] { ++opened; });
    auto* grid = static_cast<QGridLayout*>(p.panel->layout());
    ASSERT_NE(grid->itemAtPosition(1, 1), nullptr);
    // The cast gives null for a widget of another class, which is why it is tested before the
    // button is used.
    auto* button = qobject_cast<ov::button_dark*>(grid->itemAtPosition(1, 1)->widget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(31, 31));
    EXPECT_EQ(button->unchecked_icon.file, ":/gui/graphics_view/external_view.png");
    EXPECT_TRUE(button->toolTip().startsWith("Open the external view.\nThe external view is a window"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST(navigator_zoom_widget_2, fit_and_one_to_one_in_the_header)
{
    panel_on_view big;
    ov::navigator_zoom_widget_2 small(&big.view, nullptr);
    EXPECT_EQ(small.width(), 242);
    EXPECT_EQ(small.navigation->size(), QSize(240, 150));
    EXPECT_EQ(small.findChild<QLabel*>()->text(), "Navigation");
    EXPECT_EQ(small.fit_button->image_name, "blank");
    EXPECT_EQ(small.one_to_one_button->size(), QSize(31, 18));
    QSignalSpy changed(&small, &ov::navigator_zoom_widget_2::view_changed);
    std::vector<float> zooms;
    // A click on 1:1 hands the new zoom to this callback and sends no view_changed; only the fit
    // below emits the signal.
    small.zoom_callback = [&](float z) { zooms.push_back(z); };
    big.view.set_zoom(3);
    small.click_one_to_one();
    EXPECT_EQ(big.view.get_zoom(), 1.0f);
    EXPECT_EQ(zooms, std::vector<float>{1.0f});
    EXPECT_EQ(changed.count(), 0);
    small.click_fit();
    EXPECT_EQ(changed.count(), 1);
    int painted = 0;
    // The hook gets the painter in the middle of the panel's painting, with smoothing already on.
    // grab causes exactly one paint, so the hook runs once.
    small.on_paint = [&](QPainter& painter) {
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        ++painted;
    };
    small.grab();
    EXPECT_EQ(painted, 1);
}
