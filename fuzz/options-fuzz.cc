// Random option records through Options::Validate and PrintMatrixFlags.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "led-matrix.h"

namespace {

FILE* Sink() {
  static FILE* const sink = fopen("/dev/null", "w");
  return sink;
}

// Null, or a string from the input that lives in `storage`.
const char* MaybeString(FuzzedDataProvider* input, std::string* storage) {
  if (input->ConsumeBool()) return nullptr;
  *storage = input->ConsumeRandomLengthString(300);
  return storage->c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  rgb_matrix::RGBMatrix::Options o;
  rgb_matrix::RuntimeOptions r;
  o.rows = input.ConsumeIntegral<int>();
  o.cols = input.ConsumeIntegral<int>();
  o.chain_length = input.ConsumeIntegral<int>();
  o.parallel = input.ConsumeIntegral<int>();
  o.pwm_bits = input.ConsumeIntegral<int>();
  o.pwm_lsb_nanoseconds = input.ConsumeIntegral<int>();
  o.pwm_dither_bits = input.ConsumeIntegral<int>();
  o.brightness = input.ConsumeIntegral<int>();
  o.scan_mode = input.ConsumeIntegral<int>();
  o.row_address_type = input.ConsumeIntegral<int>();
  o.multiplexing = input.ConsumeIntegral<int>();
  o.disable_hardware_pulsing = input.ConsumeBool();
  o.show_refresh_rate = input.ConsumeBool();
  o.inverse_colors = input.ConsumeBool();
  o.limit_refresh_rate_hz = input.ConsumeIntegral<int>();
  r.gpio_slowdown = input.ConsumeIntegral<int>();
  r.daemon = input.ConsumeIntegral<int>();
  r.drop_privileges = input.ConsumeIntegral<int>();
  r.do_gpio_init = input.ConsumeBool();
  std::string mapping, sequence, pixel_mapper, panel, user, group;
  o.hardware_mapping = MaybeString(&input, &mapping);
  o.led_rgb_sequence = MaybeString(&input, &sequence);
  o.pixel_mapper_config = MaybeString(&input, &pixel_mapper);
  o.panel_type = MaybeString(&input, &panel);
  r.drop_priv_user = MaybeString(&input, &user);
  r.drop_priv_group = MaybeString(&input, &group);

  std::string err;
  const bool valid = o.Validate(&err);
  if (valid != err.empty()) __builtin_trap();
  rgb_matrix::PrintMatrixFlags(Sink(), o, r);
  return 0;
}
