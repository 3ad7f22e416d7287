#include "pixel-layout.h"

#include <assert.h>
#include <string.h>

#include <algorithm>

namespace net_display {

bool ParsePixelOrder(const char* text, uint8_t order[3]) {
  if (text == nullptr || strlen(text) != 3) return false;
  bool seen[3] = {false, false, false};
  for (int k = 0; k < 3; ++k) {
    const char* colour = strchr("RGB", text[k] & ~0x20);  // Either case.
    if (text[k] == '\0' || colour == nullptr) return false;
    const int c = static_cast<int>(colour - "RGB");
    if (seen[c]) return false;
    seen[c] = true;
    order[k] = static_cast<uint8_t>(c);
  }
  return true;
}

PixelLayout::PixelLayout(const LayoutConfig& config)
    : config_(config),
      pixel_count_(size_t{1} * config.width * config.height),
      pixels_per_universe_(config.channels_per_universe / 3),
      universe_count_(static_cast<int>(
          (pixel_count_ + pixels_per_universe_ - 1) / pixels_per_universe_)),
      plain_(!config.serpentine && config.order[0] == 0 &&
             config.order[1] == 1 && config.order[2] == 2) {
  assert(config.width > 0 && config.height > 0);
  assert(pixels_per_universe_ >= 1 && config.channels_per_universe <= 512);
}

size_t PixelLayout::Destination(size_t pixel, int channel) const {
  const size_t width = config_.width;
  const size_t y = pixel / width;
  size_t x = pixel % width;
  if (config_.serpentine && (y & 1)) x = width - 1 - x;
  return 3 * (y * width + x) + config_.order[channel];
}

void PixelLayout::WriteUniverse(int index, const uint8_t* slots, size_t count,
                                RegionImage* image) const {
  if (index < 0 || index >= universe_count_) return;
  const size_t first = size_t{1} * index * pixels_per_universe_;
  const size_t pixels =
      std::min({count / 3, size_t(pixels_per_universe_), pixel_count_ - first});
  if (plain_) {
    memcpy(image->rgb() + 3 * first, slots, 3 * pixels);
    return;
  }
  for (size_t p = 0; p < pixels; ++p) {
    for (int c = 0; c < 3; ++c) {
      image->rgb()[Destination(first + p, c)] = slots[3 * p + c];
    }
  }
}

void PixelLayout::WriteBytes(uint64_t offset, const uint8_t* data, size_t count,
                             RegionImage* image) const {
  const uint64_t total = 3 * uint64_t{pixel_count_};
  if (offset >= total) return;
  count = static_cast<size_t>(std::min<uint64_t>(count, total - offset));
  if (plain_) {
    memcpy(image->rgb() + offset, data, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const uint64_t at = offset + i;
    image->rgb()[Destination(at / 3, static_cast<int>(at % 3))] = data[i];
  }
}

}  // namespace net_display
