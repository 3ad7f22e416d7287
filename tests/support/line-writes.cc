#include "support/line-writes.h"

namespace rgb_matrix {
namespace test {

std::vector<Access> LineWrites(const TraceRecorder& trace) {
  std::vector<Access> writes;
  for (const Access& a : trace.accesses()) {
    if (IsLineWrite(a)) writes.push_back(a);
  }
  return writes;
}

void LineLevels::Apply(const Access& a) {
  before_ = levels_;
  if (!IsLineWrite(a)) return;
  levels_ =
      a.offset == internal::kGPSET0 ? levels_ | a.value : levels_ & ~a.value;
}

}  // namespace test
}  // namespace rgb_matrix
