// The program's entry: identity, style, translations, the one main window, the event loop.
#include "main_window.h"

#include "ov/exiftool_worker.h"
#include "ov/language.h"
#include "ov/message_box.h"
#include "ov/named_registry.h"
#include "ov/proxy_style.h"
#include "ov/termination_signals.h"

#include <QIcon>

#include <new>

int main(int argc, char** argv)
{
    // The program draws with Qt's raster engine only; unless told otherwise, the X platform would load an OpenGL
    // driver at the first window (on many machines a software one, with a whole compiler), which takes longer
    // than building the window.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvane.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Vexora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.0"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    ov::named_images::insert("image_logo", ":/images/logo_vx.png");

    ov::application<MainWindow> app(argc, argv);
    // A logout, Ctrl+C or a hang-up ends the program as its close box does, from the moment there is an
    // application: dialogs go first (a modal one runs a loop of its own), the window writes its settings as it goes,
    // and leaving the event loop stops the ExifTool bridge. Should a dialog refuse, the window is closed anyway and
    // every loop left. A box shown while the window is being built (the last image that no longer loads) is such a
    // dialog; the window is then ended once it stands.
    bool ending = false;
    ov::on_termination_signals([&app, &ending](int) {
        ending = true;
        QApplication::closeAllWindows();
        if (app.main_window != nullptr && app.main_window->isVisible())
            app.main_window->close();
        QCoreApplication::quit();
    });
    // ExifTool takes longer to start than the window takes to build: started now, it is ready by the time the
    // first picture's tags are asked for.
    ov::exiftool_worker_init();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":images/icon_vx.png")));
    auto* style = new ov::proxy_style;
    style->tooltip_delay = 2000;
    QApplication::setStyle(style);
    ov::install_translators(ov::get_language(QStringLiteral("lang")));

    auto create_main_window = [&app] {
        auto* window = new MainWindow(nullptr);
        app.main_window = window;
        return window;
    };
    MainWindow* window = nullptr;
    try {
        window = create_main_window();
    } catch (const std::bad_alloc&) {
        // The window and its tables and pictures did not fit.
        ov::message_box::critical(nullptr, QObject::tr("Vexora"),
                                  QObject::tr("There is not enough memory to start the program."), QMessageBox::Ok,
                                  QMessageBox::Ok);
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!ending) {
        window->show();
    } else {
        // The quit asked for while the window was built ended the box's loop only; QApplication::exec starts
        // afresh. The window is closed unseen at its first turn, as its close box would, so it writes its settings.
        QMetaObject::invokeMethod(
            &app,
            [window] {
                window->close();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }
    return QApplication::exec();
}
