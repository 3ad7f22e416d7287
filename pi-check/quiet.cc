#include "quiet.h"

#include "capture.h"
#include "check.h"

namespace pi_check {

std::string Unexpected(std::string said) {
  const char kNoCpuinfoRevision[] =
      "non-existent Revision: Could not determine Pi model\n";
  const size_t at = said.find(kNoCpuinfoRevision);
  if (at != std::string::npos) said.erase(at, sizeof(kNoCpuinfoRevision) - 1);
  return said;
}

const char* InitQuietly(rgb_matrix::GPIO* io, int slowdown) {
  bool mapped = false;
  const std::string said =
      Unexpected(CaptureStderr([&] { mapped = io->Init(slowdown); }));
  if (!mapped) return Fail("Init(%d) failed: %s", slowdown, said.c_str());
  if (!said.empty()) return Fail("Init(%d) said: %s", slowdown, said.c_str());
  return nullptr;
}

}  // namespace pi_check
