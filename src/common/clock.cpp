/*
 * Sets the real-time clock from a local date and time cut to whole seconds, returning whether
 * clock_settime succeeded.
 */
#include "common/clock.h"

#include <ctime>

bool SystemClockSetter::setLocalTime(const QDateTime &local)
{
    QDateTime utc = local.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(utc.toSecsSinceEpoch());
    ts.tv_nsec = 0;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}
