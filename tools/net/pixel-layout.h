// Where the channels of a universe, or the bytes at a DDP offset, land in
// the region: pixels of three channels, in order along the rows (or back
// and forth), in the sender's channel order.
#ifndef TOOLS_NET_PIXEL_LAYOUT_H
#define TOOLS_NET_PIXEL_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace net_display {

// The region's pixels, 3 bytes R, G, B each, row by row. Sized once.
class RegionImage {
 public:
  RegionImage(int width, int height)
      : width_(width), height_(height), rgb_(size_t{3} * width * height, 0) {}
  int width() const { return width_; }
  int height() const { return height_; }
  size_t stride() const { return size_t{3} * width_; }
  const uint8_t* rgb() const { return rgb_.data(); }
  uint8_t* rgb() { return rgb_.data(); }
  size_t size() const { return rgb_.size(); }
  void Clear() { rgb_.assign(rgb_.size(), 0); }

 private:
  const int width_;
  const int height_;
  std::vector<uint8_t> rgb_;
};

struct LayoutConfig {
  int width = 0, height = 0;        // The region.
  int channels_per_universe = 510;  // 3..512; whole pixels are used.
  uint8_t order[3] = {0, 1, 2};     // Sent channel k is colour order[k].
  bool serpentine = false;          // Odd rows run right to left.
};

// "RGB", "GRB", ... into LayoutConfig::order; false for anything else.
bool ParsePixelOrder(const char* text, uint8_t order[3]);

class PixelLayout {
 public:
  // REQUIRES: width, height > 0; channels_per_universe in 3..512.
  explicit PixelLayout(const LayoutConfig& config);

  int pixels_per_universe() const { return pixels_per_universe_; }
  // Universes it takes to cover the region.
  int universe_count() const { return universe_count_; }

  // The slots of the universe `index` (0 = the first configured one);
  // slots past the usable channels, or past the region, are left alone.
  void WriteUniverse(int index, const uint8_t* slots, size_t count,
                     RegionImage* image) const;
  // Bytes from `offset` on in the same pixel order.
  void WriteBytes(uint64_t offset, const uint8_t* data, size_t count,
                  RegionImage* image) const;

 private:
  // Where byte `channel` (0..2, sender's order) of pixel `pixel` goes.
  size_t Destination(size_t pixel, int channel) const;

  const LayoutConfig config_;
  const size_t pixel_count_;
  const int pixels_per_universe_;
  const int universe_count_;
  const bool plain_;  // RGB order, no serpentine: bytes go straight in.
};

}  // namespace net_display

#endif  // TOOLS_NET_PIXEL_LAYOUT_H
