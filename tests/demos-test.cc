// The three demonstration programs as processes on the emulated board,
// watched through the shared frame their panel publishes.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame-share.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {
using rgb_matrix::emulator::FrameShareReader;
using ::testing::HasSubstr;

constexpr int kExecFailed = 127;

int64_t NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// The demos are built beside the tests: build/demos/NAME.
std::string DemoPath(const char* name) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return name;
  std::string dir(self, n);
  dir.resize(dir.rfind('/'));
  return dir.substr(0, dir.rfind('/')) + "/demos/" + name;
}

// One run of a demo, its panel published under a name of its own.
class DemoRun {
 public:
  DemoRun(const char* name, std::vector<std::string> flags)
      : frame_("/rgbmatrix-demos-test-" + std::to_string(getpid()) + "-" +
               name) {
    shm_unlink(frame_.c_str());
    int err_pipe[2];
    if (pipe2(err_pipe, O_CLOEXEC) != 0) return;
    const std::string path = DemoPath(name);
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (std::string& f : flags) argv.push_back(&f[0]);
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err_pipe[1], STDERR_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);  // The refresh-rate display.
      setenv("MATRIX_EMULATOR_FRAME", frame_.c_str(), 1);
      execv(argv[0], argv.data());
      dprintf(STDERR_FILENO, "exec %s: %s\n", argv[0], strerror(errno));
      _exit(kExecFailed);
    }
    close(err_pipe[1]);
    err_fd_ = err_pipe[0];
  }
  ~DemoRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_fd_ >= 0) close(err_fd_);
    shm_unlink(frame_.c_str());
  }

  bool started() const { return pid_ > 0; }
  const std::string& frame() const { return frame_; }
  void Signal(int sig) { kill(pid_, sig); }

  // Waits for the end, collecting stderr. False if it takes longer.
  bool Wait(int timeout_ms) {
    const int64_t deadline = NowMs() + timeout_ms;
    for (;;) {
      DrainErr();
      int wstatus;
      if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
        reaped_ = true;
        DrainErr();
        status_ = wstatus;
        return true;
      }
      if (NowMs() >= deadline) return false;
      usleep(5000);
    }
  }
  bool exited(int code) const {
    return WIFEXITED(status_) && WEXITSTATUS(status_) == code;
  }
  bool killed_by(int sig) const {
    return WIFSIGNALED(status_) && WTERMSIG(status_) == sig;
  }
  const std::string& err() const { return err_; }

  // The first frame for which `test` holds, within timeout_ms.
  template <typename Test>
  bool AwaitFrame(int timeout_ms, Test test) {
    FrameShareReader reader(frame_.c_str());
    std::vector<uint32_t> pixels;
    int width, height;
    uint32_t sequence;
    const int64_t deadline = NowMs() + timeout_ms;
    for (;;) {
      if (reader.Read(&pixels, &width, &height, &sequence) &&
          test(pixels, width, height)) {
        return true;
      }
      if (NowMs() >= deadline) return false;
      usleep(10000);
    }
  }

 private:
  void DrainErr() {
    char buffer[4096];
    for (;;) {
      struct pollfd p = {err_fd_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return;
      const ssize_t n = read(err_fd_, buffer, sizeof(buffer));
      if (n <= 0) return;
      err_.append(buffer, n);
    }
  }

  const std::string frame_;
  pid_t pid_ = -1;
  int err_fd_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  std::string err_;
};

#define START_OR_SKIP(run)                                                  \
  do {                                                                      \
    ASSERT_TRUE((run).started());                                           \
    if ((run).Wait(0) && (run).exited(kExecFailed)) {                       \
      GTEST_SKIP() << "cannot start another program here: " << (run).err(); \
    }                                                                       \
  } while (0)

bool Red(uint32_t p) { return (p >> 16) > 200 && (p & 0xffff) == 0; }

// Exactly the 8 x 8 square at (x, y) is lit, in a colour `colour` accepts.
template <typename Colour>
bool OnlySquareAt(const std::vector<uint32_t>& pixels, int width, int x0,
                  int y0, Colour colour) {
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = i % width, y = i / width;
    const bool inside = x >= x0 && x < x0 + 8 && y >= y0 && y < y0 + 8;
    if (inside ? !colour(pixels[i]) : pixels[i] != 0) return false;
  }
  return true;
}

bool Dark(const std::vector<uint32_t>& pixels, int, int) {
  for (uint32_t p : pixels) {
    if (p != 0) return false;
  }
  return true;
}

// Where a whole 8 x 8 square of one colour is, if that is all that is lit.
struct Square {
  int x = -1, y = -1;
  uint32_t colour = 0;
};
bool FindSquare(const std::vector<uint32_t>& pixels, int width, Square* found) {
  int x0 = width, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] == 0) continue;
    const int x = i % width, y = i / width;
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (x1 - x0 != 7 || y1 - y0 != 7) return false;
  const uint32_t colour = pixels[size_t{1} * y0 * width + x0];
  if (!OnlySquareAt(pixels, width, x0, y0,
                    [colour](uint32_t c) { return c == colour; })) {
    return false;
  }
  *found = {x0, y0, colour};
  return true;
}

TEST(SquareRoamTest, StartsRedAtTenTenAndEndsDarkSoonAfterSigint) {
  const int64_t start = NowMs();
  DemoRun run("square_roam", {});
  START_OR_SKIP(run);
  Square first;
  ASSERT_TRUE(
      run.AwaitFrame(3000, [&](const std::vector<uint32_t>& p, int w, int h) {
        return w == 128 && h == 64 && FindSquare(p, w, &first);
      }));
  // The first move comes one to two seconds after the start; a host too
  // busy to show a frame before that cannot tell where the square began.
  if (NowMs() - start < 900) {
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, 10);
    EXPECT_TRUE(Red(first.colour));
  }
  const int64_t interrupted = NowMs();
  run.Signal(SIGINT);
  ASSERT_TRUE(run.Wait(2000));
  // It looks for the signal every 100 ms, then clears and stops the
  // refresh: well under a second even under ThreadSanitizer on a loaded
  // host (measured up to 0.55 s), far from the two seconds of a hop.
  EXPECT_LT(NowMs() - interrupted, 1000);
  EXPECT_TRUE(run.exited(0)) << run.err();
  EXPECT_TRUE(run.AwaitFrame(0, Dark));
}

TEST(SquareRoamTest, ALowDisplayKeepsTheSquareAtTheTop) {
  // Eight rows leave no room to move down; the square still roams along.
  DemoRun run("square_roam", {"--led-rows=8"});
  START_OR_SKIP(run);
  const auto moved_along_top = [](const std::vector<uint32_t>& p, int w,
                                  int h) {
    Square square;
    return w == 128 && h == 8 && FindSquare(p, w, &square) && square.x != 10;
  };
  EXPECT_TRUE(run.AwaitFrame(4000, moved_along_top));
  run.Signal(SIGTERM);
  ASSERT_TRUE(run.Wait(2000));
  EXPECT_TRUE(run.exited(0)) << run.err();
}

TEST(SquareHoldTest, HoldsTheRedSquareAndSignalsEndItAtOnce) {
  DemoRun run("square_hold", {"--led-rows=32"});
  START_OR_SKIP(run);
  EXPECT_TRUE(
      run.AwaitFrame(3000, [](const std::vector<uint32_t>& p, int w, int h) {
        return w == 128 && h == 32 && OnlySquareAt(p, w, 10, 10, Red);
      }));
  run.Signal(SIGINT);
  ASSERT_TRUE(run.Wait(2000));
  EXPECT_TRUE(run.killed_by(SIGINT));
}

TEST(SquareHoldRetryTest, GivesUpAfterThreeAttempts) {
  const int64_t start = NowMs();
  DemoRun run("square_hold_retry", {"--led-rows=7"});
  START_OR_SKIP(run);
  ASSERT_TRUE(run.Wait(5000));
  EXPECT_GE(NowMs() - start, 1500);
  EXPECT_TRUE(run.exited(1));
  const std::string& err = run.err();
  const size_t first =
      err.find("Creating canvas failed, attempt 1/3. Retrying...\n");
  const size_t second =
      err.find("Creating canvas failed, attempt 2/3. Retrying...\n");
  const size_t third =
      err.find("Creating canvas failed, attempt 3/3. Retrying...\n");
  const size_t last =
      err.find("Failed to create canvas after multiple attempts.\n");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_LT(third, last);
  EXPECT_NE(last, std::string::npos) << err;
  EXPECT_THAT(err, HasSubstr("Invalid number or rows per panel"));
}

TEST(SquareHoldRetryTest, RetriesWithDefaultRuntimeOptionsAndEndsCleanly) {
  // The first attempt consumes the flags; the slowdown is only a runtime
  // option, so the second attempt is back at the default and succeeds.
  DemoRun run("square_hold_retry", {"--led-slowdown-gpio=9"});
  START_OR_SKIP(run);
  EXPECT_TRUE(
      run.AwaitFrame(4000, [](const std::vector<uint32_t>& p, int w, int) {
        return OnlySquareAt(p, w, 10, 10, Red);
      }));
  run.Signal(SIGINT);
  ASSERT_TRUE(run.Wait(3000));
  EXPECT_TRUE(run.exited(0));
  EXPECT_THAT(run.err(),
              HasSubstr("--led-slowdown-gpio=9 is outside usable range\n"
                        "Creating canvas failed, attempt 1/3. Retrying...\n"));
  EXPECT_THAT(run.err(), ::testing::Not(HasSubstr("attempt 2/3")));
  EXPECT_THAT(run.err(),
              ::testing::EndsWith("Display completed successfully.\n"));
  EXPECT_TRUE(run.AwaitFrame(0, Dark));
}

}  // namespace
