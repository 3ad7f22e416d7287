// A program of the build run as a process on the emulated board, its panel
// published under a frame name of its own, watched through that frame.
#ifndef TESTS_SUPPORT_PROGRAM_RUN_H
#define TESTS_SUPPORT_PROGRAM_RUN_H

#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

constexpr int kExecFailed = 127;

int64_t NowMs();

// A program built beside the tests: BUILD/folder/name.
std::string BuiltProgram(const char* folder, const char* name);

// Row by row, 0x00RRGGBB per LED.
typedef std::function<bool(const std::vector<uint32_t>& pixels, int width,
                           int height)>
    FrameTest;

class ProgramRun {
 public:
  // Standard output (the refresh-rate display) goes to /dev/null unless
  // `capture_stdout`: then it must end soon, or fill its pipe.
  ProgramRun(const std::string& path, std::vector<std::string> args,
             bool capture_stdout = false);
  ~ProgramRun();

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& frame() const { return frame_; }
  void Signal(int sig);

  // Waits for the end, collecting the output. False if it takes longer.
  bool Wait(int timeout_ms);
  bool exited(int code) const;
  bool killed_by(int sig) const;
  const std::string& err() const { return err_; }
  const std::string& out() const { return out_; }
  // Stderr so far, read now.
  const std::string& ReadErr();
  // Until stderr holds `text` at or after `from`: where, or npos after
  // timeout_ms.
  size_t AwaitErr(const std::string& text, int timeout_ms, size_t from = 0);

  // The first frame for which `test` holds, within timeout_ms.
  bool AwaitFrame(int timeout_ms, const FrameTest& test);

 private:
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  void Drain();

  const std::string frame_;
  pid_t pid_ = -1;
  int err_fd_ = -1;
  int out_fd_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  std::string err_;
  std::string out_;
};

}  // namespace test_support

// Skips the test where the host cannot start another program.
#define START_OR_SKIP(run)                                                  \
  do {                                                                      \
    ASSERT_TRUE((run).started());                                           \
    if ((run).Wait(0) && (run).exited(test_support::kExecFailed)) {         \
      GTEST_SKIP() << "cannot start another program here: " << (run).err(); \
    }                                                                       \
  } while (0)

#endif  // TESTS_SUPPORT_PROGRAM_RUN_H
