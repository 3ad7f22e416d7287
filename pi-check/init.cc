// /init of the emulated Pi: sets up the little the checks need, runs them,
// and ends the emulator. It must never return: if PID 1 exits the kernel
// panics and the emulator hangs until the harness's timeout.
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "areas.h"
#include "check.h"
#include "register-probe.h"

namespace {

// The BCM2835 power-management block. A watchdog reset is the only way to
// end QEMU's raspi machines from inside; with -no-reboot QEMU then exits
// with status 0.
constexpr off_t kPowerManagementBlock = pi_check::kPeripheralBase + 0x100000;
constexpr uint32_t kPassword = 0x5A000000;
constexpr size_t kRstc = 0x1C / 4;
constexpr size_t kWdog = 0x24 / 4;

void Mount(const char* source, const char* target, const char* type) {
  mkdir(target, 0755);
  if (mount(source, target, type, 0, nullptr) != 0) {
    fprintf(stderr, "init: mounting %s on %s: %s\n", type, target,
            strerror(errno));
  }
}

// The kernel may start /init without a console when the initramfs has no
// /dev/console; take it from devtmpfs instead.
void UseConsole() {
  const int fd = open("/dev/console", O_RDWR);
  if (fd < 0) return;
  dup2(fd, 0);
  dup2(fd, 1);
  dup2(fd, 2);
  if (fd > 2) close(fd);
}

// Arguments after "--" on the kernel command line reach /init as argv.
pi_check::Board BoardFromArguments(int argc, char** argv) {
  pi_check::Board board;
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "revision=", 9) == 0) {
      board.revision = static_cast<uint32_t>(strtoul(argv[i] + 9, nullptr, 16));
    } else if (strncmp(argv[i], "pi=", 3) == 0) {
      board.generation = atoi(argv[i] + 3);
    }
  }
  return board;
}

[[noreturn]] void EndEmulator() {
  fflush(stdout);
  volatile uint32_t* pm = pi_check::MapPhysicalBlock(kPowerManagementBlock);
  if (pm == nullptr) {
    fprintf(stderr, "init: cannot reach the watchdog: %s\n", strerror(errno));
  } else {
    pm[kWdog] = kPassword | 10;    // ticks until the reset
    pm[kRstc] = kPassword | 0x20;  // full reset when the watchdog fires
  }
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  Mount("devtmpfs", "/dev", "devtmpfs");
  UseConsole();
  Mount("proc", "/proc", "proc");
  Mount("sysfs", "/sys", "sysfs");
  pi_check::RunChecks(pi_check::EmulatedPiChecks(),
                      BoardFromArguments(argc, argv));
  EndEmulator();
}
