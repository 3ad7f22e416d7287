// The host's own sleep, clock and scheduler, for the backends that run on
// the real system (pi, and the memory-only registers of the benchmarks).
#include <sched.h>

#include "backend/platform.h"

namespace rgb_matrix {
namespace internal {
namespace platform {

int Nanosleep(const struct timespec *request) { return ::nanosleep(request, nullptr); }
int ClockGettime(clockid_t clock, struct timespec *now) {
  return ::clock_gettime(clock, now);
}

int SetRealtimePriority(pthread_t thread, int priority) {
  struct sched_param p;
  p.sched_priority = priority;
  return pthread_setschedparam(thread, SCHED_FIFO, &p);
}

}  // namespace platform
}  // namespace internal
}  // namespace rgb_matrix
