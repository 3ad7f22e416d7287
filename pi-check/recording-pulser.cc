#include "recording-pulser.h"

#include "check.h"
#include "panel-wiring.h"
#include "register-probe.h"

namespace pi_check {

using rgb_matrix::internal::sOutputEnablePulser;

RecordingPulser::RecordingPulser(const rgb_matrix::internal::HardwareMapping& h)
    : h_(h), real_(sOutputEnablePulser) {
  pulses_.reserve(kMaxPulses);
  sOutputEnablePulser = this;
}

void RecordingPulser::SendPulse(int plane) {
  const rgb_matrix::gpio_bits_t levels = GpioLevels();
  const int row_pair = RowPairOf(levels, h_);
  if (levels & (h_.clock | h_.strobe | ColourLines(h_))) ++astir_;
  ++per_row_pair_[row_pair];
  if (pulses_.size() < kMaxPulses) pulses_.push_back({row_pair, plane});
  real_->SendPulse(plane);
}

void RecordingPulser::WaitPulseFinished() { real_->WaitPulseFinished(); }

const char* WholeFrames(const std::vector<Pulse>& pulses) {
  if (pulses.empty() || pulses.size() % (kRowPairs * kPlanes) != 0) {
    return Fail("%zu pulses, not whole frames of %d", pulses.size(),
                kRowPairs * kPlanes);
  }
  for (size_t i = 0; i < pulses.size(); ++i) {
    const int row_pair = static_cast<int>(i / kPlanes % kRowPairs);
    const int plane = static_cast<int>(i % kPlanes);
    if (pulses[i].row_pair != row_pair || pulses[i].plane != plane) {
      return Fail(
          "pulse %zu lit plane %d of row pair %d, expected plane %d of row "
          "pair %d",
          i, pulses[i].plane, pulses[i].row_pair, plane, row_pair);
    }
  }
  return nullptr;
}

}  // namespace pi_check
