#pragma once

#include <QDateTime>

// Sets the computer's clock. Tests and CI use a fake that never touches it.
class ClockSetter {
public:
    virtual ~ClockSetter() = default;
    // Local date and time; returns whether the platform accepted it.
    virtual bool setLocalTime(const QDateTime &local) = 0;
};

// The real clock: converts to universal time and calls clock_settime, which
// needs the privilege to do so; a refusal is returned, not raised.
class SystemClockSetter : public ClockSetter {
public:
    bool setLocalTime(const QDateTime &local) override;
};
