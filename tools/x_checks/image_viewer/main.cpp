// The image area and its navigator on the file named on the command line, for driving the image view as a
// person would. Prints
// one line per new image ("load <path>", an empty path for an image from the clipboard) and one per change of
// the view's scale ("zoom <scale>"), flushed at once.
//
// usage: image_viewer [FILE]
#include "ov/navigator_zoom_widget.h"
#include "ov/widget_image_area.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vexora"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vexora viewer"));
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* area = new ov::widget_image_area(&window, false, false, false);
    row->addWidget(area, 1);
    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(new ov::navigator_zoom_widget(area->view_widget, &window, nullptr));
    side->addStretch(1);
    row->addLayout(side);

    // The viewer's rendering is the picture itself.
    QObject::connect(area, &ov::widget_image_area::signal_image_load, [area](const QString& path) {
        std::printf("load %s\n", path.toUtf8().constData());
        std::fflush(stdout);
        area->view_image.assign(area->display_image);
    });
    area->on_render = [] {};

    ov::graphics_view* view = area->view_widget->view;
    float last_scale = -1;
    auto report = [&last_scale](float scale) {
        if (scale == last_scale)
            return;
        last_scale = scale;
        std::printf("zoom %.9g\n", scale);
        std::fflush(stdout);
    };
    QObject::connect(view, &ov::graphics_view::zoom_level_changed, report);
    auto previous_hook = view->on_zoom_changed;
    view->on_zoom_changed = [previous_hook, report](float scale) {
        if (previous_hook)
            previous_hook(scale);
        report(scale);
    };

    window.resize(1000, 640);
    window.show();
    if (argc > 1) {
        const QString file = QString::fromLocal8Bit(argv[1]);
        QTimer::singleShot(0, area, [area, file] { area->load_file(file); });
    }
    return app.exec();
}
