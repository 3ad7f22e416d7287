// DDP (Distributed Display Protocol) packets: pixel data by byte offset.
#ifndef TOOLS_NET_DDP_PACKET_H
#define TOOLS_NET_DDP_PACKET_H

#include <stddef.h>
#include <stdint.h>

#include "packet-verdict.h"

namespace net_display {

constexpr uint16_t kDdpPort = 4048;
constexpr size_t kDdpHeaderSize = 10;
constexpr size_t kDdpTimecodeHeaderSize = 14;

struct DdpPacket {
  bool push;            // Show what has arrived.
  uint8_t sequence;     // 1..15; 0 when the sender does not number.
  uint32_t offset;      // In bytes, into the pixels in display order.
  const uint8_t* data;  // Into the packet.
  size_t length;
};

// Version 1 data for the default output (or all devices) as 8-bit RGB; a
// query, reply, storage or status packet is kIgnored.
Verdict ParseDdp(const uint8_t* bytes, size_t size, DdpPacket* packet);

}  // namespace net_display

#endif  // TOOLS_NET_DDP_PACKET_H
