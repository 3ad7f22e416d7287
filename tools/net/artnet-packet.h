// Art-Net 4 packets: ArtDmx and ArtSync in, ArtPoll answered with
// ArtPollReply.
#ifndef TOOLS_NET_ARTNET_PACKET_H
#define TOOLS_NET_ARTNET_PACKET_H

#include <stddef.h>
#include <stdint.h>

#include "packet-verdict.h"

namespace net_display {

constexpr uint16_t kArtNetPort = 6454;
constexpr size_t kArtDmxHeaderSize = 18;
constexpr size_t kArtPollReplySize = 239;
constexpr int kArtPortsPerReply = 4;
constexpr uint16_t kArtMaxPortAddress = 0x7fff;

struct ArtNetPacket {
  enum Kind { kDmx, kSync, kPoll } kind;
  // kDmx only.
  uint8_t sequence;       // 0: the sender does not number its packets.
  uint16_t port_address;  // Net, sub-net and universe: 15 bits.
  const uint8_t* slots;   // Into the packet.
  size_t slot_count;
};

// Anything but kUsed leaves *packet unusable; opcodes a display has no use
// for (replies of other nodes, ArtAddress, ...) are kIgnored.
Verdict ParseArtNet(const uint8_t* bytes, size_t size, ArtNetPacket* packet);

// What an ArtPollReply says about this node.
struct ArtNode {
  uint32_t ip;  // Host order.
  uint16_t first_port_address;
  int port_count;          // Consecutive port-addresses from the first.
  const char* short_name;  // Cut to 17 characters.
  const char* long_name;   // Cut to 63.
};

// One reply per four ports that share net and sub-net, as many as fit in
// `max_replies`; returns how many were written.
size_t BuildArtPollReplies(const ArtNode& node,
                           uint8_t (*replies)[kArtPollReplySize],
                           size_t max_replies);

}  // namespace net_display

#endif  // TOOLS_NET_ARTNET_PACKET_H
