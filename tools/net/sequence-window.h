// The late-packet rule of E1.31 sequence numbers, also applied to Art-Net:
// a number 1..19 behind the last one accepted (or equal to it) is late or
// repeated; anything else is new, which lets a restarted sender in.
#ifndef TOOLS_NET_SEQUENCE_WINDOW_H
#define TOOLS_NET_SEQUENCE_WINDOW_H

#include <stdint.h>

namespace net_display {

inline bool IsLate(uint8_t sequence, uint8_t last) {
  const int8_t ahead = static_cast<int8_t>(sequence - last);
  return ahead <= 0 && ahead > -20;
}

}  // namespace net_display

#endif  // TOOLS_NET_SEQUENCE_WINDOW_H
