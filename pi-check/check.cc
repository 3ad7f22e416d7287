#include "check.h"

#include <errno.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pi_check {
namespace {

// Generous for the slowest check (a matrix refreshing for a second) on an
// emulator sharing a busy CI machine.
constexpr unsigned kSecondsPerCheck = 20;

char sFailure[256];

// Child: run one check, print its line, report through the exit status.
[[noreturn]] void RunInChild(const Check& check, const Board& board) {
  alarm(kSecondsPerCheck);
  const char* why = check.run(board);
  if (why == nullptr) {
    printf("ok   %s\n", check.name);
  } else {
    printf("FAIL %s: %s\n", check.name, why);
  }
  fflush(stdout);
  _exit(why == nullptr ? 0 : 1);
}

bool RunOne(const Check& check, const Board& board) {
  fflush(stdout);
  fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    printf("FAIL %s: fork: %s\n", check.name, strerror(errno));
    return false;
  }
  if (child == 0) RunInChild(check, board);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      printf("FAIL %s: waitpid: %s\n", check.name, strerror(errno));
      return false;
    }
  }
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    printf("FAIL %s: %s\n", check.name,
           sig == SIGALRM ? "did not finish in time" : strsignal(sig));
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

const char* Fail(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(sFailure, sizeof(sFailure), format, ap);
  va_end(ap);
  return sFailure;
}

int RunChecks(const std::vector<Check>& checks, const Board& board) {
  int failed = 0;
  for (const Check& check : checks) {
    if (!RunOne(check, board)) ++failed;
  }
  printf("%d passed, %d failed\n", static_cast<int>(checks.size()) - failed,
         failed);
  fflush(stdout);
  return failed;
}

}  // namespace pi_check
