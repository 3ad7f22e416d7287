#include "support/child-process.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

ChildResult RunInChild(const std::function<int()>& body, int timeout_seconds) {
  ChildResult result;
  int err_pipe[2];
  if (pipe(err_pipe) != 0) return result;
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    close(err_pipe[0]);
    dup2(err_pipe[1], STDERR_FILENO);
    close(err_pipe[1]);
    alarm(timeout_seconds);
    const int status = body();
    fflush(nullptr);
    _exit(status);
  }
  close(err_pipe[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(err_pipe[0], buffer, sizeof(buffer))) > 0) {
    result.err.append(buffer, n);
  }
  close(err_pipe[0]);
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    result.exited = true;
    result.status = WEXITSTATUS(wstatus);
  }
  return result;
}

}  // namespace test_support
