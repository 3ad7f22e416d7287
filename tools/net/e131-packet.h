// E1.31 (streaming ACN) packets: data and universe synchronisation.
#ifndef TOOLS_NET_E131_PACKET_H
#define TOOLS_NET_E131_PACKET_H

#include <stddef.h>
#include <stdint.h>

#include "packet-verdict.h"

namespace net_display {

constexpr uint16_t kE131Port = 5568;
constexpr int kE131CidSize = 16;
constexpr size_t kE131DataHeaderSize = 126;  // Up to and with the start code.
constexpr size_t kE131SyncPacketSize = 49;
constexpr size_t kE131MaxPacketSize = kE131DataHeaderSize + 512;
constexpr uint16_t kE131MaxUniverse = 63999;

struct E131Packet {
  enum Kind { kData, kSync, kDiscovery } kind;
  uint8_t cid[kE131CidSize];
  uint8_t sequence;
  uint16_t universe;  // Data: its universe. Sync: the sync address.
  // Data only.
  uint8_t priority;
  uint16_t sync_address;  // 0: shown without waiting for a sync packet.
  bool preview;
  bool stream_terminated;
  bool force_sync;
  uint8_t start_code;
  const uint8_t* slots;  // Into the packet; slot_count bytes.
  size_t slot_count;
};

// Fills *packet from the bytes; anything but kUsed leaves it unusable.
// A discovery packet (kIgnored) only sets kind.
Verdict ParseE131(const uint8_t* bytes, size_t size, E131Packet* packet);

// The multicast group a universe is sent to: 239.255.hi.lo, host order.
uint32_t E131MulticastGroup(uint16_t universe);

}  // namespace net_display

#endif  // TOOLS_NET_E131_PACKET_H
