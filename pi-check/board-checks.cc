// The harness's promises about the emulated board, checked first so that a
// broken harness is not mistaken for a library fault.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "areas.h"

namespace pi_check {
namespace {

std::string ReadFile(const char* path) {
  std::string content;
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return content;
  char buffer[512];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof(buffer))) > 0) content.append(buffer, n);
  close(fd);
  return content;
}

const char* RevisionInDeviceTree(const Board& board) {
  if (board.revision == 0)
    return "no revision= argument on the kernel command line";
  const std::string bytes = ReadFile("/proc/device-tree/system/linux,revision");
  if (bytes.size() != 4)
    return Fail("linux,revision has %zu bytes, not 4", bytes.size());
  uint32_t revision = 0;
  for (unsigned char byte : bytes) revision = (revision << 8) | byte;
  if (revision != board.revision) {
    return Fail("linux,revision is %x, expected %x", revision, board.revision);
  }
  return nullptr;
}

const char* CompatibleNamesBroadcomSoc(const Board&) {
  const std::string list = ReadFile("/proc/device-tree/compatible");
  // NUL-separated entries, most specific first.
  for (size_t at = 0; at < list.size(); at += strlen(list.c_str() + at) + 1) {
    if (list.compare(at, 11, "brcm,bcm283") == 0) return nullptr;
  }
  return "compatible names no brcm,bcm283x SoC";
}

}  // namespace

std::vector<Check> BoardChecks() {
  return {
      {"device tree carries the board revision", RevisionInDeviceTree},
      {"device tree compatible names a BCM283x SoC",
       CompatibleNamesBroadcomSoc},
  };
}

}  // namespace pi_check
