// SIGINT, SIGTERM and SIGHUP end the programs in tools/: the handler only
// raises a flag, and every wait watches it.
#ifndef TOOLS_STOP_SIGNALS_H
#define TOOLS_STOP_SIGNALS_H

#include <stdint.h>

namespace tools {

void InstallStopSignals();
bool StopRequested();

// CLOCK_MONOTONIC nanoseconds.
int64_t MonotonicNs();
// Sleeps until the monotonic time `deadline_ns`; false, sooner, when a
// stop signal came.
bool SleepUntil(int64_t deadline_ns);

}  // namespace tools

#endif  // TOOLS_STOP_SIGNALS_H
