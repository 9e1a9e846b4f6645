#include "main_window.h"

#include "ov/button_dark.h"
#include "ov/fader.h"
#include "ov/message_box.h"
#include "ov/widget_image_area.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <iostream>

MainWindow* main_window_instance = nullptr;

QRect MainWindow::initial_geometry(QSize screen)
{
    const int W = screen.width(), H = screen.height();
    const int w = std::min(W - 20, 1350);
    const int h = std::min(H - 50, 958);
    QRect r(W / 2 - w / 2, H / 2 - h / 2, w, h);
    if (W <= 999)
        r.moveTo(10, 10);
    return r;
}

bool MainWindow::open_command_line_image(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return false;
    const QString& file = arguments.first();
    std::cout << "args[0]" << ": " << file.toUtf8().constData() << " " << std::endl;
    // The image area passes over a name that is not there without a word (a remembered image may have gone);
    // a name given on the command line deserves the loader's report.
    if (!QFileInfo::exists(file)) {
        ov::message_box::warning(
            this, QCoreApplication::translate("ov::widget_image_area", "Image not loaded"),
            QCoreApplication::translate("ov::widget_image_area", "This file could not be read as an image:\n%1")
                .arg(file),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    return image_area->load_file(file);
}

MainWindow::MainWindow(QWidget* parent)
    : ov::main_window(parent)
{
    // The strips of the layout's faders and of the navigator's dial decode on the workers while the rest is
    // built; the first fader or dial of each kind takes its strip from there.
    ov::decode_strip_pictures({QStringLiteral(":/gui/fader/fader_small.png"),
                               QStringLiteral(":/gui/fader/fader_small_disabled.png"),
                               QStringLiteral(":/gui/fader/fader_medium_no_center_mark.png"),
                               QStringLiteral(":/gui/fader/fader_normal_center_mark.png"),
                               QStringLiteral(":/gui/poti/gui.png")});
    // The cursor of both views while a colour is picked.
    pipette_cursor = QCursor(QPixmap(QStringLiteral(":/images/cursor_pipette.png")), 1, 30);
    // Where the presets live: the program's data folder.
    preset_file_location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/presets";
    // LUTs, settings, helpers and the display tables are members; what a view change does is the window
    // events' part.
    lambda_view_change = [this] { on_visible_rect_changed(); };
    // std::cout and std::cerr into the log from here on, and the log window that shows them.
    capture_log_streams();
    setup_log_window();
    // The compiled-in font, for every widget of the program.
    QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSans.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSansBold.ttf"));
    QApplication::setFont(QFont(QStringLiteral("FreeSans"), 9));
    // The system report (Ctrl+Shift+G).
    setup_system_report_shortcut();
    // The window the image areas' colour picks reach; unbuffered streams, so the log shows each line as written.
    main_window_instance = this;
    std::cerr << std::unitbuf;
    std::cout << std::unitbuf;
    // The preset folder, with the one-time move of the presets out of the settings.
    prepare_preset_folder();
    // The look starts as the identity.
    working_lut.set_identity();
    working_lut.build_cells();
    // The hue looks are compiled in; should one not read, its stage moves nothing rather than the program
    // not starting.
    for (auto [lut, file] : {std::pair{&hue_red_lut, hue_red_resource}, std::pair{&hue_yellow_lut, hue_yellow_resource}}) {
        try {
            lut->load_3dl(file);
        } catch (const std::exception&) {
            lut->set_identity(); // ov::exception has written its message to std::cerr
        }
    }
    // The central grid: the top bar over the image view and the right-hand column.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    central->setStyleSheet(
        QStringLiteral("*{color: rgb(198,213,210);}#central{ background-color: rgb(47,47,47);}"));
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    setCentralWidget(central);

    controls_area = new QScrollArea(central);
    auto* column_widget = new QWidget(controls_area);
    column_widget->setStyleSheet(QStringLiteral("background-color:rgb(47,47,47);"));
    auto* column = new QVBoxLayout(column_widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    setup_top_bar(grid);
    controls_area->setStyleSheet(QStringLiteral("QScrollArea{border-style:none;}"));
    controls_area->setContentsMargins(0, 0, 0, 0);
    controls_area->setWidgetResizable(true);
    controls_area->setFixedWidth(503);
    controls_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controls_area->horizontalScrollBar()->setEnabled(false);
    ov::set_dark_scrollbars(controls_area);
    // The column takes its place before it is filled: moving a filled one would resolve the style sheets of all
    // its widgets anew.
    controls_area->setWidget(column_widget);
    grid->addWidget(controls_area, 1, 1);
    grid->setRowMinimumHeight(0, 42);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    setup_layout_view_and_navigator(grid, column);
    setup_layout_histogram(column);
    setup_layout_cone(column);
    setup_layout_skintone(column);
    setup_layout_contrast(column);
    column->addStretch(1);
    // The colour space for images without a profile, and the preset box.
    read_fallback_profile_setting();
    refresh_preset_list();
    // The display tables start as the identity: no table until a screen transform needs one, which saves
    // writing 128 MiB at every start. Then the screen's profile, followed as the window moves between screens.
    screen_profile = profile_helper.get_profile(this);
    connect(&profile_helper, &ov::monitor_profile_helper::profile_changed, this,
            &MainWindow::on_screen_profile_changed);
    // The settings; they may reopen the last image. A command-line image replaces a reopened one: while it may
    // still show, the reopen waits, and its decode is spared once it does.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString reopen = load_settings(!arguments.isEmpty() && QFileInfo::exists(arguments.first()));
    // The main view's paint and drop hooks and the hatching toggle.
    setup_view_hooks_and_hatching();
    if (!open_command_line_image(arguments) && !reopen.isEmpty())
        image_area->load_file(reopen);
    // Drops on the window, and the keyboard shortcuts.
    setAcceptDrops(true);
    setup_shortcuts();
    // The first size and place on the primary screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect first = initial_geometry(screen.size());
    setGeometry(first.x(), first.y(), first.width(), first.height());
    setMinimumSize(1000, 550);
    if (screen.width() <= 999)
        move(10, 10);
}

MainWindow::~MainWindow()
{
    if (log_window != nullptr)
        log_window->close();
    if (log_timer != nullptr)
        log_timer->stop();
    release_log_streams();
    save_settings();
    // The log window and the external view have no parent; nothing may reach this window through them or
    // through the instance pointer once it is gone.
    delete log_window;
    delete external_area;
    if (main_window_instance == this)
        main_window_instance = nullptr;
    if (screen_profile != nullptr)
        cmsCloseProfile(screen_profile);
    if (screen_profile_external != nullptr)
        cmsCloseProfile(screen_profile_external);
}
