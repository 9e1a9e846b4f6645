/*
 * Exercises the second picture window that open_external_view shows and hides. The tests cover the
 * picture it reopens from the settings, the colours it displays and a colour pick made on it. Its
 * pixels pass through a display table of their own, which is bypassed while a pick runs, and the
 * look set by the main window's faders does not change them. The remembered path has to be in the
 * settings before the view is first opened.
 */
#include "main_window_fixture.h"

#include "ov/fader.h"
#include "ov/graphics_view.h"
#include "ov/view_widget.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using vexora_test::main_window_fixture;
using external_view = main_window_fixture;

TEST_F(external_view, toggles_and_shows_its_picture_without_the_look)
{
    MainWindow& w = *window;
    QTemporaryDir dir;
    const QString remembered = dir.filePath("outside.png");
    vexora_test::flat_picture(40, 30, qRgb(10, 200, 30)).save(remembered, "PNG");
    w.settings.setValue("settings_file_last_image_external", remembered);

    w.open_external_view();
    ov::widget_image_area* area = w.external_area;
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->windowTitle(), "External View");
    EXPECT_EQ(area->minimumSize(), QSize(400, 400));
    EXPECT_EQ(area->view_widget->view->background_mode, 2);
    EXPECT_EQ(area->file_name, "outside.png") << "the remembered picture is reopened";
    ASSERT_EQ(area->view_image.size(), QSize(40, 30));
    EXPECT_EQ(area->view_image.pixel(5, 5), qRgb(10, 200, 30));

    // The look never reaches it, and it is copied through its own display table except while picking.
    w.chroma_fader->set_value(-1000, true);
    EXPECT_EQ(area->view_image.pixel(5, 5), qRgb(10, 200, 30));
    w.display_lut_external = make_display_lut();
    ASSERT_NE(w.display_lut_external, nullptr);
    // Entry i holds the inverse of colour i, with opaque alpha: 10, 200, 30 becomes 245, 55, 225.
    // An unmistakable change like this shows whether the table was applied.
    for (int64_t i = 0; i < display_lut_entries; ++i)
        w.display_lut_external[size_t(i)] = 0xFF000000u | uint32_t(0xFFFFFF - i);
    // The table was filled in place, so the view has to be recalculated before its pixels change.
    w.update_image_external();
    EXPECT_EQ(area->view_image.pixel(5, 5), qRgb(245, 55, 225));
    // Picking must read the picture's own colours, so the inverted pixel returns to 10, 200, 30
    // until the pick ends.
    w.start_color_pick(nullptr, false);
    EXPECT_EQ(area->view_image.pixel(5, 5), qRgb(10, 200, 30));
    EXPECT_TRUE(area->view_widget->view->show_magnifier);
    w.end_color_pick();
    EXPECT_EQ(area->view_image.pixel(5, 5), qRgb(245, 55, 225));

    w.open_external_view();
    EXPECT_FALSE(area->isVisible());
    // The third call shows the same widget again, with its picture kept, rather than building a
    // new one.
    w.open_external_view();
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(w.external_area, area);
    EXPECT_EQ(area->file_name, "outside.png");
}

TEST_F(external_view, a_remembered_file_gone_or_a_folder_is_skipped)
{
    for (const char* remembered : {"/", "/nowhere/gone.png"}) {
        window->settings.setValue("settings_file_last_image_external", remembered);
        // The old window goes before SetUp builds the next, so two never exist at once. SetUp does
        // not reset boxes, so the zero below covers both rounds.
        window.reset();
        SetUp();
        window->open_external_view();
        EXPECT_EQ(window->external_area->file_name, QString()) << remembered;
        EXPECT_EQ(boxes, 0) << remembered;
    }
}

// A press on the external view during a pick delivers the colour under the cursor there.
TEST_F(external_view, a_pick_on_it_delivers_its_colour)
{
    MainWindow& w = *window;
    w.open_external_view();
    // One flat colour makes the result independent of which image pixel lies under the viewport's
    // centre.
    w.external_area->set_image(vexora_test::flat_picture(300, 300, qRgb(12, 34, 56)));
    QApplication::processEvents();
    std::vector<ov::pixel_argb> received;
    // The callback writes to a local vector while the window lives on until TearDown, so the pick
    // must be over before the test returns.
    w.start_color_pick([&](ov::pixel_argb c) { received.push_back(c); }, false);
    QWidget* viewport = w.external_area->view_widget->view->viewport();
    const QPoint centre = viewport->rect().center();
    QTest::mouseMove(viewport, centre);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    // Checked before the release: the press alone delivers the colour, and just once.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], ov::pixel_argb(12, 34, 56, 255));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(w.pick_mode, 0);
}

} // namespace
