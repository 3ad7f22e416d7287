// Framebuffer::Deserialize with arbitrary bytes. The first five bytes pick a
// geometry and a pixel, the rest is the frame. A frame of the wrong length must be refused
// with the buffer untouched; one of the right length must come back from
// Serialize byte for byte and survive drawing and copying.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "framebuffer-internal.h"

using rgb_matrix::gpio_bits_t;
using rgb_matrix::internal::Framebuffer;
using rgb_matrix::internal::PixelDesignator;
using rgb_matrix::internal::PixelDesignatorMap;

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

std::vector<char> Snapshot(const Framebuffer &frame) {
  const char *data = nullptr;
  size_t len = 0;
  frame.Serialize(&data, &len);
  return std::vector<char>(data, data + len);
}

gpio_bits_t WordAt(const std::vector<char> &frame, size_t i) {
  gpio_bits_t word;
  memcpy(&word, frame.data() + i * sizeof(word), sizeof(word));
  return word;
}

// Geometries "regular" accepts (even rows 4..64, 1..64 columns, 1..3 chains)
// and a pixel inside them.
struct Geometry {
  int rows, columns, parallel, x, y;
};
constexpr size_t kHeaderBytes = 5;

Geometry PickGeometry(const uint8_t *h) {
  Geometry g;
  g.rows = 4 + 2 * (h[0] % 31);
  g.columns = 1 + h[1] % 64;
  g.parallel = 1 + h[2] % 3;
  g.x = h[3] % g.columns;
  g.y = h[4] % (g.rows * g.parallel);
  return g;
}

// Only the words of the pixel's planes may change, and in them only its bits.
void CheckOnlyPixelChanged(const std::vector<char> &before,
                           const std::vector<char> &after,
                           const PixelDesignator &d, int columns) {
  for (size_t i = 0; i < before.size() / sizeof(gpio_bits_t); ++i) {
    const gpio_bits_t changed = WordAt(before, i) ^ WordAt(after, i);
    if (changed == 0) continue;
    const int64_t offset = static_cast<int64_t>(i) - d.gpio_word;
    Check(offset >= 0 && offset % columns == 0 &&
          offset / columns < Framebuffer::kBitPlanes);
    Check((changed & d.mask) == 0);
  }
}

void Fuzz(const Geometry &g, const char *payload, size_t size) {
  PixelDesignatorMap *map = nullptr;
  {
    Framebuffer frame(g.rows, g.columns, g.parallel, 0, "RGB", false, &map);
    frame.SetPixel(0, 0, 255, 128, 1);
    const std::vector<char> before = Snapshot(frame);

    const bool accepted = frame.Deserialize(payload, size);
    Check(accepted == (size == before.size()));
    const std::vector<char> after = Snapshot(frame);
    Check(accepted ? memcmp(after.data(), payload, size) == 0 : after == before);

    // Lengths alone rarely match: also take the input cycled to fit.
    std::vector<char> fitted(before.size());
    for (size_t i = 0; i < fitted.size(); ++i) {
      fitted[i] = size ? payload[i % size] : static_cast<char>(i);
    }
    Check(frame.Deserialize(fitted.data(), fitted.size()));
    Check(Snapshot(frame) == fitted);

    // Drawing over foreign content touches only the drawn pixel's bits.
    frame.SetPixel(g.x, g.y, 200, 100, 50);
    CheckOnlyPixelChanged(fitted, Snapshot(frame), *map->get(g.x, g.y),
                          g.columns);
    Framebuffer copy(g.rows, g.columns, g.parallel, 0, "RGB", false, &map);
    copy.CopyFrom(&frame);
    Check(Snapshot(copy) == Snapshot(frame));
  }
  delete map;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  Framebuffer::InitHardwareMapping("regular");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < kHeaderBytes) return 0;
  Fuzz(PickGeometry(data), reinterpret_cast<const char *>(data + kHeaderBytes),
       size - kHeaderBytes);
  return 0;
}
