#pragma once

#include <lcms2.h>

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace ov {

/// Where a monitor profile helper learns which screen shows a widget and which profile file that screen has.
/// Tests hand in their own.
struct monitor_profile_source {
    /// The widget's screen as its index among QGuiApplication::screens(); −1 when it has none.
    std::function<int(QWidget*)> screen_index;
    /// The profile file of a screen; "" when the screen has none.
    std::function<QString(int screen)> profile_path;
};

/// The system's source: the widget's own screen and `get_icm_profile_path`.
monitor_profile_source system_monitor_profile_source();

/// The ICC profile file of screen `screen`: the setting "monitor_profile_path" when it is set; else the X
/// server's profile of that screen, saved into the user's cache folder under a name made from its contents (the
/// same profile always gives the same path); "" when there is none. GUI thread.
QString get_icm_profile_path(int screen);

/// Finds the ICC profile of the screen that shows a widget and tells its owner when the widget has moved to a
/// screen with another profile. Profiles it returns or sends belong to the receiver, who closes them with
/// cmsCloseProfile. GUI thread.
class monitor_profile_helper : public QObject {
    Q_OBJECT
public:
    explicit monitor_profile_helper(monitor_profile_source source = system_monitor_profile_source(),
                                    QObject* parent = nullptr);

    /// A newly opened profile of the widget's screen, or null when the screen has none or its file does not
    /// open (a file that is not a regular one, or holds more than 16 MiB, is not read). `changed`, when given,
    /// becomes true when the profile path differs from the remembered one, and for a screen without profile tells
    /// whether one was known before.
    cmsHPROFILE get_profile(QWidget* widget, bool* changed);
    cmsHPROFILE get_profile(QWidget* widget);

    /// Called when the widget has moved: on another screen whose profile differs it sends profile_changed
    /// (when anyone listens); otherwise it closes what it opened. The first call only notes the screen.
    void check_screen(QWidget* widget);

    int screen_number = -1;    ///< the screen at the last check; −1 before the first
    bool profile_known = false; ///< a profile path was found at the last query
    QString profile_path;      ///< that path; forgotten when a screen without profile is found

signals:
    /// The new profile (null for none) and its English description; the receiver takes the profile.
    void profile_changed(cmsHPROFILE profile, QString description);

private:
    monitor_profile_source source;
};

} // namespace ov
