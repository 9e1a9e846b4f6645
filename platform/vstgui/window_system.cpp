#include "vstgui/window_system.h"

#include "vstgui/headless_window_system.h"
#include "vstgui/xcb_window_system.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/syscall.h>
#include <unistd.h>

namespace window_system {

namespace {

std::mutex current_mutex;
bool chosen = false;
// Once the module's statics are being destroyed there is no display any more: a window closed by a later
// destructor (a view the component still holds) must find none rather than a freed one.
bool backend_ended = false;
struct backend_holder {
    std::shared_ptr<backend> held;
    ~backend_holder()
    {
        held.reset();
        backend_ended = true;
    }
} current_backend;

std::shared_ptr<backend> choose()
{
    const char* wanted = std::getenv("VEXORA_WINDOW_BACKEND");
    const std::string choice = wanted ? wanted : "";
    if (choice == "headless")
        return std::make_shared<headless_backend>();
    if (choice == "host") {
        // The program that loaded the module lends it its display and keeps it alive (the simulated hosts'
        // tests play the user of a plug-in's dialog through it).
        using lender = backend* (*)();
        if (auto lend = reinterpret_cast<lender>(dlsym(RTLD_DEFAULT, "vexora_host_display")))
            if (backend* lent = lend())
                return std::shared_ptr<backend>(lent, [](backend*) {});
        return nullptr;
    }
    if (choice == "none")
        return nullptr;
    const char* display = std::getenv("DISPLAY");
    if (choice == "xcb" || (choice.empty() && display && *display))
        return make_xcb_backend(display);
    return nullptr;
}

// Timers of every thread. A timer fires on the thread that started it; one whose callback runs is skipped by
// nested loops, whatever the callback does to its own timer meanwhile.
struct timer_entry {
    uint32_t period = 0;
    uint64_t due = 0;
    uint32_t thread = 0;
    uint64_t generation = 0;
};
std::mutex timers_mutex;
std::map<timer_client*, timer_entry> timers;
std::set<timer_client*> in_callback;
uint64_t timer_generation = 0;

uint64_t clock_now(backend* b)
{
    if (b)
        return b->now_ms();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void fire_due_timers(backend* b)
{
    const uint32_t me = thread_id();
    const uint64_t now = clock_now(b);
    std::vector<std::pair<timer_client*, uint64_t>> due;
    {
        std::lock_guard lock(timers_mutex);
        for (const auto& [client, entry] : timers)
            if (entry.thread == me && entry.due <= now && !in_callback.contains(client))
                due.emplace_back(client, entry.generation);
    }
    // In the order they were started, not in the order of their addresses: which of two timers due in one turn
    // fires first, and so whether the first can stop the second, must not hang on where they live in memory.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [client, generation] : due) {
        {
            std::lock_guard lock(timers_mutex);
            auto it = timers.find(client);
            // An earlier callback may have stopped or restarted it.
            if (it == timers.end() || it->second.generation != generation || in_callback.contains(client))
                continue;
            it->second.due = now + it->second.period;
            in_callback.insert(client);
        }
        client->timer_fired();
        std::lock_guard lock(timers_mutex);
        in_callback.erase(client);
    }
}

void dispatch(backend* b, handle window, const event& e)
{
    if (e.type == event::close_request) {
        // The close box destroys the window, as the system's default handling does, unless its sink refuses.
        event_sink* sink = b->sink_of(window);
        if (!sink || sink->close_requested())
            b->destroy_window(window);
        return;
    }
    if (event_sink* sink = b->sink_of(window))
        sink->handle_event(e);
}

void paint_all(backend* b)
{
    if (!b)
        return;
    // A sink may go while another paints (its window destroyed): ask again before each.
    for (event_sink* sink : b->sinks_of_this_thread()) {
        const auto still = b->sinks_of_this_thread();
        if (std::find(still.begin(), still.end(), sink) != still.end())
            sink->paint();
    }
}

} // namespace

std::optional<bool> backend::scripted_message_box(handle, const std::string&, const std::string&, const std::string&)
{
    return std::nullopt;
}

std::optional<std::optional<std::string>> backend::scripted_file_selector(handle, const file_request&)
{
    return std::nullopt;
}

void backend::set_event_sink(handle window, event_sink* sink)
{
    std::lock_guard lock(sinks_mutex);
    if (sink)
        sinks[window] = {sink, thread_id()};
    else
        sinks.erase(window);
}

event_sink* backend::sink_of(handle window)
{
    std::lock_guard lock(sinks_mutex);
    auto it = sinks.find(window);
    return it == sinks.end() ? nullptr : it->second.first;
}

std::vector<event_sink*> backend::sinks_of_this_thread()
{
    const uint32_t me = thread_id();
    std::lock_guard lock(sinks_mutex);
    std::vector<event_sink*> mine;
    for (const auto& [window, entry] : sinks)
        if (entry.second == me)
            mine.push_back(entry.first);
    return mine;
}

void backend::forget_window(handle window)
{
    event_sink* sink = nullptr;
    {
        std::lock_guard lock(sinks_mutex);
        auto it = sinks.find(window);
        if (it != sinks.end()) {
            sink = it->second.first;
            sinks.erase(it);
        }
    }
    if (sink)
        sink->window_destroyed();
}

handle backend::new_handle()
{
    static std::atomic<uintptr_t> next{0x10000};
    return reinterpret_cast<handle>(next.fetch_add(0x10));
}

backend* current()
{
    std::lock_guard lock(current_mutex);
    if (backend_ended)
        return nullptr;
    if (!chosen) {
        current_backend.held = choose();
        chosen = true;
    }
    return current_backend.held.get();
}

void install(std::shared_ptr<backend> replacement)
{
    std::lock_guard lock(current_mutex);
    current_backend.held = std::move(replacement);
    chosen = true;
}

void reset()
{
    std::lock_guard lock(current_mutex);
    current_backend.held.reset();
    chosen = false;
}

headless_backend& install_headless()
{
    auto fresh = std::make_shared<headless_backend>();
    headless_backend& result = *fresh;
    install(std::move(fresh));
    return result;
}

void pump()
{
    backend* b = current();
    if (b) {
        handle window = nullptr;
        event e;
        while (b->next_event(window, e))
            dispatch(b, window, e);
    }
    fire_due_timers(b);
    paint_all(b);
}

void run_modal(handle dialog, const std::function<bool()>& done)
{
    backend* b = current();
    if (!b)
        return;
    while (!done() && b->is_window(dialog)) {
        handle window = nullptr;
        event e;
        bool any = false;
        while (b->next_event(window, e)) {
            any = true;
            // Other windows of the thread keep painting, but take no input while the dialog runs.
            if (window == dialog || e.type == event::expose)
                dispatch(b, window, e);
            if (done() || !b->is_window(dialog))
                break;
        }
        fire_due_timers(b);
        paint_all(b);
        if (!any)
            b->wait(10);
    }
}

void start_timer(timer_client* client, uint32_t period_ms)
{
    const uint64_t now = clock_now(current());
    std::lock_guard lock(timers_mutex);
    timer_entry& entry = timers[client];
    entry = timer_entry{period_ms, now + period_ms, thread_id(), ++timer_generation};
}

void stop_timer(timer_client* client)
{
    std::lock_guard lock(timers_mutex);
    timers.erase(client);
}

uint32_t thread_id()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

} // namespace window_system
