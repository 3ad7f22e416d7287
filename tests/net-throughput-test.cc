// How much net-display takes from loopback on this host: packets handled
// and frames shown per second, and the receiving thread's CPU per frame,
// flooded and at a steady 60 frames a second. Bounded: about 3 s.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/net-packets.h"
#include "support/program-run.h"

namespace {

// GCC says so in a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
using test_support::Bytes;
using test_support::NowMs;
using test_support::ProgramRun;

const std::string kNetDisplay =
    test_support::BuiltProgram("tools", "net-display");

constexpr const char* kAddress = "127.0.0.9";
constexpr uint16_t kE131Port = 5568;

// CPU seconds of the process's main thread (the one that reads packets).
double MainThreadCpu(pid_t pid) {
  const std::string path =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
  FILE* f = fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  char text[1024] = "";
  const size_t n = fread(text, 1, sizeof(text) - 1, f);
  fclose(f);
  text[n] = '\0';
  // Fields after the command's closing parenthesis; utime and stime are
  // the 14th and 15th of the line.
  const char* rest = strrchr(text, ')');
  unsigned long long utime = 0, stime = 0;
  if (rest == nullptr ||
      sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
             &utime, &stime) != 2) {
    return 0;
  }
  return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

struct Counts {
  unsigned long long packets = 0, frames = 0;
};

// Asks for the statistics line and reads the counts since the last one.
bool ReadCounts(ProgramRun* run, Counts* counts) {
  const size_t mark = run->ReadErr().size();
  run->Signal(SIGUSR1);
  const size_t at = run->AwaitErr("net-display: packets ", 3000, mark);
  if (at == std::string::npos ||
      run->AwaitErr("\n", 3000, at) == std::string::npos) {
    return false;
  }
  const std::string line = run->err().substr(at);
  return sscanf(line.c_str(),
                "net-display: packets %llu (e131 %*u, artnet %*u, ddp %*u), "
                "frames %llu",
                &counts->packets, &counts->frames) == 2;
}

class Sender {
 public:
  Sender() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    to_.sin_family = AF_INET;
    to_.sin_port = htons(kE131Port);
    inet_pton(AF_INET, kAddress, &to_.sin_addr);
    const Bytes picture = test_support::TestPicture(64, 64);
    for (int u = 0; u < 25; ++u) {
      test_support::E131Fields f;
      f.universe = static_cast<uint16_t>(1 + u);
      frame_.push_back(test_support::E131Data(
          f, test_support::Pixels(picture, 170 * u, 170)));
    }
  }
  ~Sender() { close(fd_); }
  // One frame: 25 universes, numbered in sequence.
  void SendFrame() {
    for (Bytes& packet : frame_) {
      packet[111] = sequence_;
      sendto(fd_, packet.data(), packet.size(), 0,
             reinterpret_cast<sockaddr*>(&to_), sizeof(to_));
    }
    ++sequence_;
  }

 private:
  const int fd_;
  struct sockaddr_in to_ = {};
  std::vector<Bytes> frame_;
  uint8_t sequence_ = 0;
};

struct Phase {
  double frames_sent_per_second, packets_per_second, frames_per_second,
      cpu_ms_per_frame;
};

// Sends for `ms`, a frame every `interval_us` (0: as fast as it goes).
Phase Measure(ProgramRun* run, Sender* sender, int ms, int interval_us) {
  Counts before, after;
  EXPECT_TRUE(ReadCounts(run, &before));
  const double cpu_before = MainThreadCpu(run->pid());
  const int64_t start = NowMs();
  int sent = 0;
  while (NowMs() - start < ms) {
    sender->SendFrame();
    ++sent;
    if (interval_us > 0) usleep(interval_us);
  }
  const double seconds = (NowMs() - start) / 1000.0;
  usleep(100000);  // The last frames in.
  EXPECT_TRUE(ReadCounts(run, &after));
  const double frames = double(after.frames);
  // Each statistics line counts since the one before.
  return {sent / seconds, after.packets / seconds, frames / seconds,
          frames > 0 ? 1000 * (MainThreadCpu(run->pid()) - cpu_before) / frames
                     : 0};
}

TEST(NetDisplayThroughputTest, FloodedAndAtSixtyFramesASecond) {
  if (getenv("MATRIX_TEST_EMULATOR") != nullptr) {
    GTEST_SKIP()
        << "real-time rates mean nothing under an instruction-set emulator";
  }
  if (kSanitized)
    GTEST_SKIP() << "real-time rates mean nothing under a sanitizer";
  ProgramRun run(kNetDisplay,
                 {"--led-rows=64", "--led-cols=64",
                  std::string("--listen=") + kAddress, "--protocol=e131"});
  START_OR_SKIP(run);
  Sender sender;
  // Until it listens: the first statistics line with packets in it.
  Counts warm;
  for (int64_t start = NowMs(); NowMs() - start < 5000 && warm.packets == 0;) {
    sender.SendFrame();
    usleep(50000);
    ASSERT_TRUE(ReadCounts(&run, &warm)) << run.err();
  }
  ASSERT_GT(warm.packets, 0u) << run.err();

  const Phase flood = Measure(&run, &sender, 1500, 0);
  const Phase steady = Measure(&run, &sender, 1000, 1000000 / 60);
  printf(
      "net-display from loopback, 64x64 tile, 25 E1.31 universes a frame:\n"
      "  flooded (%.0f frames/s sent): %.0f packets/s handled, %.0f frames/s "
      "shown, "
      "%.3f ms CPU a frame\n"
      "  paced (%.1f frames/s sent): %.0f packets/s handled, %.1f frames/s "
      "shown, "
      "%.3f ms CPU a frame\n",
      flood.frames_sent_per_second, flood.packets_per_second,
      flood.frames_per_second, flood.cpu_ms_per_frame,
      steady.frames_sent_per_second, steady.packets_per_second,
      steady.frames_per_second, steady.cpu_ms_per_frame);
  RecordProperty("flood_packets_per_second",
                 std::to_string(int(flood.packets_per_second)));
  RecordProperty("flood_frames_per_second",
                 std::to_string(int(flood.frames_per_second)));
  // Loose floors: a broken frame path shows nothing at all. The frames
  // shown are at most as many as the panel refreshes (SwapOnVSync waits),
  // and the emulated panel refreshes slower on a busy or instrumented host.
  EXPECT_GT(flood.frames_per_second, 10);
  EXPECT_GT(steady.frames_per_second, 10);
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(3000));
}

}  // namespace
