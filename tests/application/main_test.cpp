// The program as a person starts it (the README's run command): `Vexora` on the bundled sample, in a real X
// window on a 1920 × 1080 Xvfb screen, looked at through screenshots.
#include "ov/image_freeimage.h"

#include "support/child_processes.h"
#include "support/test_support.h"
#include "support/xvfb_display.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <xcb/xcb.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct patch {
    int x, y;    // centre in the sample
    int r, g, b; // the script's colour
};

std::vector<patch> sample_patches()
{
    std::string listing;
    EXPECT_EQ(vexora_test::run_program({vexora_test::python(),
                                        vexora_test::source_dir() +
                                            "/tools/generators/sample_image/make_sample_image.py",
                                        "--patches"},
                                       &listing),
              0);
    std::vector<patch> out;
    std::istringstream in(listing);
    patch p;
    while (in >> p.x >> p.y >> p.r >> p.g >> p.b)
        out.push_back(p);
    return out;
}

std::string sample_path()
{
    return vexora_test::source_dir() + "/resources/samples/sample.jpg";
}

// The running program; what it writes goes to a file. Its environment carries a mark that every process it
// starts inherits. When the object goes the program is ended as a logout ends it (SIGTERM), and nothing it
// started may be left running.
struct program {
    QProcess process;
    QString log = QString::fromStdString(vexora_test::make_temp_dir("log")) + "/vexora.log";
    vexora_test::process_mark mark;

    explicit program(const std::string& display, const QStringList& arguments = {QString::fromStdString(sample_path())})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.insert(vexora_test::process_mark::variable, QString::fromStdString(mark.value()));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(log);
        process.start(QString::fromStdString(vexora_test::binary_dir() + "/application/Vexora"), arguments);
    }
    ~program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(60000)) {
                ADD_FAILURE() << "Vexora did not end on SIGTERM";
                process.kill();
                process.waitForFinished(10000);
            }
        }
        EXPECT_EQ(mark.survivors(), "") << "left running by Vexora";
    }

    pid_t pid() const { return pid_t(process.processId()); }

    std::string written() const { return vexora_test::read_file(log); }
};

std::string run(const std::vector<std::string>& argv)
{
    std::string out;
    vexora_test::run_program(argv, &out);
    return out;
}

// The geometry of the program's visible top-level window, once it is there; its title must read "Vexora".
std::optional<QRect> wait_for_window(const std::string& display, QProcess& process)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until && process.state() != QProcess::NotRunning) {
        std::istringstream ids(run({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "^Vexora$"}));
        std::string id;
        if (ids >> id) {
            EXPECT_EQ(run({"/usr/bin/xdotool", "getwindowname", id}), "Vexora\n");
            std::istringstream shell(run({"/usr/bin/xdotool", "getwindowgeometry", "--shell", id}));
            std::string line;
            int x = -1, y = -1, w = -1, h = -1;
            while (std::getline(shell, line)) {
                std::sscanf(line.c_str(), "X=%d", &x);
                std::sscanf(line.c_str(), "Y=%d", &y);
                std::sscanf(line.c_str(), "WIDTH=%d", &w);
                std::sscanf(line.c_str(), "HEIGHT=%d", &h);
            }
            return QRect(x, y, w, h);
        }
        QThread::msleep(250);
    }
    (void)display;
    return std::nullopt;
}

QImage screenshot(const std::string& display)
{
    const std::string file = vexora_test::make_temp_dir("shot") + "/root.png";
    vexora_test::run_program({"/usr/bin/import", "-display", display, "-window", "root", file});
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb c, int v, int tolerance)
{
    return std::abs(qRed(c) - v) <= tolerance && std::abs(qGreen(c) - v) <= tolerance &&
           std::abs(qBlue(c) - v) <= tolerance;
}

// Where the sample lies on the screen: the rows inside the window's view column that hold a long run of the
// sample's background grey (48) (the view around the picture is a lighter grey, the header above is left out).
std::optional<QRect> find_picture(const QImage& shot, QRect window)
{
    const int x0 = window.left(), x1 = window.left() + window.width() - 503;
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = window.top() + 42; y <= window.bottom(); ++y) {
        int run = 0, start = 0;
        for (int x = x0; x < x1; ++x) {
            if (near(shot.pixel(x, y), 48, 3)) {
                if (run++ == 0)
                    start = x;
                if (run >= 300) {
                    if (top < 0) {
                        top = y;
                        left = start;
                        right = start;
                        while (right + 1 < x1 && near(shot.pixel(right + 1, y), 48, 3))
                            ++right;
                    }
                    bottom = y;
                    break;
                }
            } else {
                run = 0;
            }
        }
    }
    if (top < 0)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Checks every patch on the screen against `expected` (the colour the decoded sample's pixels there should
// show as): within ±2 of the colours the decode has within two pixels of the mapped position.
using expectation = std::function<QRgb(QRgb decoded)>;

std::string check_patches(const QImage& shot, QRect picture, const ov::image_freeimage& decoded,
                          const expectation& expected)
{
    std::ostringstream failures;
    const double scale = picture.width() / double(decoded.width());
    for (const patch& p : sample_patches()) {
        for (int d = -8; d <= 8; d += 8) {
            const QPoint on_screen(picture.left() + int((p.x + d) * scale), picture.top() + int((p.y + d) * scale));
            const QRgb shown = shot.pixel(on_screen);
            int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const uint8_t* s = decoded.scan_line(p.y + d + dy) + (p.x + d + dx) * 4;
                    const QRgb e = expected(qRgb(s[2], s[1], s[0]));
                    const int v[3] = {qRed(e), qGreen(e), qBlue(e)};
                    for (int c = 0; c < 3; ++c) {
                        lo[c] = std::min(lo[c], v[c]);
                        hi[c] = std::max(hi[c], v[c]);
                    }
                }
            const int got[3] = {qRed(shown), qGreen(shown), qBlue(shown)};
            for (int c = 0; c < 3; ++c)
                if (got[c] < lo[c] - 2 || got[c] > hi[c] + 2) {
                    failures << "patch (" << p.x << ", " << p.y << ") +" << d << " channel " << c << ": " << got[c]
                             << " not in " << lo[c] << ".." << hi[c] << "\n";
                    break;
                }
        }
    }
    return failures.str();
}

ov::image_freeimage decoded_sample()
{
    ov::image_freeimage image;
    vexora_test::capture_stream out(std::cout);
    image.load(QString::fromStdString(sample_path()), {});
    return image;
}

// Starts the program, waits for its window and for the sample to be shown as expected (the last screenshot's
// failures when it never is); what the program wrote goes to `log`.
void run_and_check(const vexora_test::xvfb_display& x, const expectation& expected, std::string* log = nullptr)
{
    const ov::image_freeimage decoded = decoded_sample();
    ASSERT_TRUE(decoded.is_valid());
    vexora_test::scoped_env display("DISPLAY", x.name());
    program vexora(x.name());
    ASSERT_TRUE(vexora.process.waitForStarted(30000));
    const std::optional<QRect> window = wait_for_window(x.name(), vexora.process);
    ASSERT_TRUE(window.has_value()) << "no window of Vexora";
    EXPECT_EQ(*window, QRect(285, 61, 1350, 958));

    std::string failures = "nothing shown";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until && vexora.process.state() == QProcess::Running) {
        const QImage shot = screenshot(x.name());
        if (const std::optional<QRect> picture = find_picture(shot, *window)) {
            failures = check_patches(shot, *picture, decoded, expected);
            // The fitted picture keeps the sample's sides.
            if (std::abs(picture->width() * 800.0 / 1344 - picture->height()) > 3)
                failures += "picture on screen is " + std::to_string(picture->width()) + " x " +
                            std::to_string(picture->height()) + "\n";
            if (failures.empty())
                break;
        }
        QThread::msleep(500);
    }
    EXPECT_EQ(failures, "");
    EXPECT_EQ(vexora.process.state(), QProcess::Running);
    if (log != nullptr)
        *log = vexora.written();
}

void set_root_property(const std::string& display, const std::string& name, const QByteArray& bytes)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8, uint32_t(bytes.size()),
                        bytes.constData());
    std::free(atom);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

} // namespace

// Without a screen profile the patches show the sample's own colours.
TEST(vexora_program, shows_the_sample_in_a_centred_window)
{
    vexora_test::xvfb_display x(1920, 1080);
    ASSERT_TRUE(x.ok());
    run_and_check(x, [](QRgb c) { return c; });
}

// With the AdobeRGB profile on the screen the patches show as transicc maps the sample's sRGB colours.
TEST(vexora_program, an_adobe_rgb_screen_maps_the_patches)
{
    vexora_test::xvfb_display x(1920, 1080);
    ASSERT_TRUE(x.ok());
    QFile resource(":/data/icc/AdobeRGB1998.icc");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray profile = resource.readAll();
    set_root_property(x.name(), "_ICC_PROFILE", profile);
    const std::string icc = vexora_test::make_temp_dir("adobe") + "/adobe.icc";
    std::ofstream(icc, std::ios::binary) << profile.toStdString();

    // transicc's answer for every colour the check asks about, asked for once per colour.
    std::map<QRgb, QRgb> mapped;
    expectation through_transicc = [&](QRgb c) {
        c |= 0xFF000000u;
        auto it = mapped.find(c);
        if (it != mapped.end())
            return it->second;
        std::string output;
        const std::string input =
            std::to_string(qRed(c)) + " " + std::to_string(qGreen(c)) + " " + std::to_string(qBlue(c)) + "\n";
        EXPECT_EQ(vexora_test::run_program({"/usr/bin/transicc", "-i", "*sRGB", "-o", icc, "-t", "0", "-s", "-n"},
                                           &output, input),
                  0);
        double r = 0, g = 0, b = 0;
        std::istringstream(output) >> r >> g >> b;
        const QRgb m = qRgb(int(std::lround(r)), int(std::lround(g)), int(std::lround(b)));
        mapped[c] = m;
        return m;
    };
    run_and_check(x, through_transicc);
}

// A screen profile that does not serve is noted in the log and the window shows the sample as without one: a
// garbage property, a grey profile (no transform from the sample's RGB), a setting naming no file.
TEST(vexora_program, a_screen_profile_that_does_not_serve_leaves_the_colours_unmapped)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    QByteArray grey_bytes(int(size), '\0');
    cmsSaveProfileToMem(grey, grey_bytes.data(), &size);
    cmsCloseProfile(grey);

    struct row {
        const char* name;
        QByteArray atom;      // the root window's _ICC_PROFILE, none when empty
        const char* setting;  // "monitor_profile_path", none when null
        const char* logged;   // on the standard error stream; the grey profile's note goes to the program's own log
    } rows[] = {
        {"garbage atom", QByteArray(700, '\x5a'), nullptr, "cmsOpenProfileFromFile failed"},
        {"grey profile", grey_bytes, nullptr, nullptr},
        {"setting naming no file", QByteArray(), "/nowhere/screen.icc", "cmsOpenProfileFromFile failed"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        vexora_test::xvfb_display x(1920, 1080);
        ASSERT_TRUE(x.ok());
        if (!r.atom.isEmpty())
            set_root_property(x.name(), "_ICC_PROFILE", r.atom);
        const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Orvane";
        QDir().mkpath(QString::fromStdString(config));
        std::ofstream(config + "/Vexora.conf")
            << (r.setting != nullptr ? std::string("[General]\nmonitor_profile_path=") + r.setting + "\n" : "");
        std::string log;
        run_and_check(x, [](QRgb c) { return c; }, &log);
        if (r.logged != nullptr) {
            EXPECT_NE(log.find(r.logged), std::string::npos) << log.substr(0, 2000);
        }
    }
}

// Settings read at start that name what cannot be read neither hold the start nor fill the memory: a screen profile
// setting naming a FIFO, a link to /dev/zero or a sparse file of 4 GiB, and a legacy preset value whose JSON would
// take the reader exponential time if it ever went back. The window shows the sample, colours unmapped.
TEST(vexora_program, settings_naming_what_cannot_be_read_do_not_hold_the_start)
{
    const std::string dir = vexora_test::make_temp_dir("hostile");
    const std::string fifo = dir + "/screen.icc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir + "/zero.icc";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string huge = dir + "/huge.icc";
    std::ofstream(huge).flush();
    ASSERT_EQ(truncate(huge.c_str(), off_t(4) << 30), 0);
    std::string presets = "1";
    for (int i = 0; i < 40; ++i)
        presets = "[x\"abc[\"]\"\\\"\",1,111," + presets + "]";

    struct row {
        std::string profile, logged;
    } rows[] = {
        {fifo, "not a regular file"},
        {zero, "not a regular file"},
        {huge, "larger than 16777216 bytes"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.profile);
        vexora_test::xvfb_display x(1920, 1080);
        ASSERT_TRUE(x.ok());
        const QString config = QString::fromStdString(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Orvane");
        QDir().mkpath(config);
        QFile::remove(config + "/Vexora.conf");
        {
            QSettings settings(config + "/Vexora.conf", QSettings::IniFormat);
            settings.setValue("monitor_profile_path", QString::fromStdString(r.profile));
            settings.setValue("lut_cone_presets", QString::fromStdString("[" + presets + "]"));
        }
        std::string log;
        run_and_check(x, [](QRgb c) { return c; }, &log);
        EXPECT_NE(log.find("Screen profile \"" + r.logged + "\""), std::string::npos) << log.substr(0, 2000);
        EXPECT_NE(log.find("cmsOpenProfileFromFile failed"), std::string::npos) << log.substr(0, 2000);
        // The legacy value was read (it holds no object, so it is kept).
        EXPECT_NE(log.find("Presets that could not be read are kept in the setting"), std::string::npos);
    }
    QFile::remove(QString::fromStdString(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Orvane/Vexora.conf"));
}

namespace {

// Keys go to the program's main window through the X server, as a person's would.
void press_keys(const std::string& window_id, const std::string& keys)
{
    run({"/usr/bin/xdotool", "windowfocus", window_id});
    QThread::msleep(300);
    run({"/usr/bin/xdotool", "key", "--clearmodifiers", keys});
}

// By the UTF-8 title (_NET_WM_NAME): Qt may leave the legacy WM_NAME empty, and xdotool's --name reads only that.
std::string window_id_named(const std::string& title)
{
    std::istringstream ids(run({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "Vexora"}));
    for (std::string id; ids >> id;)
        if (run({"/usr/bin/xprop", "-id", id, "_NET_WM_NAME"}).find("= \"" + title + "\"") != std::string::npos)
            return id;
    return {};
}

} // namespace

// Ctrl+Shift+L maps the log window; a PNG's file URI on the CLIPBOARD and Ctrl+V show that picture; Ctrl+C puts
// the processed picture (the look is the identity at start) on the CLIPBOARD as exactly that PNG.
TEST(vexora_program, log_window_paste_and_copy_through_the_x_server)
{
    vexora_test::xvfb_display x(1920, 1080);
    ASSERT_TRUE(x.ok());
    vexora_test::scoped_env display("DISPLAY", x.name());
    const std::string dir = vexora_test::make_temp_dir("clipboard");
    const std::string png = dir + "/pasted.png";
    QImage picture(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, x < 160 ? qRgb(30, 160, 90) : qRgb(x % 256, y, 200));
    ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));

    program vexora(x.name());
    ASSERT_TRUE(vexora.process.waitForStarted(30000));
    const std::optional<QRect> window = wait_for_window(x.name(), vexora.process);
    ASSERT_TRUE(window.has_value());
    const std::string id = window_id_named("Vexora");

    press_keys(id, "ctrl+shift+l");
    std::string log_id;
    for (int i = 0; i < 80 && log_id.empty(); ++i, QThread::msleep(250))
        log_id = window_id_named("Application Log");
    EXPECT_FALSE(log_id.empty()) << "no window titled Application Log";

    // xclip keeps serving the selection from the background (on /dev/null) until the X server goes.
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start("/usr/bin/xclip", {"-selection", "clipboard", "-t", "text/uri-list"});
    ASSERT_TRUE(xclip.waitForStarted(10000));
    xclip.write(QByteArray::fromStdString("file://" + png + "\n"));
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(10000));
    press_keys(id, "ctrl+v");
    bool shown = false;
    for (int i = 0; i < 120 && !shown; ++i, QThread::msleep(500)) {
        const QImage shot = screenshot(x.name());
        int count = 0;
        for (int y = window->top() + 42; y < window->bottom(); y += 4)
            for (int x0 = window->left(); x0 < window->right() - 503; x0 += 4)
                count += shot.pixel(x0, y) == qRgb(30, 160, 90);
        shown = count > 1000;
    }
    EXPECT_TRUE(shown) << "the pasted picture's green half is not on the screen";

    press_keys(id, "ctrl+c");
    QImage copied;
    for (int i = 0; i < 60 && copied.size() != picture.size(); ++i, QThread::msleep(500)) {
        std::string bytes;
        vexora_test::run_program({"/usr/bin/xclip", "-selection", "clipboard", "-o", "-t", "image/png"}, &bytes);
        copied = QImage::fromData(QByteArray::fromStdString(bytes), "PNG");
    }
    ASSERT_EQ(copied.size(), picture.size());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), picture);
}

namespace {

// Settings that name another last image and ask for no reopen; the file they are in.
QString write_settings()
{
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Orvane";
    QDir().mkpath(QString::fromStdString(folder));
    std::ofstream(folder + "/Vexora.conf") << "[General]\nsettings_reopen=false\n"
                                              "settings_file_last_image=/nowhere/earlier.jpg\n";
    return QString::fromStdString(folder + "/Vexora.conf");
}

// Waits for the program's ExifTool process, which must carry the program's mark, so that the check for survivors
// would see it.
void wait_for_marked_exiftool(program& vexora)
{
    std::vector<vexora_test::process_entry> exiftool;
    for (int i = 0; i < 240 && exiftool.empty(); ++i) {
        for (const vexora_test::process_entry& child : vexora_test::children_of(vexora.pid()))
            if (child.command_line.find("exiftool -stay_open") != std::string::npos)
                exiftool.push_back(child);
        if (exiftool.empty())
            QThread::msleep(250);
    }
    ASSERT_EQ(exiftool.size(), 1u) << "ExifTool processes of Vexora:\n" << vexora_test::describe(exiftool);
    const std::vector<vexora_test::process_entry> marked = vexora.mark.carriers();
    ASSERT_TRUE(std::any_of(marked.begin(), marked.end(),
                            [&](const vexora_test::process_entry& p) { return p.pid == exiftool[0].pid; }))
        << vexora_test::describe(marked);
}

// Waits for the program's window and its ExifTool process (started to read the sample's tags).
void wait_for_exiftool(const vexora_test::xvfb_display& x, program& vexora)
{
    vexora_test::scoped_env display("DISPLAY", x.name());
    ASSERT_TRUE(vexora.process.waitForStarted(30000));
    ASSERT_TRUE(wait_for_window(x.name(), vexora.process).has_value()) << "no window of Vexora";
    wait_for_marked_exiftool(vexora);
}

// Settings that remember `last` as the last image, which the start reopens; the file they are in.
std::string remember_last_image(const std::string& last)
{
    const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Orvane";
    QDir().mkpath(QString::fromStdString(config));
    std::ofstream(config + "/Vexora.conf") << "[General]\nsettings_file_last_image=" << last << "\n";
    return config + "/Vexora.conf";
}

// The id of the box titled "Image not loaded" once one other than `seen` is up; empty when none comes while the
// program runs.
std::string wait_for_unloaded_box(program& vexora, const std::string& seen = {})
{
    std::string box;
    for (int i = 0; i < 480 && (box.empty() || box == seen) && vexora.process.state() == QProcess::Running;
         ++i, QThread::msleep(250))
        box = window_id_named("Image not loaded");
    return box == seen ? std::string() : box;
}

} // namespace

// A logout's SIGTERM ends the program as its close box does: the window writes the session's settings (the image
// it showed becomes the last image) and the ExifTool bridge stops its process; a modal dialog in front (with an
// event loop of its own) is closed first.
TEST(vexora_program, a_termination_signal_ends_it_as_its_close_box_does)
{
    struct row {
        const char* name;
        const char* keys; // pressed before the signal; nullptr for none
    } rows[] = {
        {"the window alone", nullptr},
        {"the open dialog in front", "ctrl+o"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        vexora_test::xvfb_display x(1920, 1080);
        ASSERT_TRUE(x.ok());
        const QString settings_file = write_settings();
        program vexora(x.name());
        ASSERT_NO_FATAL_FAILURE(wait_for_exiftool(x, vexora));
        if (r.keys != nullptr) {
            vexora_test::scoped_env display("DISPLAY", x.name());
            const auto visible = [] {
                std::istringstream ids(run({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "Vexora"}));
                return std::set<std::string>(std::istream_iterator<std::string>(ids), {});
            };
            const std::set<std::string> before = visible();
            press_keys(window_id_named("Vexora"), r.keys);
            bool dialog_shown = false;
            for (int i = 0; i < 120 && !dialog_shown; ++i, QThread::msleep(250))
                for (const std::string& id : visible())
                    dialog_shown = dialog_shown || before.count(id) == 0;
            ASSERT_TRUE(dialog_shown) << "no dialog in front of the window";
        }

        ASSERT_EQ(::kill(vexora.pid(), SIGTERM), 0);
        ASSERT_TRUE(vexora.process.waitForFinished(60000));
        EXPECT_EQ(vexora.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vexora.process.exitCode(), 0);
        EXPECT_EQ(vexora.mark.survivors(), "");
        EXPECT_EQ(
            QSettings(settings_file, QSettings::IniFormat).value("settings_file_last_image").toString().toStdString(),
            sample_path());
        EXPECT_NE(vexora.written().find("Worker shutdown: Ok"), std::string::npos) << vexora.written();
    }
}

// The handler is in place before the window is built: a signal that comes while a box of the start is up (the last
// image no longer reads as one) ends the program as its close box would. The box goes, the window is never shown,
// the settings are written (the last image stays, as its reopen had not settled) and the ExifTool bridge stops.
TEST(vexora_program, a_termination_signal_during_a_box_at_start_ends_it_cleanly)
{
    vexora_test::xvfb_display x(1920, 1080);
    ASSERT_TRUE(x.ok());
    vexora_test::scoped_env display("DISPLAY", x.name());
    const std::string last = vexora_test::make_temp_dir("changed") + "/last.jpg";
    std::ofstream(last) << "no longer a picture";
    const QString settings_file = QString::fromStdString(remember_last_image(last));

    program vexora(x.name(), {});
    ASSERT_TRUE(vexora.process.waitForStarted(30000));
    ASSERT_FALSE(wait_for_unloaded_box(vexora).empty()) << "no box titled Image not loaded";
    ASSERT_NO_FATAL_FAILURE(wait_for_marked_exiftool(vexora));
    ASSERT_FALSE(QSettings(settings_file, QSettings::IniFormat).contains("dir_save")) << "written before the end";

    ASSERT_EQ(::kill(vexora.pid(), SIGTERM), 0);
    ASSERT_TRUE(vexora.process.waitForFinished(60000));
    EXPECT_EQ(vexora.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vexora.process.exitCode(), 0);
    EXPECT_EQ(vexora.mark.survivors(), "");
    const QSettings written(settings_file, QSettings::IniFormat);
    EXPECT_TRUE(written.contains("dir_save"));
    EXPECT_EQ(written.value("settings_file_last_image").toString().toStdString(), last);
    EXPECT_NE(vexora.written().find("Worker shutdown: Ok"), std::string::npos) << vexora.written();
    // Later starts in this process do not meet the changed file.
    std::ofstream(settings_file.toStdString()).flush();
}

// Killed outright, the program stops nothing itself; its ExifTool process ends with it all the same.
TEST(vexora_program, killed_outright_it_leaves_no_exiftool_behind)
{
    vexora_test::xvfb_display x(1920, 1080);
    ASSERT_TRUE(x.ok());
    program vexora(x.name());
    ASSERT_NO_FATAL_FAILURE(wait_for_exiftool(x, vexora));

    ASSERT_EQ(::kill(vexora.pid(), SIGKILL), 0);
    ASSERT_TRUE(vexora.process.waitForFinished(30000));
    EXPECT_EQ(vexora.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(vexora.mark.survivors(), "");
}

// A FIFO remembered as the last image (as a setting names it) neither holds the start nor is read: the box that
// names what could not be read as an image, then the window.
TEST(vexora_program, a_fifo_as_the_last_image_gives_the_box_and_the_window_still_appears)
{
    vexora_test::xvfb_display x(1920, 1080);
    ASSERT_TRUE(x.ok());
    vexora_test::scoped_env display("DISPLAY", x.name());
    const std::string fifo = vexora_test::make_temp_dir("fifo") + "/last.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string settings_file = remember_last_image(fifo);

    program vexora(x.name(), {});
    ASSERT_TRUE(vexora.process.waitForStarted(30000));
    const std::string box = wait_for_unloaded_box(vexora);
    ASSERT_FALSE(box.empty()) << "no box titled Image not loaded";
    press_keys(box, "Return");
    for (int i = 0; i < 120 && !window_id_named("Image not loaded").empty(); ++i)
        QThread::msleep(250);
    EXPECT_TRUE(wait_for_window(x.name(), vexora.process).has_value()) << "no window of Vexora";
    EXPECT_EQ(vexora.process.state(), QProcess::Running);
    // Later starts in this process do not meet the FIFO.
    std::ofstream(settings_file).flush();
}

// A command-line image replaces the last image the settings reopen: while the command-line one shows, the last
// one is not even opened (a FIFO there would stop the start with its box); when it does not load, its box comes
// and the last image is reopened after all, with the FIFO's box.
TEST(vexora_program, a_command_line_image_spares_the_reopen_it_replaces)
{
    const std::string dir = vexora_test::make_temp_dir("replaced");
    const std::string last = dir + "/last.jpg";
    ASSERT_EQ(mkfifo(last.c_str(), 0600), 0);
    const std::string broken = dir + "/broken.jpg";
    std::ofstream(broken) << "not a picture";
    std::string settings_file;
    {
        vexora_test::xvfb_display x(1920, 1080);
        ASSERT_TRUE(x.ok());
        settings_file = remember_last_image(last);
        run_and_check(x, [](QRgb c) { return c; });
    }
    {
        vexora_test::xvfb_display x(1920, 1080);
        ASSERT_TRUE(x.ok());
        vexora_test::scoped_env display("DISPLAY", x.name());
        remember_last_image(last);
        program vexora(x.name(), {QString::fromStdString(broken)});
        ASSERT_TRUE(vexora.process.waitForStarted(30000));
        std::string previous;
        for (const char* which : {"the command-line image's", "the reopen's"}) {
            const std::string box = wait_for_unloaded_box(vexora, previous);
            ASSERT_FALSE(box.empty()) << "no box for " << which;
            press_keys(box, "Return");
            previous = box;
        }
        EXPECT_TRUE(wait_for_window(x.name(), vexora.process).has_value()) << "no window of Vexora";
        EXPECT_EQ(vexora.process.state(), QProcess::Running);
    }
    std::ofstream(settings_file).flush();
}
