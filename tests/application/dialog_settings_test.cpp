/*
 * Runs dialog_settings, and the functions that read the fallback profile and write the exit
 * settings, against a QSettings scope that the fixture empties around each test. A test stores
 * values, builds the dialog or calls the function, then reads back the widgets or the stored
 * values. apply() is called directly in place of a press on Ok, and a responder answers the
 * message boxes. One last test builds the dialogs under the German catalogue.
 */
#include "dialog_saving.h"
#include "dialog_settings.h"
#include "settings_keys.h"

#include "support/test_support.h"

#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/image_freeimage.h"
#include "ov/message_box.h"
#include "ov/named_registry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTranslator>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The program's settings scope, emptied for each test.
class program_settings : public ::testing::Test {
protected:
    // A QSettings made without arguments takes its place from the application's organisation and
    // name. Both must therefore be set before the first QSettings(), and the earlier names are
    // kept for TearDown.
    void SetUp() override
    {
        organisation = QCoreApplication::organizationName();
        application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName("Orvane");
        QCoreApplication::setApplicationName("Vexora");
        QSettings().clear();
    }
    void TearDown() override
    {
        ov::message_box::responder = nullptr;
        // Must run before the names are put back, or it would empty the scope the process used
        // before the test.
        QSettings().clear();
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    }

    // Answers every box with Ok and records "title|text".
    std::vector<QString> boxes;
    void record_boxes()
    {
        // The lambda holds this fixture's address, so TearDown has to drop it before the fixture
        // is destroyed.
        ov::message_box::responder = [this](ov::message_box& box) {
            boxes.push_back(box.windowTitle() + "|" + box.text());
            return int(QMessageBox::Ok);
        };
    }

private:
    QString organisation, application;
};

} // namespace

TEST_F(program_settings, dialog_opens_with_the_first_start_defaults)
{
    QSettings().setValue("lang", "de");
    dialog_settings dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    EXPECT_EQ(dialog.quality_field->text(), "95");
    EXPECT_EQ(dialog.quality_fader->current_value(), 95.0f);
    EXPECT_EQ(dialog.author_field->text(), "");
    EXPECT_TRUE(dialog.srgb->isChecked());
    EXPECT_FALSE(dialog.adobe_rgb->isChecked());
    EXPECT_EQ(dialog.language_box->currentText(), "Deutsch");
    EXPECT_EQ(dialog.language_box->itemData(1).toString(), "en");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.height(), dialog.sizeHint().height());

    // What a person sees: the dark background around the controls.
    dialog.resize(400, dialog.height());
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(47, 47, 47));
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), QColor(47, 47, 47));
}

TEST_F(program_settings, dialog_shows_what_is_stored)
{
    QSettings settings;
    settings.setValue("settings_jpeg_quality", "70");
    settings.setValue("settings_author", "Zoë");
    settings.setValue("lang", "en");
    // QSettings objects on the same scope in one process see each other's changes at once, so each
    // new dialog reads the value just set here. The unknown "xyz" must leave both radio buttons
    // unchecked instead of falling back to sRGB.
    for (const char* stored : {"adobe", "xyz"}) {
        settings.setValue("d50_fallback_profile", stored);
        dialog_settings dialog(nullptr);
        EXPECT_EQ(dialog.quality_field->text(), "70");
        EXPECT_EQ(dialog.quality_fader->current_value(), 70.0f);
        EXPECT_EQ(dialog.author_field->text(), "Zoë");
        EXPECT_EQ(dialog.language_box->currentText(), "English");
        EXPECT_FALSE(dialog.srgb->isChecked()) << stored;
        EXPECT_EQ(dialog.adobe_rgb->isChecked(), QString(stored) == "adobe");
    }
}

TEST_F(program_settings, fader_writes_the_field_and_typing_leaves_the_fader)
{
    dialog_settings dialog(nullptr);
    dialog.quality_fader->set_value(42, true);
    EXPECT_EQ(dialog.quality_field->text(), "42");
    dialog.quality_field->setText("17");
    // The link runs one way: the field now says 17 while the fader stays at 42. Code that needs
    // the quality must not take the two for equal.
    EXPECT_EQ(dialog.quality_fader->current_value(), 42.0f);
}

TEST_F(program_settings, ok_refuses_anything_but_a_quality_from_1_to_100)
{
    record_boxes();
    QSettings().setValue("settings_jpeg_quality", "80");
    // "0" and "101" are the nearest numbers outside the accepted range, and "" stands for a
    // cleared field. The fader keeps its valid position throughout, so a refusal shows that
    // apply() judges the field's text.
    for (const char* typed : {"", "0", "150", "101"}) {
        dialog_settings dialog(nullptr);
        dialog.quality_field->setText(typed);
        dialog.author_field->setText("someone");
        boxes.clear();
        dialog.apply();
        ASSERT_EQ(boxes.size(), 1u) << typed;
        EXPECT_EQ(boxes[0], "Invalid JPEG Quality Setting|JPEG Quality Setting not recognized.\nEnter a number "
                            "between 1 and 100.");
        // A new QDialog already has this result, so the check shows that apply() did not accept
        // the dialog.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(QSettings().value("settings_jpeg_quality").toString(), "80") << typed;
        // The author's name is valid by itself, yet it must not be stored: the quality is checked
        // before anything is written.
        EXPECT_FALSE(QSettings().contains("settings_author"));
    }
}

TEST_F(program_settings, ok_writes_the_four_settings)
{
    record_boxes();
    struct ok_case {
        const char* stored_profile;
        int radio; // 0 none, 1 sRGB, 2 AdobeRGB
        const char* written_profile;
    } cases[] = {{"srgb", 2, "adobe"}, {"adobe", 1, "srgb"}, {"xyz", 0, "invalid"}};
    // The scope isn't emptied between the cases, so each one stores its own profile before its
    // dialog is built.
    for (const ok_case& c : cases) {
        QSettings().setValue("d50_fallback_profile", c.stored_profile);
        dialog_settings dialog(nullptr);
        dialog.quality_fader->set_value(42, true);
        dialog.author_field->setText("Ann");
        // Entry 0 is German, stored as "de"; entry 1 is English.
        dialog.language_box->setCurrentIndex(0);
        if (c.radio == 1)
            dialog.srgb->setChecked(true);
        if (c.radio == 2)
            dialog.adobe_rgb->setChecked(true);
        dialog.apply();
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const QSettings settings;
        EXPECT_EQ(settings.value("settings_jpeg_quality").toString(), "42");
        EXPECT_EQ(settings.value("settings_author").toString(), "Ann");
        EXPECT_EQ(settings.value("lang").toString(), "de");
        // In the third case neither button is checked, and apply() writes "invalid" over the
        // stored "xyz" instead of keeping it.
        EXPECT_EQ(settings.value("d50_fallback_profile").toString(), c.written_profile);
    }
}

TEST_F(program_settings, fallback_profile_sets_the_choice_only_for_known_texts)
{
    struct fallback_case {
        const char* stored;
        // The flag before and after the call. A missing key or "srgb" gives 0 and "adobe" gives 1.
        // Other texts keep the earlier value, which is why "xyz" runs from both 1 and 0. "SRGB"
        // counts as unknown, since case matters.
        int before, after;
    } cases[] = {{nullptr, 1, 0}, {"srgb", 1, 0}, {"adobe", 0, 1}, {"xyz", 1, 1}, {"xyz", 0, 0}, {"SRGB", 1, 1}};
    for (const fallback_case& c : cases) {
        QSettings settings;
        if (c.stored)
            settings.setValue("d50_fallback_profile", c.stored);
        else
            settings.remove("d50_fallback_profile");
        ov::d50_fallback_adobe = c.before;
        read_fallback_profile(settings);
        EXPECT_EQ(ov::d50_fallback_adobe, c.after) << (c.stored ? c.stored : "(none)");
    }
    // The flag is global and outlives the fixture, so it is put back to 0 for the tests that
    // follow.
    ov::d50_fallback_adobe = 0;
}

TEST_F(program_settings, exit_writes_the_last_images_unless_just_reopened)
{
    struct exit_case {
        const char* what;
        bool guard;
        shown_file main_view;
        // Two kinds of emptiness: nullopt becomes a null pointer, meaning no external view, and
        // leaves the old entry alone. An empty shown_file is a view without a file, and its empty
        // folder and name joined by a slash store "/". The main view differs: without a name it
        // keeps the old entry.
        std::optional<shown_file> external;
        const char* last_image;
        const char* last_external;
    } cases[] = {
        {"chosen in the open dialog", false, {"/p", "a.jpg"}, std::nullopt, "/p/a.jpg", "old external"},
        {"pasted: no name", false, {"/p", ""}, std::nullopt, "old", "old external"},
        {"external view without a file", false, {"/p", "a.jpg"}, shown_file{}, "/p/a.jpg", "/"},
        {"external view with a file", false, {"", ""}, shown_file{"/q", "b.png"}, "old", "/q/b.png"},
        {"within 100 ms of the reopen", true, {"/p", "a.jpg"}, shown_file{"/q", "b.png"}, "old", "old external"},
    };
    for (const exit_case& c : cases) {
        QSettings settings;
        settings.setValue("settings_file_last_image", "old");
        settings.setValue("settings_file_last_image_external", "old external");
        if (c.guard)
            ov::named_flags::set(reopen_guard_flag);
        write_exit_settings(settings, "/saved/here", c.main_view, c.external ? &*c.external : nullptr);
        // Cleared after each case, because the flag lives outside the settings and would make the
        // next case skip its writes.
        ov::named_flags::clear(reopen_guard_flag);
        // The save folder is written in every case, even while the guard holds back both image
        // entries.
        EXPECT_EQ(settings.value("dir_save").toString(), "/saved/here") << c.what;
        EXPECT_EQ(settings.value("settings_file_last_image").toString(), c.last_image) << c.what;
        EXPECT_EQ(settings.value("settings_file_last_image_external").toString(), c.last_external) << c.what;
    }
    EXPECT_EQ(pictures_folder_slash(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/");
}

TEST_F(program_settings, dialogs_speak_german_with_the_programs_catalogue)
{
    QTranslator german;
    // Asserted before the translator is installed, so a failed load leaves the test with nothing
    // to remove.
    ASSERT_TRUE(german.load(":/Vexora/translations/de.qm"));
    QCoreApplication::installTranslator(&german);
    {
        dialog_settings settings_dialog(nullptr);
        EXPECT_EQ(settings_dialog.windowTitle(), "Einstellungen");
        dialog_saving saving(nullptr);
        EXPECT_EQ(saving.windowTitle(), "Speichern...");
        EXPECT_EQ(saving.findChild<QLabel*>()->text(), "Speichern... bitte warten...");
    }
    // Without this, tests that expect English titles could meet German ones later in the same
    // process.
    QCoreApplication::removeTranslator(&german);
}
