#include "support/net-packets.h"

#include <math.h>
#include <string.h>

#include <algorithm>

namespace test_support {
namespace {
void Put16(Bytes* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<uint8_t>(v >> 8);
  (*b)[at + 1] = static_cast<uint8_t>(v);
}
void Put32(Bytes* b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v >> 16));
  Put16(b, at + 2, static_cast<uint16_t>(v));
}
// Flags 0x7 and the length from `at` to the end.
void PduLength(Bytes* b, size_t at) {
  Put16(b, at, static_cast<uint16_t>(0x7000 | (b->size() - at)));
}
// Preamble, post-amble, ACN identifier, root vector and CID.
void E131Root(Bytes* b, uint32_t vector, uint8_t cid_tag) {
  Put16(b, 0, 0x0010);
  memcpy(b->data() + 4, "ASC-E1.17\0\0\0", 12);
  PduLength(b, 16);
  Put32(b, 18, vector);
  memset(b->data() + 22, cid_tag, 16);
  PduLength(b, 38);
}
Bytes ArtHeader(uint16_t opcode, size_t size) {
  Bytes b(size, 0);
  memcpy(b.data(), "Art-Net", 8);
  b[8] = static_cast<uint8_t>(opcode);
  b[9] = static_cast<uint8_t>(opcode >> 8);
  b[11] = 14;  // Protocol version.
  return b;
}
}  // namespace

Bytes E131Data(const E131Fields& f, const Bytes& slots) {
  Bytes b(126 + slots.size(), 0);
  E131Root(&b, 0x00000004, f.cid_tag);
  Put32(&b, 40, 0x00000002);
  memcpy(b.data() + 44, "test sender", 11);
  b[108] = f.priority;
  Put16(&b, 109, f.sync_address);
  b[111] = f.sequence;
  b[112] = f.options;
  Put16(&b, 113, f.universe);
  PduLength(&b, 115);
  b[117] = 0x02;
  b[118] = 0xa1;
  Put16(&b, 119, 0x0000);
  Put16(&b, 121, 0x0001);
  Put16(&b, 123, static_cast<uint16_t>(slots.size() + 1));
  b[125] = f.start_code;
  std::copy(slots.begin(), slots.end(), b.begin() + 126);
  return b;
}

Bytes E131Sync(uint16_t sync_address, uint8_t sequence, uint8_t cid_tag) {
  Bytes b(49, 0);
  E131Root(&b, 0x00000008, cid_tag);
  Put32(&b, 40, 0x00000001);
  b[44] = sequence;
  Put16(&b, 45, sync_address);
  return b;
}

Bytes ArtDmx(uint16_t port_address, uint8_t sequence, const Bytes& slots) {
  Bytes b = ArtHeader(0x5000, 18 + slots.size());
  b[12] = sequence;
  b[14] = static_cast<uint8_t>(port_address);       // SubUni
  b[15] = static_cast<uint8_t>(port_address >> 8);  // Net
  Put16(&b, 16, static_cast<uint16_t>(slots.size()));
  std::copy(slots.begin(), slots.end(), b.begin() + 18);
  return b;
}

Bytes ArtSync() { return ArtHeader(0x5200, 14); }

Bytes ArtPoll() { return ArtHeader(0x2000, 14); }

Bytes Ddp(const DdpFields& f, const Bytes& data) {
  Bytes b(10 + data.size(), 0);
  b[0] = static_cast<uint8_t>(0x40 | (f.push ? 0x01 : 0));
  b[1] = f.sequence & 0x0f;
  b[2] = f.data_type;
  b[3] = f.destination;
  Put32(&b, 4, f.offset);
  Put16(&b, 8, static_cast<uint16_t>(data.size()));
  std::copy(data.begin(), data.end(), b.begin() + 10);
  return b;
}

Bytes TestPicture(int width, int height) {
  Bytes b(size_t{3} * width * height);
  const double cx = width / 2.0, cy = height / 2.0, radius = height * 0.4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &b[3 * (size_t{1} * y * width + x)];
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      p[2] = std::fabs(r - radius) < height / 12.0 ? 255 : 0;
    }
  }
  return b;
}

Bytes Pixels(const Bytes& picture, size_t first, size_t count) {
  const size_t begin = std::min(picture.size(), 3 * first);
  const size_t end = std::min(picture.size(), 3 * (first + count));
  return Bytes(picture.begin() + begin, picture.begin() + end);
}

}  // namespace test_support
