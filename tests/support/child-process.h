// Runs a piece of a test in a forked child, so that what it does to the
// process (ids, daemon, process-wide singletons) never reaches the test
// runner or the host.
#ifndef TESTS_SUPPORT_CHILD_PROCESS_H
#define TESTS_SUPPORT_CHILD_PROCESS_H

#include <functional>
#include <string>

namespace test_support {

struct ChildResult {
  bool exited = false;  // false: killed by a signal (or the time limit)
  int status = -1;      // exit status when exited
  std::string err;      // what the child wrote on stderr
};

// `body` runs in the child; its result becomes the exit status. The child
// is killed after `timeout_seconds`.
ChildResult RunInChild(const std::function<int()>& body,
                       int timeout_seconds = 10);

}  // namespace test_support

#endif  // TESTS_SUPPORT_CHILD_PROCESS_H
