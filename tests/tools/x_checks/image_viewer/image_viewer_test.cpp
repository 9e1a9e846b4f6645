// The image view in a real X window: the viewer under its own Xvfb server, driven by xdotool and xclip as a
// person would (keyboard, wheel, clipboard, buttons) and checked by what it prints and by screenshots.
#include "support/child_processes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vexora_test;

namespace {

using namespace std::chrono_literals;

// A process that is killed when the object goes.
struct child {
    QProcess process;
    ~child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// An X server of our own: -displayfd picks a free display, so servers of other runs never meet ours.
class x_server {
public:
    x_server()
    {
        server.process.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        QByteArray out;
        while (!out.contains('\n') && server.process.waitForReadyRead(10000))
            out += server.process.readAllStandardOutput();
        display = ":" + QString::fromLatin1(out).trimmed();
    }
    bool running() const { return display.size() > 1; }

    QString display;

private:
    child server;
};

// Runs an X tool on the display; its exit code and standard output.
int x_tool(const QString& display, const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(20000))
        return -1;
    if (output != nullptr)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class image_viewer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        const std::string dir = make_temp_dir("viewer");
        picture = QString::fromStdString(dir + "/wide.png");
        // 4:1, red with a green stripe at the left: the fitted picture leaves the viewport's grey above and below.
        ASSERT_EQ(run_program({"convert", "-size", "1600x400", "xc:rgb(200,40,40)", "-fill", "rgb(40,200,40)", "-draw",
                               "rectangle 0,0 99,399", picture.toStdString()}),
                  0);
        clip = QString::fromStdString(dir + "/clip.png");
        ASSERT_EQ(run_program({"convert", "-size", "300x200", "xc:rgb(30,60,220)", clip.toStdString()}), 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x.display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(make_temp_dir("viewer_config")));
        env.insert(process_mark::variable, QString::fromStdString(mark.value()));
        viewer.process.setProcessEnvironment(env);
        viewer.process.setProcessChannelMode(QProcess::SeparateChannels);
        viewer.process.start(VEXORA_IMAGE_VIEWER, {picture});
        ASSERT_TRUE(viewer.process.waitForStarted(20000));
        ASSERT_TRUE(wait_for("load ")) << printed.toStdString();
        ASSERT_TRUE(wait_for("zoom ")) << printed.toStdString();
        QString id;
        ASSERT_EQ(x_tool(x.display, "xdotool", {"search", "--sync", "--name", "Vexora viewer"}, &id), 0);
        window = id.trimmed().section('\n', 0, 0);
    }

    // The viewer is killed outright; the ExifTool process it started for the picture's tags ends with it.
    void TearDown() override
    {
        if (viewer.process.state() != QProcess::NotRunning) {
            viewer.process.kill();
            viewer.process.waitForFinished(5000);
        }
        EXPECT_EQ(mark.survivors(), "") << "left running by the viewer";
    }

    // Waits for the next line the viewer prints that starts with `prefix`; the line without it in `line`.
    bool wait_for(const QString& prefix, QString* line = nullptr, std::chrono::milliseconds limit = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (viewer.process.canReadLine()) {
                const QString l = QString::fromUtf8(viewer.process.readLine()).chopped(1);
                printed += l + "\n";
                if (l.startsWith(prefix)) {
                    if (line != nullptr)
                        *line = l.mid(prefix.size());
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left <= 0ms || viewer.process.state() == QProcess::NotRunning)
                return false;
            viewer.process.waitForReadyRead(int(left.count()));
        }
    }

    int xdotool(const QStringList& args) { return x_tool(x.display, "xdotool", args); }

    QImage screenshot()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x.display);
        p.setProcessEnvironment(env);
        p.start("import", {"-window", "root", "png:-"});
        p.waitForFinished(30000);
        return QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    }

    x_server x;
    child viewer;
    process_mark mark;
    QString picture, clip, window, printed;
};

} // namespace

TEST_F(image_viewer, holding_space_keeps_the_wheel_from_zooming)
{
    QString fitted;
    ASSERT_EQ(xdotool({"mousemove", "--window", window, "400", "300"}), 0);
    ASSERT_EQ(xdotool({"keydown", "space"}), 0);
    // Long enough for the server's auto-repeat to send its release/press pairs.
    std::this_thread::sleep_for(1200ms);
    ASSERT_EQ(xdotool({"click", "4"}), 0);
    EXPECT_FALSE(wait_for("zoom ", nullptr, 1500ms)) << printed.toStdString();
    ASSERT_EQ(xdotool({"keyup", "space"}), 0);
    ASSERT_EQ(xdotool({"click", "4"}), 0);
    QString zoomed;
    ASSERT_TRUE(wait_for("zoom ", &zoomed)) << printed.toStdString();
    const QString first_zoom = printed.section("zoom ", 1, 1).section('\n', 0, 0);
    EXPECT_FLOAT_EQ(zoomed.toFloat(), first_zoom.toFloat() * 1.2f) << printed.toStdString();
}

TEST_F(image_viewer, paste_button_takes_an_image_from_the_clipboard)
{
    child xclip;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display);
    xclip.process.setProcessEnvironment(env);
    // -quiet keeps xclip in the foreground, serving the selection until it is killed.
    xclip.process.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", clip});
    ASSERT_TRUE(xclip.process.waitForStarted(10000));
    std::this_thread::sleep_for(500ms);
    // The paste button is the first of the row, 14 pixels in, 23 × 22 from y = 6.
    ASSERT_EQ(xdotool({"mousemove", "--window", window, "25", "17", "click", "1"}), 0);
    QString name;
    ASSERT_TRUE(wait_for("load ", &name)) << printed.toStdString();
    EXPECT_EQ(name, "");
    ASSERT_TRUE(wait_for("zoom "));
    std::this_thread::sleep_for(300ms);
    const QImage shot = screenshot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(300, 340), qRgb(30, 60, 220));
}

TEST_F(image_viewer, screenshot_shows_the_picture_the_grey_and_the_thumbnail_frame)
{
    std::this_thread::sleep_for(300ms);
    QImage shot = screenshot();
    ASSERT_FALSE(shot.isNull());
    // The row: dark ground, the paste button's frame at the left.
    EXPECT_EQ(shot.pixel(5, 5), qRgb(14, 14, 14));
    EXPECT_NE(shot.pixel(25, 17), qRgb(14, 14, 14));
    // The picture fills the view's width at a quarter of its height, centred: the green stripe at the left, red,
    // and the viewport's grey 64 (the navigator's default) above and below.
    EXPECT_EQ(shot.pixel(400, 340), qRgb(200, 40, 40));
    EXPECT_EQ(shot.pixel(10, 340), qRgb(40, 200, 40));
    EXPECT_EQ(shot.pixel(400, 100), qRgb(64, 64, 64));
    EXPECT_EQ(shot.pixel(400, 600), qRgb(64, 64, 64));

    // "1:1" (beside the 63-pixel zoom box under the thumbnail): the view shows a part of the picture, which the
    // thumbnail frames in black with a white halo, both half transparent, left and right of its centre.
    ASSERT_EQ(xdotool({"mousemove", "--window", window, "741", "159", "click", "1"}), 0);
    QString zoom;
    ASSERT_TRUE(wait_for("zoom ", &zoom)) << printed.toStdString();
    EXPECT_EQ(zoom, "1");
    std::this_thread::sleep_for(300ms);
    shot = screenshot();
    const int right_of_view = 663;
    int red_row = -1;
    for (int y = 0; y < 150 && red_row < 0; ++y)
        if (shot.pixel(right_of_view + 120, y) == qRgb(200, 40, 40))
            red_row = y;
    ASSERT_GE(red_row, 0) << "no picture in the thumbnail";
    const int y = red_row + 10;
    std::vector<int> dark, light;
    for (int x = right_of_view; x < right_of_view + 240; ++x) {
        const QRgb p = shot.pixel(x, y);
        if (qRed(p) < 120 && qGreen(p) < 30)
            dark.push_back(x);
        if (qRed(p) > 220 && qGreen(p) > 140)
            light.push_back(x);
    }
    ASSERT_FALSE(dark.empty());
    ASSERT_FALSE(light.empty());
    const int centre = right_of_view + 120;
    EXPECT_LT(dark.front(), centre - 20);
    EXPECT_GT(dark.back(), centre + 20);
    EXPECT_LT(light.front(), dark.front()) << "the halo lies outside the frame";
    EXPECT_GT(light.back(), dark.back());
}
