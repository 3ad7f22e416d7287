// Shows the pixels that show and lighting software send over the network
// (E1.31, Art-Net, DDP), so that this display is one tile of a wall.
#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "led-matrix.h"
#include "net/artnet-packet.h"
#include "net/ddp-packet.h"
#include "net/e131-packet.h"
#include "net/net-options.h"
#include "net/net-stats.h"
#include "net/receiver.h"
#include "net/udp-socket.h"

using namespace net_display;
using rgb_matrix::FrameCanvas;
using rgb_matrix::RGBMatrix;

namespace {
volatile sig_atomic_t s_running = 1;
volatile sig_atomic_t s_stats_asked = 0;

void OnStop(int) { s_running = 0; }
void OnStatsAsked(int) { s_stats_asked = 1; }

int64_t NowNs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Without SA_RESTART, so that a signal ends the wait in poll().
void Catch(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Each frame enters the off-screen canvas whole, then goes up on vsync.
class CanvasSink : public FrameSink {
 public:
  CanvasSink(RGBMatrix* matrix, int x, int y)
      : matrix_(matrix),
        offscreen_(matrix->CreateFrameCanvas()),
        x_(x),
        y_(y) {}
  void ShowFrame(const RegionImage& image) override {
    offscreen_->SetImage(x_, y_, image.rgb(), image.width(), image.height(),
                         image.stride());
    offscreen_ = matrix_->SwapOnVSync(offscreen_);
  }

 private:
  RGBMatrix* const matrix_;
  FrameCanvas* offscreen_;
  const int x_, y_;
};

struct Listener {
  Protocol protocol;
  std::unique_ptr<UdpSocket> socket;
};

// The address ArtPollReply gives: the listen address, or when that is any
// address, the one this host would use towards the poller.
uint32_t ReplyAddress(uint32_t listen, uint32_t poller) {
  if (listen != INADDR_ANY) return listen;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(kArtNetPort);
  to.sin_addr.s_addr = htonl(poller);
  struct sockaddr_in local = {};
  socklen_t size = sizeof(local);
  uint32_t found = 0;
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&to), sizeof(to)) == 0 &&
      getsockname(fd, reinterpret_cast<struct sockaddr*>(&local), &size) == 0) {
    found = ntohl(local.sin_addr.s_addr);
  }
  close(fd);
  return found;
}

void AnswerPoll(const Receiver& receiver, const NetOptions& options,
                uint32_t listen, uint32_t poller, UdpSocket* socket) {
  static uint8_t replies[64][kArtPollReplySize];
  char host[64] = "";
  gethostname(host, sizeof(host) - 1);
  const std::string long_name = std::string("net-display on ") + host;
  ArtNode node;
  node.ip = ReplyAddress(listen, poller);
  node.first_port_address = static_cast<uint16_t>(options.universe);
  node.port_count = receiver.layout().universe_count();
  node.short_name = "net-display";
  node.long_name = long_name.c_str();
  const size_t count = BuildArtPollReplies(node, replies, 64);
  for (size_t i = 0; i < count; ++i) {
    socket->SendTo(poller, kArtNetPort, replies[i], kArtPollReplySize);
  }
}

void PrintStats(const Receiver& receiver, ReceiverStats* before,
                int64_t* since_ns, int64_t now_ns) {
  char line[512];
  FormatStats(receiver.stats(), *before, (now_ns - *since_ns) / 1e9,
              receiver.LiveSources(now_ns), line, sizeof(line));
  fprintf(stderr, "net-display: %s\n", line);
  *before = receiver.stats();
  *since_ns = now_ns;
}

bool OpenListeners(const NetOptions& options, uint32_t listen,
                   const PixelLayout& layout, std::vector<Listener>* out) {
  const struct {
    bool wanted;
    Protocol protocol;
    uint16_t port;
  } kinds[] = {{options.e131, Protocol::kE131, kE131Port},
               {options.artnet, Protocol::kArtNet, kArtNetPort},
               {options.ddp, Protocol::kDdp, kDdpPort}};
  for (const auto& kind : kinds) {
    if (!kind.wanted) continue;
    UdpSocket* socket = UdpSocket::Open(listen, kind.port);
    if (socket == nullptr) return false;
    out->push_back({kind.protocol, std::unique_ptr<UdpSocket>(socket)});
    if (kind.protocol != Protocol::kE131 || IsLoopback(listen)) continue;
    for (int u = 0; u < layout.universe_count(); ++u) {
      const int universe = options.universe + u;
      if (universe < 1) continue;  // An Art-Net port-address only.
      if (universe > kE131MaxUniverse ||
          !socket->JoinGroup(
              E131MulticastGroup(static_cast<uint16_t>(universe)))) {
        fprintf(stderr, "Universes from %d on arrive by unicast only\n",
                universe);
        break;
      }
    }
  }
  return true;
}
}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    printf("net-display (rgbmatrix) %s\n", rgb_matrix::LibraryVersion());
    return 0;
  }
  RGBMatrix::Options matrix_options;
  rgb_matrix::RuntimeOptions runtime_options;
  if (!rgb_matrix::ParseOptionsFromFlags(&argc, &argv, &matrix_options,
                                         &runtime_options, true)) {
    PrintNetUsage(stderr, argv[0]);
    return 1;
  }
  NetOptions options;
  std::string error;
  if (!ParseNetOptions(argc, argv, &options, &error)) {
    if (!error.empty()) fprintf(stderr, "%s\n", error.c_str());
    PrintNetUsage(stderr, argv[0]);
    rgb_matrix::PrintMatrixFlags(stderr, matrix_options, runtime_options);
    return 1;
  }
  struct in_addr listen_address;
  inet_pton(AF_INET, options.listen.c_str(), &listen_address);
  const uint32_t listen = ntohl(listen_address.s_addr);

  // Drops root, as the library does, before any packet is read.
  RGBMatrix* matrix =
      RGBMatrix::CreateFromOptions(matrix_options, runtime_options);
  if (matrix == nullptr) return 1;
  if (!options.has_region) {
    options.region[2] = matrix->width();
    options.region[3] = matrix->height();
  }
  const int* r = options.region;
  if (r[0] + r[2] > matrix->width() || r[1] + r[3] > matrix->height()) {
    fprintf(stderr, "Region %d,%d,%d,%d is not inside the %dx%d display\n",
            r[0], r[1], r[2], r[3], matrix->width(), matrix->height());
    delete matrix;
    return 1;
  }

  ReceiverConfig config;
  config.layout.width = r[2];
  config.layout.height = r[3];
  config.layout.channels_per_universe = options.channels_per_universe;
  memcpy(config.layout.order, options.pixel_order, 3);
  config.layout.serpentine = options.serpentine;
  config.first_universe = options.universe;
  config.timeout_ns = static_cast<int64_t>(options.timeout_seconds * 1e9);
  config.blank_on_timeout = options.blank_on_timeout;
  CanvasSink sink(matrix, r[0], r[1]);
  Receiver receiver(config, &sink);

  std::vector<Listener> listeners;
  if (!OpenListeners(options, listen, receiver.layout(), &listeners)) {
    delete matrix;
    return 1;
  }
  Catch(SIGINT, OnStop);
  Catch(SIGTERM, OnStop);
  Catch(SIGUSR1, OnStatsAsked);

  std::vector<struct pollfd> fds;
  for (const Listener& l : listeners)
    fds.push_back({l.socket->fd(), POLLIN, 0});
  static uint8_t buffer[65536];
  const int64_t stats_interval_ns =
      static_cast<int64_t>(options.stats_seconds * 1e9);
  ReceiverStats stats_before;
  int64_t stats_since_ns = NowNs();
  while (s_running) {
    int64_t now = NowNs();
    int64_t wake = receiver.NextTickNs();
    if (stats_interval_ns > 0) {
      wake = std::min(wake, stats_since_ns + stats_interval_ns);
    }
    const int64_t wait_ms =
        wake == INT64_MAX ? 1000 : (wake - now + 999999) / 1000000;
    poll(fds.data(), fds.size(),
         static_cast<int>(
             std::max<int64_t>(0, std::min<int64_t>(wait_ms, 1000))));
    for (const Listener& l : listeners) {
      uint32_t sender;
      ssize_t n;
      // Bounded, so that one flooded port cannot starve the others.
      for (int i = 0; i < 256 && (n = l.socket->Receive(buffer, sizeof(buffer),
                                                        &sender)) >= 0;
           ++i) {
        receiver.Receive(l.protocol, buffer,
                         std::min<size_t>(n, sizeof(buffer)), sender, NowNs());
        uint32_t poller;
        if (receiver.TakePollRequest(&poller)) {
          AnswerPoll(receiver, options, listen, poller, l.socket.get());
        }
      }
    }
    now = NowNs();
    receiver.Tick(now);
    if (s_stats_asked ||
        (stats_interval_ns > 0 && now - stats_since_ns >= stats_interval_ns)) {
      s_stats_asked = 0;
      PrintStats(receiver, &stats_before, &stats_since_ns, now);
    }
  }
  matrix->Clear();
  delete matrix;
  return 0;
}
