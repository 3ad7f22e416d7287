#include "snapshot-path.h"

#include <unistd.h>

namespace rgb_matrix {
namespace emulator {

std::string SnapshotPath(const std::string& dir, time_t now) {
  struct tm local;
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof(stamp), "panel-%Y%m%d-%H%M%S", &local);
  const std::string base = (dir.empty() ? "." : dir) + "/" + stamp;
  std::string path = base + ".png";
  for (int n = 2; access(path.c_str(), F_OK) == 0; ++n) {
    path = base + "-" + std::to_string(n) + ".png";
  }
  return path;
}

}  // namespace emulator
}  // namespace rgb_matrix
