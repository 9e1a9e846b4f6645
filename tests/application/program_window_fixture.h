#pragma once

#include "main_window_fixture.h"

#include "ov/button_dark.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest/QTest>

#include <functional>

namespace vexora_test {

/// Lets the event loop run until `done` holds; false when it still does not after 30 s (a wait for the
/// window's timers, not a measure of them).
inline bool run_events_until(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000)
            return false;
        QTest::qWait(5);
    }
    return true;
}

/// A shown main window under the program's own settings scope (organisation "Orvane", application "Vexora"),
/// its settings and preset folder emptied first; boxes are recorded as "title|text" and answered with `answer`.
struct program_window_fixture : main_window_fixture {
    std::vector<QString> shown_boxes;
    int answer = QMessageBox::Ok;

    void SetUp() override
    {
        organisation = QCoreApplication::organizationName();
        application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName("Orvane");
        QCoreApplication::setApplicationName("Vexora");
        QSettings().clear();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/presets").removeRecursively();
        main_window_fixture::SetUp();
        record_boxes();
    }
    void TearDown() override
    {
        main_window_fixture::TearDown();
        QSettings().clear();
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    }

    void record_boxes()
    {
        ov::message_box::responder = [this](ov::message_box& box) {
            shown_boxes.push_back(box.windowTitle() + "|" + box.text());
            return answer;
        };
    }

    /// The top bar's button with that tooltip.
    ov::button_dark* top_bar_button(const QString& tooltip) const
    {
        for (ov::button_dark* b : window->findChildren<ov::button_dark*>())
            if (b->toolTip() == tooltip)
                return b;
        ADD_FAILURE() << "no button " << tooltip.toStdString();
        return nullptr;
    }

private:
    QString organisation, application;
};

} // namespace vexora_test
