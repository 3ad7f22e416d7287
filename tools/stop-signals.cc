#include "stop-signals.h"

#include <signal.h>
#include <string.h>
#include <time.h>

#include <initializer_list>

namespace tools {
namespace {
volatile sig_atomic_t sStop = 0;

void OnStopSignal(int) { sStop = 1; }

// A signal between the flag check and the sleep is seen this much later.
constexpr int64_t kLongestNap = 50 * 1000000LL;
}  // namespace

void InstallStopSignals() {
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool StopRequested() { return sStop != 0; }

int64_t MonotonicNs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool SleepUntil(int64_t deadline_ns) {
  for (;;) {
    if (StopRequested()) return false;
    const int64_t now = MonotonicNs();
    if (now >= deadline_ns) return true;
    const int64_t wake =
        deadline_ns - now > kLongestNap ? now + kLongestNap : deadline_ns;
    struct timespec t = {time_t(wake / 1000000000LL),
                         long(wake % 1000000000LL)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
  }
}

}  // namespace tools
