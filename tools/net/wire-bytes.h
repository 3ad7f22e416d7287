// Reading and writing the fixed-width fields of network packets.
#ifndef TOOLS_NET_WIRE_BYTES_H
#define TOOLS_NET_WIRE_BYTES_H

#include <stdint.h>

namespace net_display {

inline uint16_t Get16Be(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint16_t Get16Le(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Get32Be(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
         (uint32_t{p[2]} << 8) | p[3];
}
inline void Put16Be(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void Put16Le(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32Be(uint8_t* p, uint32_t v) {
  Put16Be(p, static_cast<uint16_t>(v >> 16));
  Put16Be(p + 2, static_cast<uint16_t>(v));
}

}  // namespace net_display

#endif  // TOOLS_NET_WIRE_BYTES_H
