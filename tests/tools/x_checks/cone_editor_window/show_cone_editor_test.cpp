// The cone editor in a real X window: the window program on an Xvfb of its own, a screenshot of the whole screen
// taken with ImageMagick's import, checked at the places the offscreen rendering tests pin. The screenshot stays
// in the build tree.
#include "support/test_support.h"
#include "support/xvfb_display.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// A started process that is terminated (by its own handle) when the test leaves.
class child {
public:
    child(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.start(program, args);
    }
    ~child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(5000);
        }
    }
    // The next line of standard output within `ms`, or "" at a timeout or exit.
    QString line(int ms)
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(ms))
                return QString();
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }

    QProcess process;
};

} // namespace

TEST(show_cone_editor, screenshot_of_the_editor_in_a_real_window)
{
    const vexora_test::xvfb_display server(640, 600);
    ASSERT_TRUE(server.ok()) << "Xvfb is missing (tools/install-deps.sh installs it)";
    const QString name = QString::fromStdString(server.name());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    child program(VEXORA_SHOW_CONE_EDITOR, {}, env);
    const QStringList ready = program.line(60000).split(' ');
    ASSERT_EQ(ready.size(), 3) << program.process.readAllStandardError().toStdString();
    ASSERT_EQ(ready[0], "ready");
    const QPoint view(ready[1].toInt(), ready[2].toInt());

    const std::string shot = vexora_test::binary_dir() + "/tests/cone_editor_screenshot.png";
    ASSERT_EQ(vexora_test::run_program({"import", "-display", name.toStdString(), "-window", "root", shot}), 0);
    const QImage screen(QString::fromStdString(shot));
    ASSERT_FALSE(screen.isNull());
    ASSERT_EQ(screen.size(), QSize(640, 600));
    auto at = [&](int x, int y) { return screen.pixelColor(view + QPoint(x, y)); };

    // The selected point: its disc at the target grey 204 (220, 73), filled with the source grey 51 and ringed
    // in white; its marker at the source (220, 271); the radius circle (40200 div 335 = 120) on the black
    // outside the cone; the hover crosses of grey 128 at (220, 172) and (220, 171).
    EXPECT_EQ(at(218, 73), QColor(51, 51, 51));
    EXPECT_GT(at(215, 73).green(), 170);
    EXPECT_GT(at(216, 264).red(), 100) << "the marker's white square";
    EXPECT_NEAR(at(340, 271).red(), 64, 20) << "the radius circle";
    EXPECT_EQ(at(340, 271).red(), at(340, 271).blue());
    EXPECT_EQ(at(360, 271), QColor(0, 0, 0));
    EXPECT_GT(at(220, 171).red(), 240) << "the hover crosses";
    EXPECT_GT(at(227, 171).red(), 180) << "the large hover cross reaches beyond the small one";
}
