#include "monitor_profile_helper.h"

#include "ov/icc_profile.h"
#include "ov/image_freeimage.h"

#include "support/test_support.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QFile>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Screens and their profile files as a test sets them up; counts the profile queries.
struct fake_screens {
    int screen = 0;
    std::map<int, QString> paths;
    int queries = 0;

    ov::monitor_profile_source source()
    {
        return {[this](QWidget*) { return screen; },
                [this](int s) {
                    ++queries;
                    const auto it = paths.find(s);
                    return it == paths.end() ? QString() : it->second;
                }};
    }
};

// Qt's debug and warning lines while alive.
class qt_messages {
public:
    qt_messages() { previous = qInstallMessageHandler(&qt_messages::handle); }
    ~qt_messages() { qInstallMessageHandler(previous); }
    static inline std::vector<std::string> lines;
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines.push_back(text.toStdString()); }
    QtMessageHandler previous;
};

// What the owner received; it takes (and here closes) every profile.
struct receiver {
    std::vector<std::pair<bool, QString>> received; // profile non-null, description
    void connect(ov::monitor_profile_helper& helper)
    {
        QObject::connect(&helper, &ov::monitor_profile_helper::profile_changed, [this](cmsHPROFILE p, QString d) {
            received.emplace_back(p != nullptr, d);
            if (p != nullptr)
                cmsCloseProfile(p);
        });
    }
};

struct profiles {
    QString srgb, adobe, garbage;
    profiles()
    {
        const std::string dir = vexora_test::make_temp_dir("profiles");
        srgb = QString::fromStdString(dir + "/srgb.icc");
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        cmsSaveProfileToFile(p, srgb.toLocal8Bit().constData());
        cmsCloseProfile(p);
        adobe = QString::fromStdString(dir + "/adobe.icc");
        cmsHPROFILE a = ov::load_adobe_rgb_profile();
        cmsSaveProfileToFile(a, adobe.toLocal8Bit().constData());
        cmsCloseProfile(a);
        garbage = QString::fromStdString(dir + "/garbage.icc");
        QFile g(garbage);
        g.open(QIODevice::WriteOnly);
        g.write(QByteArray(3000, 'x'));
    }
};

} // namespace

TEST(monitor_profile_helper, moves_between_screens)
{
    const profiles files;
    fake_screens screens;
    screens.paths = {{0, files.srgb}, {1, files.srgb}, {2, files.adobe}};
    ov::monitor_profile_helper helper(screens.source());
    receiver owner;
    owner.connect(helper);
    QWidget widget;
    qt_messages log;

    // The owner asks for the start profile itself; the first check only notes the screen.
    cmsHPROFILE start = helper.get_profile(&widget);
    ASSERT_NE(start, nullptr);
    cmsCloseProfile(start);
    EXPECT_TRUE(log.has("Screen profile is \"" + files.srgb.toStdString() + "\""));
    const int asked = screens.queries;
    helper.check_screen(&widget);
    helper.check_screen(&widget);
    EXPECT_EQ(screens.queries, asked) << "moving within one screen asks nothing";

    // Another screen with the same file: no signal, the opened profile is closed again.
    screens.screen = 1;
    log.lines.clear();
    helper.check_screen(&widget);
    EXPECT_TRUE(owner.received.empty());
    EXPECT_TRUE(log.has("Profile not changed or nobody cares about it..."));

    // Another profile: sent with its English description.
    screens.screen = 2;
    helper.check_screen(&widget);
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_TRUE(owner.received[0].first);
    EXPECT_EQ(owner.received[0].second, "AdobeRGB (1998) compatible");

    // A screen without profile: null and no description.
    screens.screen = 3;
    log.lines.clear();
    helper.check_screen(&widget);
    ASSERT_EQ(owner.received.size(), 2u);
    EXPECT_FALSE(owner.received[1].first);
    EXPECT_EQ(owner.received[1].second, "");
    EXPECT_TRUE(log.has("Current screen has no ICC profile"));
    EXPECT_FALSE(helper.profile_known);

    // Back on the screen with the profile the owner had before: a change, not a screen left unmanaged.
    screens.screen = 2;
    helper.check_screen(&widget);
    ASSERT_EQ(owner.received.size(), 3u);
    EXPECT_TRUE(owner.received[2].first);
}

// The sanitizer's leak check at the end of the run fails it when a profile opened here stays open.
TEST(monitor_profile_helper, without_a_receiver_it_sends_nothing_and_closes_what_it_opens)
{
    const profiles files;
    fake_screens screens;
    screens.paths = {{0, files.srgb}, {1, files.adobe}, {2, files.srgb}};
    ov::monitor_profile_helper helper(screens.source());
    QWidget widget;
    qt_messages log;
    log.lines.clear();
    helper.check_screen(&widget);
    for (int s : {1, 2, 1, 7})
        helper.check_screen((screens.screen = s, &widget));
    EXPECT_EQ(screens.queries, 4);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Profile not changed or nobody cares about it..."), 4);
}

TEST(monitor_profile_helper, files_that_do_not_open_give_no_profile)
{
    const profiles files;
    for (const QString& path : {files.garbage, files.srgb + ".missing"}) {
        fake_screens screens;
        screens.paths = {{0, path}};
        ov::monitor_profile_helper helper(screens.source());
        qt_messages log;
        log.lines.clear();
        QWidget widget;
        bool changed = false;
        EXPECT_EQ(helper.get_profile(&widget, &changed), nullptr);
        EXPECT_TRUE(changed);
        EXPECT_TRUE(log.has("cmsOpenProfileFromFile failed"));
    }
}

TEST(monitor_profile_helper, the_setting_overrides_the_display)
{
    QSettings().setValue("monitor_profile_path", "/somewhere/screen.icc");
    EXPECT_EQ(ov::get_icm_profile_path(0), "/somewhere/screen.icc");
    EXPECT_EQ(ov::get_icm_profile_path(3), "/somewhere/screen.icc");
    QSettings().remove("monitor_profile_path");
}

// The display's profile becomes a file named after its contents: the same bytes give the same path on every
// screen, other bytes another path; no display or no property gives "".
TEST(monitor_profile_helper, display_profiles_are_kept_as_files_named_by_their_contents)
{
    vexora_test::xvfb_display x;
    ASSERT_TRUE(x.ok());
    vexora_test::scoped_env display("DISPLAY", x.name());
    EXPECT_EQ(ov::get_icm_profile_path(0), "");

    auto set = [&](const std::string& name, const QByteArray& bytes) {
        xcb_connection_t* c = xcb_connect(x.name().c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8, uint32_t(bytes.size()),
                            bytes.constData());
        std::free(atom);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
    };
    const profiles files;
    QFile adobe(files.adobe), srgb(files.srgb);
    ASSERT_TRUE(adobe.open(QIODevice::ReadOnly) && srgb.open(QIODevice::ReadOnly));
    const QByteArray adobe_bytes = adobe.readAll(), srgb_bytes = srgb.readAll();
    set("_ICC_PROFILE", adobe_bytes);
    set("_ICC_PROFILE_1", adobe_bytes);
    set("_ICC_PROFILE_2", srgb_bytes);

    const QString first = ov::get_icm_profile_path(0);
    ASSERT_FALSE(first.isEmpty());
    QFile kept(first);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), adobe_bytes);
    EXPECT_EQ(ov::get_icm_profile_path(1), first);
    EXPECT_EQ(ov::get_icm_profile_path(0), first);
    const QString third = ov::get_icm_profile_path(2);
    EXPECT_NE(third, first);
    EXPECT_FALSE(third.isEmpty());
    EXPECT_EQ(ov::get_icm_profile_path(5), "");

    // Through the helper, the display's profile opens and carries its description.
    fake_screens screens;
    ov::monitor_profile_helper helper({[&](QWidget*) { return screens.screen; }, ov::get_icm_profile_path});
    QWidget widget;
    cmsHPROFILE p = helper.get_profile(&widget);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ov::icc_profile_description(p), "AdobeRGB (1998) compatible");
    cmsCloseProfile(p);

    // A garbage property is kept like any other but opens as no profile.
    set("_ICC_PROFILE", QByteArray(500, '\x7f'));
    EXPECT_EQ(helper.get_profile(&widget), nullptr);
}
