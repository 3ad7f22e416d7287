// Where a snapshot taken by a person goes: their folder, named by the time,
// never over an earlier one.
#ifndef EMULATOR_VIEWER_SNAPSHOT_PATH_H
#define EMULATOR_VIEWER_SNAPSHOT_PATH_H

#include <time.h>

#include <string>

namespace rgb_matrix {
namespace emulator {

// dir/panel-YYYYMMDD-HHMMSS.png in local time, or with -2, -3, ... before
// the extension when that file exists.
std::string SnapshotPath(const std::string& dir, time_t now);

}  // namespace emulator
}  // namespace rgb_matrix

#endif  // EMULATOR_VIEWER_SNAPSHOT_PATH_H
