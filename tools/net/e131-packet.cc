#include "e131-packet.h"

#include <string.h>

#include "wire-bytes.h"

namespace net_display {
namespace {
constexpr uint8_t kAcnPacketIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1',
                                              '.', '1', '7', 0,   0,   0};
constexpr uint32_t kVectorRootData = 0x00000004;
constexpr uint32_t kVectorRootExtended = 0x00000008;
constexpr uint32_t kVectorFramingData = 0x00000002;
constexpr uint32_t kVectorExtendedSync = 0x00000001;
constexpr uint32_t kVectorExtendedDiscovery = 0x00000002;
constexpr uint8_t kVectorDmpSetProperty = 0x02;
constexpr uint8_t kDmpAddressAndDataType = 0xa1;
constexpr size_t kRootLayerOffset = 16;
constexpr size_t kFramingLayerOffset = 38;
constexpr size_t kDmpLayerOffset = 115;
constexpr uint8_t kMaxPriority = 200;

// A PDU's flags (always 0x7) and the length from `offset` to the end.
bool PduLengthFits(const uint8_t* bytes, size_t size, size_t offset) {
  const uint16_t field = Get16Be(bytes + offset);
  return (field >> 12) == 0x7 && (field & 0x0fff) == size - offset;
}

bool ValidUniverse(uint16_t universe) {
  return universe >= 1 && universe <= kE131MaxUniverse;
}

Verdict ParseData(const uint8_t* bytes, size_t size, E131Packet* packet) {
  if (size < kE131DataHeaderSize) return Verdict::kShort;
  if (size > kE131MaxPacketSize) return Verdict::kLength;
  if (!PduLengthFits(bytes, size, kDmpLayerOffset)) return Verdict::kLength;
  if (bytes[117] != kVectorDmpSetProperty ||
      bytes[118] != kDmpAddressAndDataType || Get16Be(bytes + 119) != 0 ||
      Get16Be(bytes + 121) != 1) {
    return Verdict::kMalformed;
  }
  if (Get16Be(bytes + 123) != size - 125) return Verdict::kLength;
  packet->kind = E131Packet::kData;
  packet->priority = bytes[108];
  packet->sync_address = Get16Be(bytes + 109);
  packet->sequence = bytes[111];
  const uint8_t options = bytes[112];
  packet->preview = (options & 0x80) != 0;
  packet->stream_terminated = (options & 0x40) != 0;
  packet->force_sync = (options & 0x20) != 0;
  packet->universe = Get16Be(bytes + 113);
  packet->start_code = bytes[125];
  packet->slots = bytes + kE131DataHeaderSize;
  packet->slot_count = size - kE131DataHeaderSize;
  if (packet->priority > kMaxPriority) return Verdict::kMalformed;
  if (!ValidUniverse(packet->universe)) return Verdict::kUniverse;
  if (packet->sync_address != 0 && !ValidUniverse(packet->sync_address)) {
    return Verdict::kMalformed;
  }
  // Alternate start codes (per-slot priorities, text) carry no levels.
  return packet->start_code == 0 ? Verdict::kUsed : Verdict::kIgnored;
}

Verdict ParseSync(const uint8_t* bytes, size_t size, E131Packet* packet) {
  if (size < kE131SyncPacketSize) return Verdict::kShort;
  if (size != kE131SyncPacketSize) return Verdict::kLength;
  packet->kind = E131Packet::kSync;
  packet->sequence = bytes[44];
  packet->universe = Get16Be(bytes + 45);
  return ValidUniverse(packet->universe) ? Verdict::kUsed : Verdict::kUniverse;
}
}  // namespace

Verdict ParseE131(const uint8_t* bytes, size_t size, E131Packet* packet) {
  if (size < kFramingLayerOffset + 6) return Verdict::kShort;
  if (Get16Be(bytes) != 0x0010 || Get16Be(bytes + 2) != 0x0000 ||
      memcmp(bytes + 4, kAcnPacketIdentifier, sizeof(kAcnPacketIdentifier)) !=
          0) {
    return Verdict::kMalformed;
  }
  if (!PduLengthFits(bytes, size, kRootLayerOffset) ||
      !PduLengthFits(bytes, size, kFramingLayerOffset)) {
    return Verdict::kLength;
  }
  memcpy(packet->cid, bytes + 22, kE131CidSize);
  const uint32_t root_vector = Get32Be(bytes + 18);
  const uint32_t framing_vector = Get32Be(bytes + 40);
  if (root_vector == kVectorRootData && framing_vector == kVectorFramingData) {
    return ParseData(bytes, size, packet);
  }
  if (root_vector == kVectorRootExtended) {
    if (framing_vector == kVectorExtendedSync) {
      return ParseSync(bytes, size, packet);
    }
    if (framing_vector == kVectorExtendedDiscovery) {
      packet->kind = E131Packet::kDiscovery;
      return Verdict::kIgnored;
    }
  }
  return Verdict::kMalformed;
}

uint32_t E131MulticastGroup(uint16_t universe) {
  return (239u << 24) | (255u << 16) | universe;
}

}  // namespace net_display
