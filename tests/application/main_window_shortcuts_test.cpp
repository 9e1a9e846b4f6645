/*
 * Drives a live main window with synthetic keys, drags, drops, file-open events and signals, then
 * reads the result from its widgets. The tests share the fixture's window, and drop() carries the
 * two-step drag protocol for the drop test. Two tests collect the window's QShortcut children: one
 * pins their order and contexts, the other compares them with the help pages in both directions.
 * The drop test is one running sequence, so each check depends on the image the steps before it
 * left open.
 */
#include "main_window_fixture.h"

#include "support/image_fixtures.h"

#include "ov/graphics_view.h"
#include "ov/navigator_zoom_widget.h"
#include "ov/view_widget.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

namespace {

using vexora_test::main_window_fixture;
using window_events = main_window_fixture;

// The file goes when dir is destroyed, so the returned path must not be used after that.
QString write_png(const QTemporaryDir& dir, const QString& name, QRgb colour)
{
    const QString path = dir.filePath(name);
    vexora_test::flat_picture(8, 6, colour).save(path, "PNG");
    return path;
}

// The caller keeps ownership of data: the two events only point to it, so it has to stay alive
// until this returns.
void drop(MainWindow& w, QMimeData* data)
{
    // Qt delivers a drop only to a widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "every drag is accepted";
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
    // Work the drop handler posted to the event loop runs here, before the caller looks at the
    // window.
    QApplication::processEvents();
}

TEST_F(window_events, shortcuts_in_order_with_their_contexts)
{
    // The rows stand in the order the window creates its shortcuts, so a shortcut inserted in the
    // middle shifts every row after it. Paste is the one entry limited to its own window; the
    // others also fire while another window of the application is active.
    struct row {
        QKeySequence keys;
        Qt::ShortcutContext context;
    } rows[] = {
        {QKeySequence(QStringLiteral("Ctrl+Shift+L")), Qt::ApplicationShortcut},
        {QKeySequence(QStringLiteral("Ctrl+Shift+G")), Qt::ApplicationShortcut},
        {QKeySequence::Paste, Qt::WindowShortcut},
        {QKeySequence::Copy, Qt::ApplicationShortcut},
        {QKeySequence(Qt::Key_Plus), Qt::ApplicationShortcut},
        {QKeySequence(Qt::Key_Minus), Qt::ApplicationShortcut},
        {QKeySequence::Open, Qt::ApplicationShortcut},
        {QKeySequence::Save, Qt::ApplicationShortcut},
        {QKeySequence(QStringLiteral("Ctrl+B")), Qt::ApplicationShortcut},
        {QKeySequence(QStringLiteral("Ctrl+N")), Qt::ApplicationShortcut},
        {QKeySequence(QStringLiteral("Ctrl+0")), Qt::ApplicationShortcut},
        {QKeySequence(QStringLiteral("Ctrl+Alt+0")), Qt::ApplicationShortcut},
        {QKeySequence(QStringLiteral("Ctrl+Q")), Qt::ApplicationShortcut},
        {QKeySequence(QStringLiteral("Alt+F4")), Qt::ApplicationShortcut},
        {QKeySequence(QStringLiteral("Ctrl+W")), Qt::ApplicationShortcut},
        {QKeySequence(Qt::Key_M), Qt::ApplicationShortcut},
        {QKeySequence(Qt::Key_Z), Qt::ApplicationShortcut},
        {QKeySequence(Qt::Key_Escape), Qt::ApplicationShortcut},
        {QKeySequence::Undo, Qt::ApplicationShortcut},
        {QKeySequence::Redo, Qt::ApplicationShortcut},
    };
    // children() lists direct children in the order they were added, which gives the creation
    // order; a shortcut owned by a nested widget would not be counted.
    QList<QShortcut*> shortcuts;
    for (QObject* child : window->children())
        if (auto* s = qobject_cast<QShortcut*>(child))
            shortcuts.push_back(s);
    // This has to stop the test on a mismatch, because the loop below indexes rows by the
    // shortcut's position.
    ASSERT_EQ(shortcuts.size(), int(std::size(rows)));
    for (int i = 0; i < shortcuts.size(); ++i) {
        EXPECT_EQ(shortcuts[i]->key(), rows[i].keys) << i;
        EXPECT_EQ(shortcuts[i]->context(), rows[i].context) << i;
    }
}

// The help pages name every key a person works with, and only keys the window binds. Undo and Redo are the
// platform's standard keys: the page names the X11 binding, the window holds the first binding of the platform
// plugin it runs on.
TEST_F(window_events, help_pages_name_the_window_s_keys)
{
    // Holds what the window really binds; a standard key such as Undo appears here only as its
    // first platform binding.
    QList<QKeySequence> bound;
    for (QObject* child : window->children())
        if (auto* s = qobject_cast<QShortcut*>(child))
            bound.push_back(s->key());
    // Accepts a key the window holds, or any platform binding of Undo or Redo, even one that is
    // not the first and so is not in bound.
    const auto binds = [&](const QKeySequence& keys) {
        if (bound.contains(keys))
            return true;
        for (const auto standard : {QKeySequence::Undo, QKeySequence::Redo})
            if (QKeySequence::keyBindings(standard).contains(keys))
                return true;
        return false;
    };
    // Keys that need no help (clipboard, window closing, leaving full screen) or do nothing (the cone's zoom).
    const QList<QKeySequence> unlisted = {QKeySequence::Paste, QKeySequence::Copy, QKeySequence(Qt::Key_Plus),
                                          QKeySequence(Qt::Key_Minus), QKeySequence(QStringLiteral("Alt+F4")),
                                          QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(Qt::Key_Escape)};
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("de")}) {
        QFile file(QStringLiteral(":/help_vx/index_%1.html").arg(lang));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << lang.toStdString();
        // The modifier names are brought to one spelling before parsing, so that pages in both
        // languages yield sequences comparable with the window's: "Umschalt+X" becomes "Shift+X".
        const QString page = QString::fromUtf8(file.readAll())
                                 .replace(QStringLiteral("CtXrl"), QStringLiteral("Ctrl"))
                                 .replace(QStringLiteral("StXrg"), QStringLiteral("Ctrl"))
                                 .replace(QStringLiteral("Umschalt"), QStringLiteral("Shift"));
        QList<QKeySequence> named;
        // The key table's first column, and keys with a modifier anywhere in the text.
        QRegularExpressionMatchIterator rows =
            QRegularExpression(QStringLiteral("<tr><td>([^<]*)</td>")).globalMatch(page);
        // A cell may name alternatives: "A / B" is split into the two sequences A and B, each
        // checked alone.
        while (rows.hasNext())
            for (const QString& keys : rows.next().captured(1).split(QStringLiteral(" / ")))
                named.push_back(QKeySequence(keys));
        // At least one modifier is required, so ordinary words do not match, while a chain such as
        // "Ctrl+Shift+L" is taken whole. Keys already found in the table may be added again, which
        // does not matter for the lookups below.
        QRegularExpressionMatchIterator inline_keys =
            QRegularExpression(QStringLiteral("\\b(?:(?:Ctrl|Shift|Alt)\\+)+\\w+")).globalMatch(page);
        while (inline_keys.hasNext())
            named.push_back(QKeySequence(inline_keys.next().captured(0)));

        // First direction: a key the page names but the window lacks fails here.
        for (const QKeySequence& keys : named)
            EXPECT_TRUE(binds(keys)) << lang.toStdString() << ": " << keys.toString().toStdString();
        // Second direction: a bound key must be on the page unless it is listed as needing no
        // help.
        for (const QKeySequence& keys : bound) {
            if (unlisted.contains(keys))
                continue;
            bool on_page = named.contains(keys);
            // When the bound key is the first binding of Undo or Redo, the page may name any other
            // binding of the same action instead.
            for (const auto standard : {QKeySequence::Undo, QKeySequence::Redo})
                if (keys == QKeySequence(standard))
                    for (const QKeySequence& binding : QKeySequence::keyBindings(standard))
                        on_page = on_page || named.contains(binding);
            EXPECT_TRUE(on_page) << lang.toStdString() << " lacks " << keys.toString().toStdString();
        }
    }
}

TEST_F(window_events, drops_open_the_first_local_file_only)
{
    QTemporaryDir dir;
    const QString first = write_png(dir, "first.png", qRgb(10, 20, 30));
    const QString second = write_png(dir, "second.png", qRgb(40, 50, 60));
    // Reads the open image's name afresh on each call; it is a bare file name without folder, and
    // empty while nothing has been opened.
    auto shown = [&] { return window->image_area->file_name; };

    auto* text = new QMimeData;
    // The text is the path of a readable image, so the view can stay empty only because the data
    // holds no URLs.
    text->setText(first);
    drop(*window, text);
    EXPECT_EQ(shown(), QString()) << "text is no file";

    auto* folder = new QMimeData;
    folder->setUrls({QUrl::fromLocalFile(dir.path())});
    drop(*window, folder);
    EXPECT_EQ(shown(), QString());

    auto* remote = new QMimeData;
    // The second URL could be opened, which shows that the handler does not search on past an
    // unusable first one.
    remote->setUrls({QUrl("https://example.org/a.png"), QUrl::fromLocalFile(first)});
    drop(*window, remote);
    EXPECT_EQ(shown(), QString()) << "only the first URL counts";

    auto* two = new QMimeData;
    // The order is reversed against the creation of the files, so second.png can only come from
    // its place in the list.
    two->setUrls({QUrl::fromLocalFile(second), QUrl::fromLocalFile(first)});
    drop(*window, two);
    EXPECT_EQ(shown(), "second.png");

    // A drop does not bring back the image the settings remember.
    window->settings.setValue("settings_file_last_image", first);
    // The remembered path names first.png while second.png is open, so a reload from the settings
    // would show up as a changed name.
    auto* again = new QMimeData;
    again->setText("x");
    drop(*window, again);
    EXPECT_EQ(shown(), "second.png");

    // The system shell hands over files the same way, folders too.
    QFileOpenEvent open_folder(dir.path());
    // The folder counts as handled, since sendEvent returns true, yet the open image stays.
    EXPECT_TRUE(QApplication::sendEvent(window.get(), &open_folder));
    EXPECT_EQ(shown(), "second.png");
    QFileOpenEvent open_file(first);
    EXPECT_TRUE(QApplication::sendEvent(window.get(), &open_file));
    EXPECT_EQ(shown(), "first.png");
    // Neither the events nor the window own the mime data, so it is freed here after its last use.
    delete text;
    delete folder;
    delete remote;
    delete two;
    delete again;
}

TEST_F(window_events, v_shows_the_original_while_held)
{
    QTest::keyPress(window.get(), Qt::Key_V);
    EXPECT_TRUE(window->image_area->eye_button->isChecked());
    // A second press with no release in between must not toggle the button back off.
    QTest::keyPress(window.get(), Qt::Key_V, Qt::NoModifier, -1); // auto-repeat
    EXPECT_TRUE(window->image_area->eye_button->isChecked());
    QTest::keyRelease(window.get(), Qt::Key_V);
    EXPECT_FALSE(window->image_area->eye_button->isChecked());
}

TEST_F(window_events, escape_leaves_full_screen_everywhere_and_ends_a_pick)
{
    // The external view is opened first because external_area is used two lines below.
    window->open_external_view();
    window->showFullScreen();
    window->external_area->showFullScreen();
    window->log_window->showFullScreen();
    bool delivered = false;
    // The callback only records whether a colour arrived, so that a cancelled pick can be told
    // from a completed one.
    window->start_color_pick([&](ov::pixel_argb) { delivered = true; }, true);
    // Qt matches shortcuts against the active window, so the window is activated before the key is
    // sent.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    for (QWidget* w : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(window->external_area),
                       static_cast<QWidget*>(window->log_window)})
        EXPECT_FALSE(w->windowState() & Qt::WindowFullScreen);
    // The pick has to end without a result and leave no trace: mode back to 0, no pipette cursor,
    // and the view dragging by hand again.
    EXPECT_EQ(window->pick_mode, 0);
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(window->image_area->eye_button->isChecked());
    EXPECT_NE(window->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window->image_area->view_widget->view->dragMode(), QGraphicsView::ScrollHandDrag);
}

TEST_F(window_events, ctrl_w_closes_only_the_active_window)
{
    window->log_window->show();
    // The shortcut belongs to the main window but has application context, so it also fires while
    // the log window is active; its handler must then close the active window and not its owner.
    QApplication::setActiveWindow(window->log_window);
    QTest::keyClick(window->log_window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->log_window->isVisible());
    EXPECT_TRUE(window->isVisible());
    // Closing the main window closes the others with it.
    window->log_window->show();
    // The log window was shown again just before, so its being hidden afterwards can only come
    // from this close.
    window->close();
    EXPECT_FALSE(window->log_window->isVisible());
}

TEST_F(window_events, the_visible_rectangle_renders_once_per_change)
{
    show_picture(vexora_test::flat_picture(400, 300, qRgb(1, 2, 3)));
    // Several reopen chains connect the handler several times; only a changed rectangle renders.
    window->attach_view_change();
    window->attach_view_change();
    // Zero serves as a marker: the picture's colour is opaque, qRgb(1, 2, 3) being 0xFF010203, so
    // a render that covers the corner replaces it with a non-zero value.
    window->image_area->view_image.fill(ov::pixel_argb(0u));
    emit window->navigator->view_changed();
    EXPECT_EQ(window->image_area->view_image.pixel(0, 0), 0u) << "fit again: same rectangle, no render";
    // The new zoom changes the visible rectangle, so the same signal that was ignored above must
    // now lead to a render.
    window->image_area->view_widget->set_zoom(2.0f);
    emit window->navigator->view_changed();
    EXPECT_NE(window->image_area->view_image.pixel(0, 0), 0u);
}

} // namespace
