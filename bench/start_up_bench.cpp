// From process start to the first painted window: the program on the bundled sample (as the README starts it),
// beside ImageMagick's display of the same picture, in interleaved rounds on a 1920 × 1080 Xvfb screen of the
// bench's own. A window counts as painted when the screen's centre, which both windows cover, no longer shows
// the bare root window. Goal: the program's first paint within 300 ms.
#include "bench_support.h"

#include "support/xvfb_display.h"

#include <xcb/xcb.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The pixel at the screen's centre, as the X server shows it (the root window with what covers it).
class screen_centre {
public:
    explicit screen_centre(const std::string& display) : connection(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(connection) == 0)
            screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    }
    ~screen_centre() { xcb_disconnect(connection); }
    screen_centre(const screen_centre&) = delete;
    screen_centre& operator=(const screen_centre&) = delete;

    bool ok() const { return screen != nullptr; }

    uint32_t pixel() const
    {
        const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                          int16_t(screen->width_in_pixels / 2), int16_t(screen->height_in_pixels / 2),
                                          1, 1, ~0u);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr);
        uint32_t value = 0;
        if (reply != nullptr && xcb_get_image_data_length(reply) >= 4)
            std::memcpy(&value, xcb_get_image_data(reply), 4);
        std::free(reply);
        return value & 0xFFFFFFu;
    }

private:
    xcb_connection_t* connection;
    xcb_screen_t* screen = nullptr;
};

// Starts `argv` with `environment` added and waits until the screen's centre changes; then ends the program and
// waits for it and for the bare screen. Returns the seconds from just before the start to the change, or nothing
// when the program showed nothing within 30 s or ended first. Its ending is not timed: it is no part of a start.
std::optional<double> until_first_paint(const screen_centre& centre, std::vector<std::string> argv,
                                        const std::vector<std::string>& environment)
{
    const uint32_t bare = centre.pixel();
    std::vector<std::string> env = environment;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    std::vector<char*> args, envp;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    // The earlier entry wins for a name given twice.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawnp(&pid, args.front(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    const auto until = start + std::chrono::seconds(30);
    bool painted = false;
    auto painted_at = start;
    while (!painted && std::chrono::steady_clock::now() < until && waitpid(pid, nullptr, WNOHANG) == 0) {
        painted = centre.pixel() != bare;
        painted_at = std::chrono::steady_clock::now();
        if (!painted)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // The screen is bare again before the next round.
    for (int i = 0; i < 2000 && centre.pixel() != bare; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!painted)
        return std::nullopt;
    return std::chrono::duration<double>(painted_at - start).count();
}

void first_paint_of_the_sample(benchmark::State& state)
{
    vexora_test::xvfb_display x(1920, 1080);
    if (!x.ok()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const screen_centre centre(x.name());
    if (!centre.ok()) {
        state.SkipWithError("no connection to Xvfb");
        return;
    }
    // Settings and presets of a home of its own, as on a first start.
    QTemporaryDir home;
    const std::string sample = std::string(VEXORA_SOURCE_DIR) + "/resources/samples/sample.jpg";
    const std::vector<std::string> environment = {
        "DISPLAY=" + x.name(), "QT_QPA_PLATFORM=xcb", "HOME=" + home.path().toStdString(),
        "XDG_CONFIG_HOME=" + home.path().toStdString() + "/config",
        "XDG_DATA_HOME=" + home.path().toStdString() + "/data"};
    const auto vexora = [&] { return until_first_paint(centre, {VEXORA_PROGRAM, sample}, environment); };
    const auto display = [&] {
        return until_first_paint(centre, {"display", "-geometry", "+0+0", sample}, environment);
    };
    // One start of each first, so that neither pays for filling the file cache.
    if (!vexora() || !display()) {
        state.SkipWithError("a program showed no window");
        return;
    }
    vexora_bench::beside_peer_timed(state, vexora, display, "display", "a program showed no window");
}
BENCHMARK(first_paint_of_the_sample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
