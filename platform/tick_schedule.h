// The frame timer's arithmetic: a periodic tick every 16 ms (60 Hz requested,
// 1000 / 60 truncated) counted from a start time on a monotonic clock.
//
// A wait returns once at least one tick has come since the previous wait
// returned, and consumes every tick that has come: after a long frame the
// next wait returns at once, and the one after that waits for a fresh tick.
// Ticks stay on the grid start + k * period, as a periodic system timer's do.
// Times are in microseconds of any monotonic clock; the caller sleeps.
#pragma once

#include <cstdint>

namespace tav {

class TickSchedule {
public:
    static constexpr int64_t kPeriodUs = (1000 / 60) * 1000;

    explicit TickSchedule(int64_t startUs) : startUs_(startUs) {}

    // The time of the first tick the next wait is waiting for.
    int64_t NextWake() const { return startUs_ + (consumed_ + 1) * kPeriodUs; }
    // Whether a wait at this time may return.
    bool Due(int64_t nowUs) const { return nowUs >= NextWake(); }
    // Ends a wait at nowUs: consumes every tick up to nowUs and returns how
    // many there were (0 when none is due yet, and nothing changes).
    int64_t Consume(int64_t nowUs);

private:
    int64_t startUs_;
    int64_t consumed_ = 0;  // ticks k = 1 .. consumed_ have been used up
};

}  // namespace tav
