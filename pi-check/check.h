// A compact table of checks: each runs in its own child process so that a
// crash or a hang fails that check alone, prints one line, and the run ends
// with "N passed, M failed".
#ifndef PI_CHECK_CHECK_H
#define PI_CHECK_CHECK_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace pi_check {

// What the harness promises about the emulated board, from the command line.
struct Board {
  uint32_t revision =
      0;               // the linux,revision the harness put in the device tree
  int generation = 0;  // which Raspberry Pi QEMU emulates: 2 or 3
};

// A check returns nullptr when it holds, otherwise why it failed.
typedef const char* (*CheckFn)(const Board& board);

struct Check {
  const char* name;
  CheckFn run;
};

// printf-style failure text, kept in a per-process buffer (checks run in
// their own child, so there is never more than one pending).
const char* Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs every check, prints one line each and the result line. Returns the
// number of failed checks.
int RunChecks(const std::vector<Check>& checks, const Board& board);

}  // namespace pi_check

#endif  // PI_CHECK_CHECK_H
