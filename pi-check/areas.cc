#include "areas.h"

namespace pi_check {

std::vector<Check> EmulatedPiChecks() {
  std::vector<Check> all;
  for (const std::vector<Check>& area :
       {BoardChecks(), GpioChecks(), TimingChecks(), ScanOutChecks(),
        MatrixChecks()}) {
    all.insert(all.end(), area.begin(), area.end());
  }
  return all;
}

}  // namespace pi_check
