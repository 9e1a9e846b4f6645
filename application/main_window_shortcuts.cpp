// Window events and keyboard shortcuts: there are no menus; every command is a key or an event handled here.
#include "main_window.h"

#include "ov/build_info.h"
#include "ov/dialog_about.h"
#include "ov/help.h"
#include "ov/hcl_lut_cone.h"
#include "ov/navigator_zoom_widget.h"
#include "ov/widget_image_area.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMimeData>
#include <QShortcut>
#include <QTextEdit>
#include <QUrl>

namespace {

// Created as a window shortcut and then given its final context.
template <typename Action>
QShortcut* add_shortcut(QWidget* window, const QKeySequence& keys, Qt::ShortcutContext context, Action action)
{
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(context);
    // The shortcut is sender and context object at once, so the connection ends with it. As a
    // child of the window it goes when the window does, and an action that captured the window is
    // not called after that.
    QObject::connect(shortcut, &QShortcut::activated, shortcut, action);
    return shortcut;
}

// Only the full-screen bit is removed, so a window that was maximised as well stays maximised.
// Null is allowed because the external view and the log window may not exist.
void clear_full_screen(QWidget* window)
{
    if (window != nullptr)
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
}

} // namespace

void MainWindow::setup_system_report_shortcut()
{
    add_shortcut(this, QKeySequence(QStringLiteral("Ctrl+Shift+G")), Qt::ApplicationShortcut,
                 [this] { ov::system_report(this, {}); });
}

void MainWindow::setup_shortcuts()
{
    const auto app = Qt::ApplicationShortcut;
    // Emits the signal instead of calling click(), so the handlers run even if the button is
    // disabled, and a missing button is skipped.
    const auto click = [](QAbstractButton* button) {
        if (button != nullptr)
            emit button->clicked(false);
    };
    // Paste works only while this window is active; the shortcuts below work from any window of
    // the application.
    add_shortcut(this, QKeySequence::Paste, Qt::WindowShortcut, [this] { paste_image(); });
    add_shortcut(this, QKeySequence::Copy, app, [this] { copy_image_to_clipboard(); });
    // The cone editor's zoom does nothing; the keys are taken so that they do not reach anything else.
    const auto zoom_cone = [this](float factor) {
        if (cone_editor != nullptr)
            cone_editor->zoom(factor);
    };
    add_shortcut(this, QKeySequence(Qt::Key_Plus), app, [zoom_cone] { zoom_cone(1.2f); });
    add_shortcut(this, QKeySequence(Qt::Key_Minus), app, [zoom_cone] { zoom_cone(1.0f / 1.2f); });
    // The button is looked up when the key is pressed, not now, so image_area has to exist by then
    // but not yet during setup.
    add_shortcut(this, QKeySequence::Open, app, [this, click] { click(image_area->load_button); });
    add_shortcut(this, QKeySequence::Save, app, [this, click] { click(image_area->save_button); });
    add_shortcut(this, QKeySequence(QStringLiteral("Ctrl+B")), app, [this, click] { click(image_area->previous_button); });
    add_shortcut(this, QKeySequence(QStringLiteral("Ctrl+N")), app, [this, click] { click(image_area->next_button); });
    add_shortcut(this, QKeySequence(QStringLiteral("Ctrl+0")), app, [this] { navigator->click_fit(); });
    add_shortcut(this, QKeySequence(QStringLiteral("Ctrl+Alt+0")), app, [this] { navigator->click_one_to_one(); });
    add_shortcut(this, QKeySequence(QStringLiteral("Ctrl+Q")), app, [this] { close(); });
    add_shortcut(this, QKeySequence(QStringLiteral("Alt+F4")), app, [this] { close(); });
    // Closes whichever window is active, such as the log, while Ctrl+Q closes the main window.
    // There is no active window when another application has the focus.
    add_shortcut(this, QKeySequence(QStringLiteral("Ctrl+W")), app, [] {
        if (QWidget* active = QApplication::activeWindow())
            active->close();
    });
    add_shortcut(this, QKeySequence(Qt::Key_M), app, [this] { toggle_point_influence(); });
    add_shortcut(this, QKeySequence(Qt::Key_Z), app, [this] { toggle_zoom(); });
    add_shortcut(this, QKeySequence(Qt::Key_Escape), app, [this] { leave_full_screen(); });
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    undo->setContext(app);
    connect(undo, &QShortcut::activated, this, &MainWindow::do_undo);
    auto* redo = new QShortcut(QKeySequence::Redo, this);
    redo->setContext(app);
    connect(redo, &QShortcut::activated, this, &MainWindow::do_redo);
}

bool MainWindow::event(QEvent* e)
{
    // macOS sends this event when a file is opened with the application. It counts as handled even
    // when the path is a folder and nothing is loaded.
    if (e->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent*>(e)->file();
        if (!QFileInfo(path).isDir() && image_area != nullptr)
            image_area->load_file(path);
        return true;
    }
    if (e->type() == QEvent::HoverMove) {
        // The cone editor learns of every pointer movement over the whole window.
        QMouseEvent move(QEvent::HoverMove, mapFromGlobal(QCursor::pos()), Qt::NoButton,
                         QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        // Calling the handler directly keeps the pick sample and the magnifiers following the
        // pointer without a real move event. This QMouseEvent constructor takes the global
        // position from the cursor, which track_pick_cursor relies on. The cone editor gets the
        // same event, with the position still in this window's coordinates.
        mouseMoveEvent(&move);
        if (cone_editor != nullptr)
            cone_editor->mouseMoveEvent(&move);
    }
    return ov::main_window::event(e);
}

// Holding V shows the original: the press checks the eye button and the release unchecks it. Both
// handlers pass the event on to the base class in every case.
void MainWindow::keyPressEvent(QKeyEvent* e)
{
    if (pick_mode != 0 && e->key() == Qt::Key_Escape)
        end_color_pick();
    else if (e->key() == Qt::Key_V && image_area != nullptr)
        image_area->eye_button->setChecked(true);
    ov::main_window::keyPressEvent(e);
}

void MainWindow::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_V && image_area != nullptr)
        image_area->eye_button->setChecked(false);
    ov::main_window::keyReleaseEvent(e);
}

// A move can bring the window onto another screen, whose colour profile may differ.
void MainWindow::moveEvent(QMoveEvent* e)
{
    ov::main_window::moveEvent(e);
    profile_helper.check_screen(this);
}

// The log window has no parent, so it would stay on screen after this window closed; the external
// view is closed along with it.
void MainWindow::closeEvent(QCloseEvent* e)
{
    if (log_window != nullptr)
        log_window->close();
    if (external_area != nullptr)
        external_area->close();
    ov::main_window::closeEvent(e);
}

// Accepts every drag without looking at its data; dropEvent does the sorting out.
void MainWindow::dragEnterEvent(QDragEnterEvent* e)
{
    e->acceptProposedAction();
}

// Only the first URL counts, and only a local file that is no folder. A drop does not reload the settings:
// that would bring back the last run's image over whatever was dropped or shown, and this run's save folder.
void MainWindow::dropEvent(QDropEvent* e)
{
    const QMimeData* data = e->mimeData();
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty())
        return;
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir())
        return;
    image_area->load_file(path);
}

// One press does both: it cancels a running pick and takes all three windows out of full screen.
void MainWindow::leave_full_screen()
{
    // Escape is an application shortcut, so the key press never reaches keyPressEvent: a pick ends here.
    if (pick_mode != 0)
        end_color_pick();
    clear_full_screen(this);
    clear_full_screen(external_area);
    clear_full_screen(log_window);
}

void MainWindow::show_help()
{
    // The %1 is passed on unfilled, as part of the pattern.
    ov::open_help(QStringLiteral(":/help_vx/index_%1.html"));
}

void MainWindow::show_about_dialog()
{
    ov::dialog_about about(this, true, QStringLiteral("#logobg{ background-image:url(:/images/Head.png);}"), 97, 10);
    about.default_3rdparty_libs(true, true);
    about.show_centered(this);
}

void MainWindow::attach_view_change()
{
    // Fitted before the connection is made, so that a view change caused by the fit does not go
    // through the new connection.
    navigator->click_fit();
    // Made anew after every reopen; the handler re-renders only when the visible rectangle changed.
    connect(navigator, &ov::navigator_zoom_widget::view_changed, navigator, [this] { lambda_view_change(); });
}

// Maps the view's corners into the scene and renders only if the rounded rectangle differs from
// the last one. A shift of the left edge from 10.4 to 10.3 still rounds to 10 and costs no render.
void MainWindow::on_visible_rect_changed()
{
    QGraphicsView* view = image_area->view_widget->view;
    const QPointF top_left = view->mapToScene(QPoint(0, 0));
    const QPointF bottom_right = view->mapToScene(QPoint(view->width(), view->height()));
    const int x = qRound(top_left.x()), y = qRound(top_left.y());
    // The size comes from the unrounded corners, so scrolling by a fraction does not change it.
    // Edges at 10.4 and 1610.4 give x = 10 and w = 1600.
    const int w = qRound(bottom_right.x() - top_left.x()), h = qRound(bottom_right.y() - top_left.y());
    // QRect's two-point form includes both corners, hence the - 1: x = 10 and w = 1600 end at
    // 1609.
    const QRect visible(QPoint(x, y), QPoint(x + w - 1, y + h - 1));
    if (visible != visible_scene_rect) {
        // Stored before the render, so a nested call with the same rectangle stops at the
        // comparison.
        visible_scene_rect = visible;
        update_image();
    }
}
