/*
 * Counts whole periods since the start, less those consumed: a first call at 50 ms returns 3.
 */
#include "platform/tick_schedule.h"

namespace tav {

int64_t TickSchedule::Consume(int64_t nowUs) {
    if (!Due(nowUs)) return 0;
    const int64_t reached = (nowUs - startUs_) / kPeriodUs;
    const int64_t ticks = reached - consumed_;
    consumed_ = reached;
    return ticks;
}

}  // namespace tav
