// Shows the panel of a program running on the emulated board, live, in this
// terminal, and saves PNG snapshots of it.
//
//   viewer [--frame=NAME] [--fps=N] [--scale=N]
//          [--snapshot=FILE.png [--wait-ms=N]]
//
// Live mode draws the shared frame NAME at a steady N frames per second.
// When standard input is a pipe, the last line written into it (the demo's
// refresh-rate display) is shown under the picture, and the view stays up
// until the pipe closes, so the last frame of the program is seen too.
// Keys: s saves a snapshot (panel-1.png, panel-2.png, ...); Ctrl-C ends.
//
// Snapshots show every LED as a square of --scale pixels (default 1).
// With --snapshot the viewer waits for a frame (up to --wait-ms, default
// 5000), writes it as PNG and exits: 0 on success, 1 otherwise.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame-share.h"
#include "png-file.h"
#include "viewer-picture.h"
#include "viewer-status.h"

using rgb_matrix::emulator::FrameShareReader;

namespace {
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t resized = 1;

void OnInterrupt(int) { interrupted = 1; }
void OnResize(int) { resized = 1; }

struct Flags {
  const char* frame = rgb_matrix::emulator::kDefaultFrameName;
  int fps = 30;
  int scale = 1;
  const char* snapshot = nullptr;
  int wait_ms = 5000;
};

int Usage(const char* program) {
  fprintf(stderr,
          "usage: %s [--frame=NAME] [--fps=1..120] [--scale=1..16] "
          "[--snapshot=FILE.png [--wait-ms=N]]\n",
          program);
  return 2;
}

bool ParseInt(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) {
    return false;
  }
  *value = static_cast<int>(v);
  return true;
}

bool ParseFlags(int argc, char* argv[], Flags* flags) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (strncmp(a, "--frame=", 8) == 0) {
      flags->frame = a + 8;
      if (!rgb_matrix::emulator::IsValidFrameName(flags->frame)) return false;
    } else if (strncmp(a, "--fps=", 6) == 0) {
      if (!ParseInt(a + 6, 1, 120, &flags->fps)) return false;
    } else if (strncmp(a, "--scale=", 8) == 0) {
      if (!ParseInt(a + 8, 1, 16, &flags->scale)) return false;
    } else if (strncmp(a, "--snapshot=", 11) == 0 && a[11] != '\0') {
      flags->snapshot = a + 11;
    } else if (strncmp(a, "--wait-ms=", 10) == 0) {
      if (!ParseInt(a + 10, 0, 3600000, &flags->wait_ms)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool SavePng(const char* path, const std::vector<uint32_t>& pixels, int width,
             int height, int scale) {
  const int out_width = width * scale, out_height = height * scale;
  std::vector<uint8_t> rgb(size_t{3} * out_width * out_height);
  uint8_t* out = rgb.data();
  for (int y = 0; y < out_height; ++y) {
    for (int x = 0; x < out_width; ++x) {
      const uint32_t p = pixels[size_t{1} * (y / scale) * width + x / scale];
      *out++ = (p >> 16) & 0xff;
      *out++ = (p >> 8) & 0xff;
      *out++ = p & 0xff;
    }
  }
  return rgb_matrix::emulator::WriteRgbPng(path, out_width, out_height,
                                           rgb.data());
}

int SnapshotOnce(const Flags& flags) {
  FrameShareReader reader(flags.frame);
  std::vector<uint32_t> pixels;
  int width, height;
  uint32_t sequence;
  for (int waited = 0;; waited += 10) {
    if (reader.Read(&pixels, &width, &height, &sequence)) break;
    if (waited >= flags.wait_ms || interrupted) {
      fprintf(stderr, "viewer: no frame published under %s\n", flags.frame);
      return 1;
    }
    usleep(10000);
  }
  if (!SavePng(flags.snapshot, pixels, width, height, flags.scale)) return 1;
  fprintf(stderr, "viewer: saved %dx%d panel to %s\n", width, height,
          flags.snapshot);
  return 0;
}

// Keys come from the terminal itself, so standard input stays free for the
// status pipe. Signals stay on: Ctrl-C still interrupts.
class TerminalKeys {
 public:
  TerminalKeys() : fd_(open("/dev/tty", O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ < 0 || tcgetattr(fd_, &saved_) != 0) {
      Close();
      return;
    }
    struct termios raw = saved_;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw);
  }
  ~TerminalKeys() {
    if (fd_ >= 0) tcsetattr(fd_, TCSANOW, &saved_);
    Close();
  }
  int ReadKey() {
    char c;
    return (fd_ >= 0 && read(fd_, &c, 1) == 1) ? c : -1;
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_;
  struct termios saved_;
};

// Reads whatever the pipe has without blocking; false once it is closed.
bool DrainStatus(rgb_matrix::emulator::StatusLine* status) {
  char buffer[4096];
  for (;;) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return true;
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (n <= 0) return n < 0 && errno == EINTR;
    status->Feed(buffer, n);
  }
}

void TerminalSize(int* columns, int* lines) {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    *columns = ws.ws_col;
    *lines = ws.ws_row;
  } else {
    *columns = 80;
    *lines = 24;
  }
}

void WriteAll(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += n;
  }
}

void AddNanos(struct timespec* t, long nanos) {
  t->tv_nsec += nanos;
  while (t->tv_nsec >= 1000000000L) {
    t->tv_nsec -= 1000000000L;
    ++t->tv_sec;
  }
}

struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};

// The panel, shrunk to leave two lines for the footer, or a note that there
// is nothing to show yet.
void AppendPicture(const Picture& picture, bool have_frame, const char* frame,
                   int* shrink, std::string* screen) {
  if (!have_frame) {
    screen->append("waiting for a program on the emulated board (");
    screen->append(frame);
    screen->append(") ...\n");
    return;
  }
  int columns, lines;
  TerminalSize(&columns, &lines);
  *shrink = rgb_matrix::emulator::ShrinkToFit(picture.width, picture.height,
                                              columns, lines - 2);
  rgb_matrix::emulator::RenderHalfBlocks(picture.pixels.data(), picture.width,
                                         picture.height, *shrink, screen);
}

void AppendFooter(const Picture& picture, bool have_frame, int shrink,
                  const std::string& status, const std::string& note,
                  const char* state, std::string* screen) {
  screen->append("\x1b[K");
  if (have_frame) {
    screen->append(std::to_string(picture.width) + "x" +
                   std::to_string(picture.height) + " LEDs");
    if (shrink > 1) screen->append(", 1:" + std::to_string(shrink));
  }
  if (!status.empty()) screen->append("  refresh:" + status);
  screen->append("\n\x1b[K");
  if (!note.empty()) screen->append(note + "  ");
  screen->append(state);
}

int Live(const Flags& flags) {
  const bool status_pipe = !isatty(STDIN_FILENO);
  bool pipe_open = status_pipe;
  rgb_matrix::emulator::StatusLine status;
  TerminalKeys keys;
  FrameShareReader reader(flags.frame);
  Picture picture;
  uint32_t sequence = 0;
  int shrink = 1, snapshots = 0;
  std::string note, screen;

  WriteAll("\x1b[?25l\x1b[2J");
  const long period_ns = 1000000000L / flags.fps;
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  // After Ctrl-C, the program on the pipe gets a moment to finish, so that
  // its last (dark) frame is shown; once the pipe closes the view ends.
  const int linger_frames = flags.fps * 2;
  int frames_after_interrupt = 0;

  for (;;) {
    if (pipe_open) pipe_open = DrainStatus(&status);
    const bool last =
        status_pipe
            ? !pipe_open ||
                  (interrupted && ++frames_after_interrupt > linger_frames)
            : interrupted;
    const bool have_frame = reader.Read(&picture.pixels, &picture.width,
                                        &picture.height, &sequence);
    if (keys.ReadKey() == 's' && have_frame) {
      const std::string path = "panel-" + std::to_string(++snapshots) + ".png";
      note = SavePng(path.c_str(), picture.pixels, picture.width,
                     picture.height, flags.scale)
                 ? "saved " + path
                 : "could not save " + path;
    }
    if (resized) {
      resized = 0;
      WriteAll("\x1b[2J");
    }
    screen.assign("\x1b[H");
    AppendPicture(picture, have_frame, flags.frame, &shrink, &screen);
    AppendFooter(picture, have_frame, shrink, status.text(), note,
                 last          ? "ended"
                 : interrupted ? "ending..."
                               : "s: snapshot, Ctrl-C: end",
                 &screen);
    WriteAll(screen);

    if (last) break;
    AddNanos(&next, period_ns);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) ==
               EINTR &&
           !interrupted) {
    }
  }
  WriteAll("\x1b[0m\x1b[?25h\n");
  return 0;
}
}  // namespace

int main(int argc, char* argv[]) {
  Flags flags;
  if (!ParseFlags(argc, argv, &flags)) return Usage(argv[0]);

  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = OnInterrupt;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);

  return flags.snapshot != nullptr ? SnapshotOnce(flags) : Live(flags);
}
