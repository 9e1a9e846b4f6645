/*
 * Registers a period with the window system's timer service and passes a firing on to the target
 * object or, without one, to the callback.
 */
#include "vstgui/timer.h"

namespace VSTGUI {

CVSTGUITimer::CVSTGUITimer(CBaseObject* timerObject, uint32 fireTime, bool doStart)
    : target(timerObject), fireTime(fireTime)
{
    if (doStart)
        start();
}

CVSTGUITimer::CVSTGUITimer(const CallbackFunc& callback, uint32 fireTime, bool doStart)
    : callback(callback), fireTime(fireTime)
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer()
{
    // Unregisters the timer, which the window system was given by pointer.
    window_system::stop_timer(this);
}

bool CVSTGUITimer::start()
{
    window_system::start_timer(this, fireTime);
    running = true;
    return true;
}

bool CVSTGUITimer::stop()
{
    window_system::stop_timer(this);
    running = false;
    return true;
}

bool CVSTGUITimer::setFireTime(uint32 newFireTime)
{
    fireTime = newFireTime;
    // Starting again hands over the new period; a stopped timer just stores it.
    if (running)
        start();
    return true;
}

void CVSTGUITimer::timer_fired()
{
    // The callback may drop the last reference to the timer.
    SharedPointer<CVSTGUITimer> keep(this);
    if (target)
        target->notify(this, kMsgTimer);
    else if (callback)
        callback(this);
}

} // namespace VSTGUI
