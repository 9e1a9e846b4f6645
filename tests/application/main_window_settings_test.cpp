// The window's settings: the folders and the last image read at start, the keys written when it goes, and the
// settings dialog run from the top bar.
#include "program_window_fixture.h"

#include "dialog_settings.h"
#include "settings_keys.h"

#include "support/test_support.h"

#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/image_freeimage.h"
#include "ov/named_registry.h"
#include "ov/navigator_zoom_widget.h"
#include "ov/view_widget.h"

#include <QPointer>
#include <QTimer>

namespace {

using window_settings = vexora_test::program_window_fixture;

// A new window in place of the fixture's, started with the reopen of the last image as the program starts.
void restart_with_reopen(vexora_test::main_window_fixture& f)
{
    f.window.reset();
    QSettings().remove("settings_reopen");
    f.window = std::make_unique<MainWindow>();
    f.window->show();
}

// Runs `act` on the settings dialog once it is shown (modal, from inside its exec).
void when_settings_dialog_shows(QWidget* owner, std::function<void(dialog_settings&)> act)
{
    QTimer::singleShot(0, owner, [owner, act] {
        auto* dialog = owner->findChild<dialog_settings*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        act(*dialog);
    });
}

} // namespace

TEST_F(window_settings, first_start_proposes_the_pictures_folder_and_reopens_nothing)
{
    ov::d50_fallback_adobe = 1;
    restart_with_reopen(*this);
    EXPECT_EQ(window->dir_save, pictures_folder_slash());
    EXPECT_EQ(window->last_lut_export_path, pictures_folder_slash());
    EXPECT_EQ(ov::d50_fallback_adobe, 0) << "sRGB unless the settings say otherwise";
    EXPECT_FALSE(window->image_area->loaded_image.is_valid());
    // The chain still runs: the guard ends and nothing is written for the main view.
    ASSERT_TRUE(vexora_test::run_events_until([] { return !ov::named_flags::test(reopen_guard_flag); }));
    window.reset();
    const QSettings settings;
    EXPECT_EQ(settings.value("dir_save").toString(), pictures_folder_slash());
    EXPECT_FALSE(settings.contains("settings_file_last_image"));
    EXPECT_FALSE(settings.contains("settings_file_last_image_external"));
}

// The image last opened is opened again at start. While that reopen settles the last-image keys stay as they
// are; afterwards they follow what the views show, and the save folder is written in either case.
TEST_F(window_settings, last_image_is_reopened_and_followed)
{
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("reopen"));
    ASSERT_TRUE(vexora_test::flat_picture(40, 30, qRgb(10, 20, 30)).save(dir + "/first.png"));
    ASSERT_TRUE(vexora_test::flat_picture(20, 10, qRgb(30, 20, 10)).save(dir + "/second.png"));
    window.reset();
    {
        QSettings settings;
        settings.setValue("settings_file_last_image", dir + "/first.png");
        settings.setValue("settings_file_last_image_external", "old external");
        settings.setValue("dir_save", "/saved");
        settings.setValue("last_lut_export_path", "/exported");
    }

    restart_with_reopen(*this);
    EXPECT_EQ(window->image_area->file_name, "first.png");
    EXPECT_EQ(window->image_area->loaded_image.pixel_width(), 40);
    EXPECT_EQ(window->dir_save, "/saved");
    EXPECT_EQ(window->last_lut_export_path, "/exported");
    // Gone at once: within the reopen's 100 ms nothing but the save folder is written.
    window->open_external_view();
    window->dir_save = "/saved/later";
    ASSERT_TRUE(ov::named_flags::test(reopen_guard_flag));
    window.reset();
    {
        const QSettings settings;
        EXPECT_EQ(settings.value("dir_save").toString(), "/saved/later");
        EXPECT_EQ(settings.value("settings_file_last_image").toString(), dir + "/first.png");
        EXPECT_EQ(settings.value("settings_file_last_image_external").toString(), "old external");
    }

    // Once it has settled, the keys follow the views: an external view without a file gives its folder and "/",
    // which it passes over when it is next opened.
    restart_with_reopen(*this);
    ASSERT_TRUE(vexora_test::run_events_until([] { return !ov::named_flags::test(reopen_guard_flag); }));
    window->image_area->load_file(dir + "/second.png");
    window->open_external_view();
    const QString external_folder = window->external_area->folder;
    window.reset();
    {
        const QSettings settings;
        EXPECT_EQ(settings.value("settings_file_last_image").toString(), dir + "/second.png");
        EXPECT_EQ(settings.value("settings_file_last_image_external").toString(), external_folder + "/");
    }

    // A remembered image that has gone opens nothing and tells nothing.
    QFile::remove(dir + "/second.png");
    restart_with_reopen(*this);
    EXPECT_FALSE(window->image_area->loaded_image.is_valid());
    EXPECT_TRUE(shown_boxes.empty());
}

// After the reopen the view is fitted, rendered, and re-rendered whenever the navigator reports a new
// visible part.
TEST_F(window_settings, reopen_ends_fitted_and_following_the_navigator)
{
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("reopen_fit"));
    ASSERT_TRUE(vexora_test::flat_picture(400, 300, qRgb(10, 200, 30)).save(dir + "/picture.png"));
    window.reset();
    QSettings().setValue("settings_file_last_image", dir + "/picture.png");
    restart_with_reopen(*this);
    window->image_area->view_widget->set_zoom(3.0f);
    ASSERT_TRUE(vexora_test::run_events_until([] { return !ov::named_flags::test(reopen_guard_flag); }));
    EXPECT_TRUE(vexora_test::run_events_until([&] { return window->image_area->view_widget->get_zoom() != 3.0f; }))
        << "fitted again";
    // Once the navigator is followed, a zoom re-renders the view through the look.
    auto& shown = window->image_area->view_image;
    EXPECT_TRUE(vexora_test::run_events_until([&] {
        shown.fill(ov::pixel_argb(0u));
        window->image_area->view_widget->set_zoom(window->image_area->view_widget->get_zoom() == 2.0f ? 3.0f : 2.0f);
        emit window->navigator->view_changed();
        return shown.pixel(shown.width() / 2, shown.height() / 2) != 0u;
    }));
}

TEST_F(window_settings, dialog_results_reach_the_program_and_a_new_language_offers_to_quit)
{
    QSettings().setValue("lang", "en");
    QSettings().setValue("d50_fallback_profile", "adobe");
    ov::d50_fallback_adobe = 0;

    // Closed without "Ok": nothing is written, yet the colour-space choice is read again.
    when_settings_dialog_shows(window.get(), [](dialog_settings& d) {
        d.language_box->setCurrentIndex(0);
        d.reject();
    });
    top_bar_button("Show settings dialog")->click();
    EXPECT_EQ(ov::d50_fallback_adobe, 1);
    EXPECT_EQ(QSettings().value("lang").toString(), "en");
    EXPECT_TRUE(shown_boxes.empty());
    EXPECT_EQ(window->findChild<dialog_settings*>(), nullptr) << "the dialog goes with the command";

    // "Ok" with the same language asks nothing.
    when_settings_dialog_shows(window.get(), [](dialog_settings& d) {
        d.quality_fader->set_value(42, true);
        d.srgb->setChecked(true);
        d.ok_button->click();
    });
    window->show_settings_dialog();
    EXPECT_EQ(QSettings().value("settings_jpeg_quality").toString(), "42");
    EXPECT_EQ(ov::d50_fallback_adobe, 0);
    EXPECT_TRUE(shown_boxes.empty());

    // Another language asks; "Continue working" keeps the window.
    std::vector<QString> buttons;
    ov::message_box::responder = [&](ov::message_box& box) {
        shown_boxes.push_back(box.windowTitle() + "|" + box.text());
        buttons = {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
        return answer;
    };
    answer = QMessageBox::Yes;
    when_settings_dialog_shows(window.get(), [](dialog_settings& d) {
        d.language_box->setCurrentIndex(0);
        d.ok_button->click();
    });
    window->show_settings_dialog();
    ASSERT_EQ(shown_boxes.size(), 1u);
    EXPECT_EQ(shown_boxes[0], "Application language changed|The application language has been changed.\nThe "
                              "application needs to be restarted to use the new language.");
    EXPECT_EQ(buttons, (std::vector<QString>{"Continue working", "Quit now"}));
    EXPECT_TRUE(window->isVisible());

    // "Quit now" closes the window as the program keeps it (deleted on close), so its settings are written.
    QPointer<MainWindow> closing = window.release();
    closing->setAttribute(Qt::WA_DeleteOnClose);
    closing->dir_save = "/written/at/exit";
    answer = QMessageBox::No;
    when_settings_dialog_shows(closing, [](dialog_settings& d) {
        d.language_box->setCurrentIndex(1);
        d.ok_button->click();
    });
    closing->show_settings_dialog();
    EXPECT_EQ(shown_boxes.size(), 2u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(QSettings().value("dir_save").toString(), "/written/at/exit");
    EXPECT_EQ(QSettings().value("lang").toString(), "en");
}
