// Packets of the three display protocols, byte for byte as their standards
// lay them out, for tests that play the sender.
#ifndef TESTS_SUPPORT_NET_PACKETS_H
#define TESTS_SUPPORT_NET_PACKETS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace test_support {

using Bytes = std::vector<uint8_t>;

struct E131Fields {
  uint16_t universe = 1;
  uint8_t sequence = 0;
  uint8_t priority = 100;
  uint16_t sync_address = 0;
  uint8_t options = 0;  // 0x80 preview, 0x40 terminated, 0x20 force sync.
  uint8_t cid_tag = 1;  // Fills the CID: one sender per tag.
  uint8_t start_code = 0;
};
Bytes E131Data(const E131Fields& fields, const Bytes& slots);
Bytes E131Sync(uint16_t sync_address, uint8_t sequence, uint8_t cid_tag = 1);

Bytes ArtDmx(uint16_t port_address, uint8_t sequence, const Bytes& slots);
Bytes ArtSync();
Bytes ArtPoll();

struct DdpFields {
  uint32_t offset = 0;
  bool push = false;
  uint8_t sequence = 1;
  uint8_t data_type = 0x0b;  // RGB, 8 bits a channel.
  uint8_t destination = 1;
};
Bytes Ddp(const DdpFields& fields, const Bytes& data);

// A w x h picture, 3 bytes a pixel: red rises along x, green along y (so
// a misplaced pixel shows), and a blue ring around the middle.
Bytes TestPicture(int width, int height);

// `count` bytes of `picture` from pixel `first` on.
Bytes Pixels(const Bytes& picture, size_t first, size_t count);

}  // namespace test_support

#endif  // TESTS_SUPPORT_NET_PACKETS_H
