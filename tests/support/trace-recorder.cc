#include "support/trace-recorder.h"

namespace rgb_matrix {
namespace test {

using internal::RegisterBlock;

void PrintTo(const Access& access, std::ostream* os) {
  static const char* const kBlockNames[] = {"gpio", "timer", "pwm", "clock"};
  *os << kBlockNames[int(access.block)] << "+0x" << std::hex << access.offset
      << " = 0x" << access.value << std::dec;
}

Access GpioWrite(uint32_t offset, uint32_t value) {
  return {RegisterBlock::kGpio, offset, value};
}
Access PwmWrite(uint32_t offset, uint32_t value) {
  return {RegisterBlock::kPwm, offset, value};
}
Access ClockWrite(uint32_t offset, uint32_t value) {
  return {RegisterBlock::kClockManager, offset, value};
}

TraceRecorder::TraceRecorder() {
  writes_.reserve(1 << 16);
  internal::EmulatedBoard::AddObserver(this);
}

TraceRecorder::~TraceRecorder() {
  internal::EmulatedBoard::RemoveObserver(this);
}

void TraceRecorder::OnRegisterWrite(const internal::RegisterWriteEvent& write) {
  writes_.push_back(write);
}

void TraceRecorder::OnPwmLow(gpio_bits_t lines, uint64_t start_ns,
                             uint64_t end_ns) {
  pwm_lows_.push_back({lines, start_ns, end_ns});
}

std::vector<Access> TraceRecorder::accesses() const {
  std::vector<Access> result;
  for (const internal::RegisterWriteEvent& w : writes_)
    result.push_back({w.block, w.offset, w.value});
  return result;
}

void TraceRecorder::Clear() {
  writes_.clear();
  pwm_lows_.clear();
}

}  // namespace test
}  // namespace rgb_matrix
