// Starts the program whose panel the viewer shows, with its standard output
// and standard error on pipes that the program can never block on: a viewer
// that stops reading (suspended, or slow) costs the program its messages,
// never its refresh.
#ifndef EMULATOR_VIEWER_PROGRAM_RUNNER_H
#define EMULATOR_VIEWER_PROGRAM_RUNNER_H

#include <stddef.h>
#include <sys/types.h>

namespace rgb_matrix {
namespace emulator {

class ProgramRunner {
 public:
  // Starts argv[0] (looked up in PATH) with argv. False, after a message,
  // when it cannot be started.
  bool Start(char* const argv[]);
  ~ProgramRunner();

  // Reads what is waiting on either pipe without blocking: into `out` for
  // standard output, `err` for standard error, each called with the bytes.
  // False once both pipes have closed.
  template <typename OutSink, typename ErrSink>
  bool Drain(OutSink out, ErrSink err) {
    const bool out_open = DrainOne(&out_fd_, out);
    const bool err_open = DrainOne(&err_fd_, err);
    return out_open || err_open;
  }

  // Waits for the program to end; its exit status, or 128 + the signal
  // that ended it, as a shell reports it.
  int Wait();

  // Sends `signal` to the program unless it has been waited for.
  void Signal(int signal);

 private:
  template <typename Sink>
  bool DrainOne(int* fd, Sink sink) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ReadSome(fd, buffer, sizeof(buffer));
      if (n <= 0) return n == 0;
      sink(buffer, static_cast<size_t>(n));
    }
  }
  // >0 bytes read; 0 nothing waiting; <0 closed (and *fd closed).
  static ssize_t ReadSome(int* fd, char* buffer, size_t size);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
};

}  // namespace emulator
}  // namespace rgb_matrix

#endif  // EMULATOR_VIEWER_PROGRAM_RUNNER_H
