// The checks of each area, in the order they run on the emulated Pi.
#ifndef PI_CHECK_AREAS_H
#define PI_CHECK_AREAS_H

#include <vector>

#include "check.h"

namespace pi_check {

std::vector<Check> BoardChecks();
std::vector<Check> GpioChecks();
std::vector<Check> TimingChecks();
std::vector<Check> ScanOutChecks();
std::vector<Check> MatrixChecks();

// Every check that runs on the emulated Pi, areas in order.
std::vector<Check> EmulatedPiChecks();

}  // namespace pi_check

#endif  // PI_CHECK_AREAS_H
