/*
 * Checks the about box: its logo geometry, its labels, the library list opened from its link, the
 * licence fields and its placement over a parent. The geometry helpers are static and tested with
 * plain numbers, while the rest builds real widgets and searches their children. Modal boxes block
 * their caller, so those cases go through with_modal, which inspects and closes the box from
 * inside its own event loop.
 */
#include "ov/dialog_about.h"

#include "ov/build_info.h"
#include "ov/controls.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The search goes through all levels below the widget, so labels nested in the header or in inner
// layouts are found too.
QStringList label_texts(QWidget* w)
{
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

// Runs `start` and, once a modal dialog shows, hands it to `seen` and closes it.
void with_modal(const std::function<void()>& start, const std::function<void(QWidget*)>& seen)
{
    // The timer has to be queued before start() runs, because start() does not return while the
    // modal box is open; the box's event loop then fires it.
    QTimer::singleShot(0, [seen] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        seen(modal);
        // Ends the modal loop so that start() returns; without it the test would hang. A failed
        // ASSERT inside `seen` leaves only that function, so this line is still reached.
        static_cast<QDialog*>(modal)->reject();
    });
    start();
}

TEST(dialog_about, logo_size_and_centring)
{
    // The logo gets the header height less the margin, 97 - 10 = 87, and a width in proportion:
    // 400 * 87 / 100 = 348. For the tall logo 100 * 87 / 400 = 21.75 is cut to 21. The very wide
    // one is held at 999999 across, which leaves less than one pixel of height, hence 0.
    EXPECT_EQ(ov::dialog_about::logo_size({400, 100}, 97, 10), QSize(348, 87));
    EXPECT_EQ(ov::dialog_about::logo_size({100, 400}, 97, 10), QSize(21, 87));
    EXPECT_EQ(ov::dialog_about::logo_size({10000000, 1}, 97, 10), QSize(999999, 0));
    EXPECT_EQ(ov::dialog_about::logo_size({400, 0}, 97, 10), QSize(0, 0)); // a logo that could not be read
    EXPECT_EQ(ov::dialog_about::logo_size({}, 97, 10), QSize(0, 0));

    // Parent left 100 .. right 300, top 100 .. bottom 200.
    EXPECT_EQ(ov::dialog_about::centered(QRect(QPoint(100, 100), QPoint(300, 200)), QSize(51, 21)),
              QRect(175, 140, 51, 21));
    // Half of the size less one, (10 - 1) / 2 = 4, is then taken off: -50 - 4 = -54.
    EXPECT_EQ(ov::dialog_about::centered(QRect(QPoint(-101, -101), QPoint(0, 0)), QSize(10, 10)),
              QRect(-54, -54, 10, 10)); // −101 / 2 truncates to −50
}

TEST(dialog_about, shows_logo_version_website_and_notice)
{
    // Must come before the box is built, since the version label checked below already holds this
    // text after construction.
    QCoreApplication::setApplicationVersion("2.4.0");
    ov::dialog_about about(nullptr, true, "#logobg{ background-image:url(:/images/Head.png);}", 97, 10);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.objectName(), "dialog_about");
    EXPECT_FALSE(about.windowFlags() & Qt::WindowContextHelpButtonHint);
    auto* header = about.findChild<QWidget*>("logobg");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->height(), 97);
    EXPECT_EQ(header->maximumHeight(), 97);
    auto* logo = header->findChild<ov::label*>();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(348, 87)); // the 400 × 100 logo of the resources
    EXPECT_EQ(logo->styleSheet(), "background-image:none; background-color:none;");

    const QStringList texts = label_texts(&about);
    // On a string list, contains() compares whole entries, so a label must have exactly this text,
    // including the leading space.
    EXPECT_TRUE(texts.contains(" - 64 Bit 2.4.0")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Version:"));
    EXPECT_TRUE(texts.contains("Webseite:"));
    // The link goes to the maker's reserved domain, never to somebody else's site.
    const auto website = std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.contains("href"); });
    ASSERT_NE(website, texts.end());
    EXPECT_TRUE(website->contains("\"https://www.orvane.example\"")) << website->toStdString();
    const QString year = QString::number(QDateTime::currentDateTimeUtc().date().year());
    EXPECT_TRUE(texts.contains("Copyright © " + year + " Orvane. All rights reserved. (" +
                               QString::fromStdString(ov::build_revision()) + ")"))
        << texts.join('|').toStdString();
    // Equal minimum and maximum sizes mean the user cannot resize the box.
    EXPECT_EQ(about.minimumWidth(), about.maximumWidth());
    EXPECT_EQ(about.minimumHeight(), about.maximumHeight());
}

TEST(dialog_about, library_link_and_default_list)
{
    ov::dialog_about about(nullptr, true, QString(), 97, 10);
    auto* link = about.findChild<ov::clickable_label*>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Click here for 3rd party library information");
    QTest::mousePress(link, Qt::LeftButton); // nothing set: nothing happens
    int shown = 0;
    about.show_libraries = [&](QWidget* parent) {
        EXPECT_EQ(parent, &about);
        ++shown;
    };
    QTest::mousePress(link, Qt::LeftButton);
    QTest::mousePress(link, Qt::LeftButton);
    EXPECT_EQ(shown, 2);

    struct row {
        bool exiftool, image_libraries;
        QStringList names;
    };
    // Qt leads the list in each row; the first flag adds one name and the second adds two. The
    // order counts, since the lists are compared entry by entry.
    const row rows[] = {
        {false, false, {"Qt " QT_VERSION_STR}},
        {true, false, {"Qt " QT_VERSION_STR, "Exiftool"}},
        {false, true, {"Qt " QT_VERSION_STR, "FreeImage", "Little CMS"}},
    };
    for (const row& r : rows) {
        // Installs a new show_libraries handler, replacing the counting one above and then that of
        // the row before, so names do not pile up between rows.
        about.default_3rdparty_libs(r.exiftool, r.image_libraries);
        QStringList names;
        with_modal([&] { about.show_libraries(&about); },
                   [&](QWidget* list) {
                       EXPECT_EQ(list->parent(), &about);
                       EXPECT_EQ(list->windowTitle(), "About 3rd party libraries");
                       EXPECT_EQ(list->minimumSize(), list->maximumSize());
                       // The list holds other labels too; the bold style is what marks a library's
                       // name.
                       for (QLabel* l : list->findChildren<QLabel*>())
                           if (l->styleSheet() == "font-size:14px; font-weight:bold;")
                               names << l->text();
                   });
        EXPECT_EQ(names, r.names);
    }
}

TEST(dialog_about, licence_text_from_resources)
{
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("licence"));
    QFile file(dir + "/licence.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length carries bytes past the zero: "Grüße" takes 7 bytes in UTF-8, then come
    // the zero and 3 more. The field must show only what stands before the zero.
    file.write(QByteArray("Grüße\0tail", 11));
    file.close();
    struct row {
        QString resource, text;
    };
    const row rows[] = {
        {dir + "/licence.txt", "Grüße"},
        {":/no/licence.txt", "Could not open license text resource at :/no/licence.txt"},
    };
    for (const row& r : rows) {
        QWidget holder;
        // Setting the layout makes its widgets children of the holder, which lets findChild reach
        // them and deletes them with the holder.
        holder.setLayout(ov::third_party_library{"n", "d", r.resource}.create_layout());
        auto* field = holder.findChild<QTextEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(field->toPlainText(), r.text);
    }
    QWidget without;
    without.setLayout(ov::third_party_library{"n", "d", ""}.create_layout());
    EXPECT_EQ(without.findChild<QTextEdit*>(), nullptr);
}

TEST(dialog_about, show_centered_moves_onto_the_parent_when_the_screen_holds_it)
{
    QWidget parent;
    parent.setGeometry(100, 100, 400, 300);
    ov::dialog_about about(nullptr, true, QString(), 97, 10);
    const QRect expected = ov::dialog_about::centered(parent.geometry(), about.size());
    // A precondition: if the screen did not hold this rectangle, the box would keep its place and
    // the position check below would fail for the wrong reason.
    ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(expected));
    with_modal([&] { about.show_centered(&parent); },
               [&](QWidget* shown) {
                   EXPECT_EQ(shown, &about);
                   EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
                   EXPECT_EQ(shown->geometry().topLeft(), expected.topLeft());
               });

    // Off the screen: the box keeps its place.
    parent.setGeometry(-5000, -5000, 400, 300);
    const QPoint before = about.pos();
    with_modal([&] { about.show_centered(&parent); }, [&](QWidget* shown) { EXPECT_EQ(shown->pos(), before); });
}

} // namespace
