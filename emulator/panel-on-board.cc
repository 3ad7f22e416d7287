#include "panel-on-board.h"

#include <algorithm>

namespace rgb_matrix {
namespace emulator {

using internal::EmulatedBoard;

PanelOnBoard::PanelOnBoard(const PanelConfig& config)
    : panel_(DescribePanel(config)), pull_ups_(panel_.output_enable()) {
  SetLines(EmulatedBoard::Lines());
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

void PanelOnBoard::OnRegisterWrite(const internal::RegisterWriteEvent& write) {
  OnLines(write);
  passed_ns_ = std::max(passed_ns_, write.time_ns);
}

void PanelOnBoard::OnRegisterWrites(const internal::RegisterWriteEvent* writes,
                                    size_t count) {
  if (count == 0) return;
  // OnLines() with the state in locals: most writes change nothing the
  // panel sees (a repeated write of the slowdown, a colour line kept).
  gpio_bits_t steady = steady_, pwm_high = pwm_high_, pwm_low = pwm_low_;
  gpio_bits_t levels = panel_.levels();
  for (size_t i = 0; i < count; ++i) {
    const internal::RegisterWriteEvent& w = writes[i];
    if (w.time_ns >= next_edge_ns_) {
      steady_ = steady;
      pwm_high_ = pwm_high;
      PassPwmEdgesUntil(w.time_ns);
      pwm_low = pwm_low_;
      levels = panel_.levels();
    }
    steady = w.lines.levels | (pull_ups_ & ~w.lines.driven);
    pwm_high = w.lines.pwm_high;
    const gpio_bits_t now = steady | (pwm_high & ~pwm_low);
    if (now == levels) continue;
    levels = now;
    panel_.OnLevels(now, w.time_ns);
  }
  steady_ = steady;
  pwm_high_ = pwm_high;
  passed_ns_ = std::max(passed_ns_, writes[count - 1].time_ns);
}

void PanelOnBoard::OnPwmLow(gpio_bits_t lines, uint64_t start_ns,
                            uint64_t end_ns) {
  // What is already passed on cannot change any more.
  start_ns = std::max(start_ns, passed_ns_);
  if (lines == 0 || end_ns <= start_ns) return;
  if (stretch_count_ > 0) {
    LowStretch& last = stretches_[stretch_count_ - 1];
    // The channel tells a stretch again when later words lengthen it.
    if (start_ns <= last.end_ns || stretch_count_ == kMaxStretches) {
      last.end_ns = std::max(last.end_ns, end_ns);
      last.lines |= lines;
      return UpdateNextEdge();
    }
  }
  stretches_[stretch_count_++] = LowStretch{lines, start_ns, end_ns};
  UpdateNextEdge();
}

void PanelOnBoard::UpdateNextEdge() {
  if (stretch_count_ == 0) {
    next_edge_ns_ = UINT64_MAX;
  } else {
    next_edge_ns_ =
        pwm_low_ == 0 ? stretches_[0].start_ns : stretches_[0].end_ns;
  }
}

void PanelOnBoard::PassPwmEdgesUntil(uint64_t time_ns) {
  while (stretch_count_ > 0) {
    const LowStretch& next = stretches_[0];
    if (pwm_low_ == 0) {
      if (next.start_ns > time_ns) break;
      pwm_low_ = next.lines;
      panel_.OnLevels(Levels(), next.start_ns);
    }
    if (next.end_ns > time_ns) break;
    pwm_low_ = 0;
    panel_.OnLevels(Levels(), next.end_ns);
    std::copy(stretches_ + 1, stretches_ + stretch_count_, stretches_);
    --stretch_count_;
  }
  UpdateNextEdge();
}

}  // namespace emulator
}  // namespace rgb_matrix
