// Arbitrary bytes through show-image's loading path: decoding, the size
// bounds and fitting to a display of any fit.
#include <fuzzer/FuzzedDataProvider.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "image-loading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  tools::FitBox box;
  box.width = input.ConsumeIntegralInRange(1, 192);
  box.height = input.ConsumeIntegralInRange(1, 96);
  box.fit = input.PickValueInArray(
      {tools::Fit::kContain, tools::Fit::kCover, tools::Fit::kNone});
  box.center = input.ConsumeBool();
  const std::vector<uint8_t> image = input.ConsumeRemainingBytes<uint8_t>();
  std::vector<tools::ImageFrame> frames;
  std::string error;
  if (tools::LoadImage(image.data(), image.size(), box, &frames, &error)) {
    for (const tools::ImageFrame& frame : frames) {
      // Every frame lies on the display, its pixels all there.
      if (frame.x < 0 || frame.y < 0 || frame.x + frame.width > box.width ||
          frame.y + frame.height > box.height ||
          frame.rgb.size() != size_t{3} * frame.width * frame.height) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
