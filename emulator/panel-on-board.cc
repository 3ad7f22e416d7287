#include "panel-on-board.h"

#include <algorithm>

#include "backend/bcm-registers.h"

namespace rgb_matrix {
namespace emulator {

using internal::EmulatedBoard;

namespace {

constexpr int kLines = 32;
constexpr int kLinesPerFunctionWord = 10;

// The lines that carry PWM channel 1 in their alternate function.
bool RoutedToPwm(int line, uint32_t function) {
  return (line == 12 && function == internal::kGpioFunctionAlt0) ||
         (line == 18 && function == internal::kGpioFunctionAlt5);
}

}  // namespace

PanelOnBoard::PanelOnBoard(const PanelConfig &config)
    : panel_(DescribePanel(config)),
      pull_ups_(panel_.output_enable()),
      output_latch_(EmulatedBoard::Levels()) {
  for (int line = 0; line < kLines; ++line) {
    const uint32_t function = EmulatedBoard::FunctionOf(line);
    if (function == internal::kGpioFunctionOutput) outputs_ |= 1u << line;
    if (RoutedToPwm(line, function)) pwm_lines_ |= 1u << line;
  }
  pwm_idle_high_ = (EmulatedBoard::Levels() & pwm_lines_) != 0;
  passed_ns_ = EmulatedBoard::NowNanos();
  panel_.OnLevels(Levels(), passed_ns_);
  panel_.EndFrame(passed_ns_);  // Nothing from before it was plugged in.
  EmulatedBoard::AddObserver(this);
}

PanelOnBoard::~PanelOnBoard() { EmulatedBoard::RemoveObserver(this); }

void PanelOnBoard::EndFrame() {
  EmulatedBoard::WhileNoWriteApplies([this] {
    const uint64_t now = EmulatedBoard::NowNanos();
    RunPwmUntil(now);
    panel_.EndFrame(now);
  });
}

void PanelOnBoard::OnRegisterWrite(const internal::RegisterWriteEvent &write) {
  RunPwmUntil(write.time_ns);
  passed_ns_ = std::max(passed_ns_, write.time_ns);
  if (write.block == internal::RegisterBlock::kPwm) {
    if (write.offset != internal::kPWM_CTL) return;
    pwm_idle_high_ = (write.value & internal::kPWM_CTL_POLA1) != 0;
  } else if (write.block != internal::RegisterBlock::kGpio) {
    return;
  } else if (write.offset == internal::kGPSET0) {
    output_latch_ |= write.value & outputs_;
  } else if (write.offset == internal::kGPCLR0) {
    output_latch_ &= ~(write.value & outputs_);
  } else if (write.offset % 4 == 0 &&
             write.offset / 4 * kLinesPerFunctionWord < kLines) {
    SetFunctions(write.offset / 4, write.value);
  } else {
    return;
  }
  panel_.OnLevels(Levels(), write.time_ns);
}

void PanelOnBoard::SetFunctions(uint32_t word, uint32_t value) {
  for (int i = 0; i < kLinesPerFunctionWord; ++i) {
    const int line = word * kLinesPerFunctionWord + i;
    if (line >= kLines) break;
    const uint32_t function = (value >> (3 * i)) & 7;
    const gpio_bits_t bit = 1u << line;
    outputs_ = function == internal::kGpioFunctionOutput ? outputs_ | bit
                                                         : outputs_ & ~bit;
    pwm_lines_ = RoutedToPwm(line, function) ? pwm_lines_ | bit
                                             : pwm_lines_ & ~bit;
  }
}

void PanelOnBoard::OnPwmLow(gpio_bits_t lines, uint64_t start_ns,
                            uint64_t end_ns) {
  // What is already passed on cannot change any more.
  start_ns = std::max(start_ns, passed_ns_);
  if (lines == 0 || end_ns <= start_ns) return;
  if (stretch_count_ > 0) {
    LowStretch &last = stretches_[stretch_count_ - 1];
    // The channel tells a stretch again when later words lengthen it.
    if (start_ns <= last.end_ns || stretch_count_ == kMaxStretches) {
      last.end_ns = std::max(last.end_ns, end_ns);
      last.lines |= lines;
      return;
    }
  }
  stretches_[stretch_count_++] = LowStretch{lines, start_ns, end_ns};
}

void PanelOnBoard::PassPwmEdgesUntil(uint64_t time_ns) {
  while (stretch_count_ > 0) {
    const LowStretch &next = stretches_[0];
    if (pwm_low_ == 0) {
      if (next.start_ns > time_ns) return;
      pwm_low_ = next.lines;
      panel_.OnLevels(Levels(), next.start_ns);
    }
    if (next.end_ns > time_ns) return;
    pwm_low_ = 0;
    panel_.OnLevels(Levels(), next.end_ns);
    std::copy(stretches_ + 1, stretches_ + stretch_count_, stretches_);
    --stretch_count_;
  }
}

}  // namespace emulator
}  // namespace rgb_matrix
