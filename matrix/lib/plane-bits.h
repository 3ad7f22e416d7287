// The colour bits of one word for each bit plane, and the loop that stores
// them into the planes in use.
#ifndef RGBMATRIX_PLANE_BITS_H
#define RGBMATRIX_PLANE_BITS_H

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

#include "gpio-bits.h"

namespace rgb_matrix {
namespace internal {

// An intensity placed so that plane p's bit of it lands on its line. With a
// single-bit line the product puts bit p at line << p, and each plane costs
// one shift and one AND; a line of several bits (one colour driving two
// GPIOs) needs the bit spread over all of them.
template <bool kSingleBitLines>
struct PlacedIntensity {
  static uint64_t Place(uint16_t intensity, gpio_bits_t line) {
    return kSingleBitLines ? uint64_t{intensity} * line : intensity;
  }
  static gpio_bits_t OfPlane(uint64_t placed, gpio_bits_t line, int plane) {
    if (kSingleBitLines) return static_cast<gpio_bits_t>(placed >> plane) & line;
    return line & -static_cast<gpio_bits_t>((placed >> plane) & 1);
  }
};

template <int kPlane>
using Plane = std::integral_constant<int, kPlane>;

// Planes min_plane..10 of one word column become (word & keep) | bits_of(p).
// The switch falls through, so that every plane number is a constant.
template <typename BitsOfPlane>
inline void WritePlanes(gpio_bits_t *plane0, size_t plane_words, int min_plane,
                        gpio_bits_t keep, const BitsOfPlane &bits_of) {
  const auto write = [&](auto plane) {
    gpio_bits_t *word = plane0 + decltype(plane)::value * plane_words;
    *word = (*word & keep) | bits_of(plane);
  };
  switch (min_plane) {
    case 0: write(Plane<0>()); [[fallthrough]];
    case 1: write(Plane<1>()); [[fallthrough]];
    case 2: write(Plane<2>()); [[fallthrough]];
    case 3: write(Plane<3>()); [[fallthrough]];
    case 4: write(Plane<4>()); [[fallthrough]];
    case 5: write(Plane<5>()); [[fallthrough]];
    case 6: write(Plane<6>()); [[fallthrough]];
    case 7: write(Plane<7>()); [[fallthrough]];
    case 8: write(Plane<8>()); [[fallthrough]];
    case 9: write(Plane<9>()); [[fallthrough]];
    case 10: write(Plane<10>());
  }
}

}  // namespace internal
}  // namespace rgb_matrix

#endif  // RGBMATRIX_PLANE_BITS_H
