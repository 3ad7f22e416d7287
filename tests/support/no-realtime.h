// Refresh threads ask for SCHED_FIFO 99. The host running the tests is not
// the board: a test process, and every program it starts, gives up the
// right to realtime scheduling, so the request fails harmlessly (a message
// on stderr) and the thread runs at normal priority.
#ifndef TESTS_SUPPORT_NO_REALTIME_H
#define TESTS_SUPPORT_NO_REALTIME_H

namespace test_support {

// Drops CAP_SYS_NICE from every capability set of the process, including
// the bounding set (so that exec'd programs cannot regain it), and sets the
// realtime priority limit to 0. Returns whether realtime is now refused.
bool GiveUpRealtime();

}  // namespace test_support

#endif  // TESTS_SUPPORT_NO_REALTIME_H
