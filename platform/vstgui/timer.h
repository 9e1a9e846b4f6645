#pragma once

#include "vstgui/base.h"
#include "vstgui/window_system.h"

#include <functional>

namespace VSTGUI {

/// A repeating timer on the thread that starts it. It fires inside that thread's event loop (the frame's
/// pump, or a modal loop), at most once per turn, never while its own callback still runs; stop takes effect
/// at once, also inside the callback. The target is told by notify(timer, kMsgTimer); the timer takes no
/// reference to it.
class CVSTGUITimer : public CBaseObject, private window_system::timer_client {
public:
    using CallbackFunc = std::function<void(CVSTGUITimer*)>;

    CVSTGUITimer(CBaseObject* timerObject, uint32 fireTime = 100, bool doStart = false);
    CVSTGUITimer(const CallbackFunc& callback, uint32 fireTime = 100, bool doStart = true);
    ~CVSTGUITimer() override;

    bool start();
    bool stop();
    bool isRunning() const { return running; }
    /// The period in milliseconds; a running timer restarts with it.
    bool setFireTime(uint32 newFireTime);
    uint32 getFireTime() const { return fireTime; }

private:
    void timer_fired() override;

    CBaseObject* target = nullptr;
    CallbackFunc callback;
    uint32 fireTime;
    bool running = false;
};

} // namespace VSTGUI
