#include "ddp-packet.h"

#include "wire-bytes.h"

namespace net_display {
namespace {
constexpr uint8_t kVersionMask = 0xc0;
constexpr uint8_t kVersion1 = 0x40;
constexpr uint8_t kFlagTimecode = 0x10;
constexpr uint8_t kFlagStorage = 0x08;
constexpr uint8_t kFlagReply = 0x04;
constexpr uint8_t kFlagQuery = 0x02;
constexpr uint8_t kFlagPush = 0x01;
constexpr uint8_t kIdDefaultOutput = 1;
constexpr uint8_t kIdAllDevices = 255;

// Type bits 5..3 (0 undefined, 1 RGB), size bits 2..0 (0 undefined,
// 3 eight bits a channel, 5 twenty-four bits a pixel); bit 7 marks a
// vendor's own type.
bool IsRgb8(uint8_t data_type) {
  if (data_type & 0x80) return false;
  const int type = (data_type >> 3) & 0x07;
  const int size = data_type & 0x07;
  return (type == 0 || type == 1) && (size == 0 || size == 3 || size == 5);
}
}  // namespace

Verdict ParseDdp(const uint8_t* bytes, size_t size, DdpPacket* packet) {
  if (size < kDdpHeaderSize) return Verdict::kShort;
  const uint8_t flags = bytes[0];
  if ((flags & kVersionMask) != kVersion1) return Verdict::kMalformed;
  const size_t header =
      (flags & kFlagTimecode) ? kDdpTimecodeHeaderSize : kDdpHeaderSize;
  if (size < header) return Verdict::kShort;
  if (flags & (kFlagStorage | kFlagReply | kFlagQuery))
    return Verdict::kIgnored;
  const uint8_t id = bytes[3];
  if (id != kIdDefaultOutput && id != kIdAllDevices) return Verdict::kIgnored;
  const size_t length = Get16Be(bytes + 8);
  if (length != size - header) return Verdict::kLength;
  packet->push = (flags & kFlagPush) != 0;
  packet->sequence = bytes[1] & 0x0f;
  packet->offset = Get32Be(bytes + 4);
  packet->data = bytes + header;
  packet->length = length;
  // A push with no data is the usual end of a frame, whatever its type.
  if (length > 0 && !IsRgb8(bytes[2])) return Verdict::kMalformed;
  return Verdict::kUsed;
}

}  // namespace net_display
