// The browser view's pure parts: the --http address as it reaches civetweb,
// and the update the page decodes.
#include "http-view.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace rgb_matrix {
namespace emulator {
namespace {

// civetweb's listening_ports has a syntax of its own (lists, "s" for TLS,
// "r" for redirects, "+" for both families): nothing of it may get through.
TEST(ParseHttpListenTest, TakesOnlyAPortOrAnIpv4AddressAndPort) {
  const struct {
    const char* text;
    const char* ports;  // Null: refused.
  } kCases[] = {
      {"8080", "127.0.0.1:8080"},
      {"0", "127.0.0.1:0"},
      {"127.0.0.1:8080", "127.0.0.1:8080"},
      {"0.0.0.0:80", "0.0.0.0:80"},
      {"192.168.1.20:65535", "192.168.1.20:65535"},
      {"", nullptr},
      {":8080", nullptr},
      {"127.0.0.1:", nullptr},
      {"65536", nullptr},
      {"-1", nullptr},
      {"+80", nullptr},
      {"8080s", nullptr},
      {"8080r", nullptr},
      {"80,8080", nullptr},
      {"127.0.0.1:80,0.0.0.0:81", nullptr},
      {"localhost:8080", nullptr},
      {"[::1]:8080", nullptr},
      {"127.0.0.1:8080:9090", nullptr},
      {"1.2.3:80", nullptr},
  };
  for (const auto& c : kCases) {
    std::string ports = "untouched";
    const bool parsed = ParseHttpListen(c.text, &ports);
    EXPECT_EQ(parsed, c.ports != nullptr) << c.text;
    EXPECT_EQ(ports, c.ports != nullptr ? c.ports : "untouched") << c.text;
  }
}

TEST(EncodeUpdateTest, HeaderRefreshLineThenRgbPerLed) {
  const uint32_t pixels[] = {0x00ff0000, 0x0000ff00, 0x000000ff,
                             0x00010203, 0x00000000, 0x00ffffff};
  std::string out = "stale";
  EncodeUpdate(pixels, 3, 2, true, "207.4Hz", &out);
  const std::string expected =
      std::string("\x03\x00\x02\x00\x01\x00\x07\x00", 8) + "207.4Hz" +
      std::string(
          "\xff\x00\x00\x00\xff\x00\x00\x00\xff"
          "\x01\x02\x03\x00\x00\x00\xff\xff\xff",
          18);
  EXPECT_EQ(out, expected);
}

TEST(EncodeUpdateTest, WidthsAbove255AndALongRefreshLineKeepTheirBytes) {
  std::vector<uint32_t> pixels(300, 0x00123456);
  const std::string refresh(70000, 'x');
  std::string out;
  EncodeUpdate(pixels.data(), 300, 1, false, refresh, &out);
  ASSERT_EQ(out.size(), 8 + 0xffffu + 3 * 300);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 300 & 0xff);
  EXPECT_EQ(static_cast<uint8_t>(out[1]), 300 >> 8);
  EXPECT_EQ(static_cast<uint8_t>(out[4]), 0);
  EXPECT_EQ(static_cast<uint8_t>(out[6]), 0xff);
  EXPECT_EQ(static_cast<uint8_t>(out[7]), 0xff);
  EXPECT_EQ(out.substr(8 + 0xffff, 3), "\x12\x34\x56");
}

}  // namespace
}  // namespace emulator
}  // namespace rgb_matrix
