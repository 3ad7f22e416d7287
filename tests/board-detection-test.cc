// Board detection from the emulated board's revision files, the board
// check before mapping, and what each access level maps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/emulated/emulated-board.h"
#include "board-model.h"
#include "gpio.h"
#include "register-mapping.h"

namespace rgb_matrix {
namespace {

using internal::BoardDescription;
using internal::DescribePi;
using internal::EmulatedBoard;
using internal::RaspberryPiModel;

const char kCpuinfo[] = "/proc/cpuinfo";
const char kDeviceTreeRevision[] = "/proc/device-tree/system/linux,revision";
const char kCompatible[] = "/proc/device-tree/compatible";

RaspberryPiModel DetectWithMessages(const BoardDescription &board, std::string *messages) {
  EmulatedBoard::Configure(board);
  ::testing::internal::CaptureStderr();
  const RaspberryPiModel model = internal::DetermineRaspberryModel();
  *messages = ::testing::internal::GetCapturedStderr();
  return model;
}

TEST(BoardDetectionTest, ModelFromRevisionBitsFourToEleven) {
  const struct {
    uint32_t revision;
    RaspberryPiModel model;
  } kCases[] = {
      {0x000e, internal::PI_MODEL_1},      // old style, below 0x200
      {0x0010, internal::PI_MODEL_1},      // old style B+
      {0x9000c1, internal::PI_MODEL_1},    // type 0x0C, Zero W
      {0x900092, internal::PI_MODEL_1},    // type 0x09, Zero
      {0xa01041, internal::PI_MODEL_2},    // type 0x04
      {0x902120, internal::PI_MODEL_2},    // type 0x12, Zero 2 W
      {0xa02082, internal::PI_MODEL_3},    // type 0x08
      {0xa020d3, internal::PI_MODEL_3},    // type 0x0D, 3B+
      {0xa02100, internal::PI_MODEL_3},    // type 0x10, CM3+
      {0xc03111, internal::PI_MODEL_4},    // type 0x11
      {0xc03130, internal::PI_MODEL_4},    // type 0x13, Pi 400
      {0xa03140, internal::PI_MODEL_4},    // type 0x14, CM4
      {0xc04170, internal::PI_MODEL_3},    // type 0x17: not known, a Pi 3
      {0xfffff11f, internal::PI_MODEL_4},  // other bits do not matter
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.revision);
    std::string messages;
    EXPECT_EQ(c.model, DetectWithMessages(DescribePi(c.revision), &messages));
    EXPECT_EQ("", messages);
  }
}

TEST(BoardDetectionTest, FallsBackToDeviceTreeThenToPi3) {
  const struct {
    const char *situation;
    bool has_cpuinfo;
    const char *cpuinfo;
    const char *device_tree;  // null: absent
    size_t device_tree_length;
    RaspberryPiModel model;
    const char *messages;
  } kCases[] = {
      {"no cpuinfo", false, "", "\x00\xc0\x31\x11", 4, internal::PI_MODEL_4,
       "Reading cpuinfo: Could not determine Pi model\n"},
      {"no Revision line", true, "Hardware\t: BCM2835\n", "\x00\xa0\x10\x41", 4,
       internal::PI_MODEL_2, "non-existent Revision: Could not determine Pi model\n"},
      {"no colon", true, "Revision a02082\n", "\x00\xc0\x31\x11", 4, internal::PI_MODEL_4, ""},
      {"no number", true, "Revision\t: zz\n", "\x00\xc0\x31\x11", 4, internal::PI_MODEL_4, ""},
      {"zero in cpuinfo", true, "Revision\t: 0\n", "\x00\x90\x00\xc1", 4, internal::PI_MODEL_1,
       ""},
      {"short device tree", true, "Revision\t: 0\n", "\x00\xc0\x31", 3, internal::PI_MODEL_3,
       "Failed to read revision from /proc/device-tree/system/linux,revision\n"
       "Unknown Revision: Could not determine Pi model\n"},
      {"nothing at all", false, "", nullptr, 0, internal::PI_MODEL_3,
       "Reading cpuinfo: Could not determine Pi model\n"
       "Failed to read revision from /proc/device-tree/system/linux,revision\n"
       "Unknown Revision: Could not determine Pi model\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.situation);
    BoardDescription board = DescribePi(0xa02082);
    if (c.has_cpuinfo) {
      board.files[kCpuinfo].content = c.cpuinfo;
    } else {
      board.RemoveFile(kCpuinfo);
    }
    if (c.device_tree) {
      board.files[kDeviceTreeRevision].content.assign(c.device_tree, c.device_tree_length);
    } else {
      board.RemoveFile(kDeviceTreeRevision);
    }
    std::string messages;
    EXPECT_EQ(c.model, DetectWithMessages(board, &messages));
    EXPECT_EQ(c.messages, messages);
  }
}

TEST(BoardCheckTest, OnlyKnownBroadcomSocsOrRaspberryPisMayBeMapped) {
  const struct {
    std::string compatible;  // null-separated, as the kernel gives it
    bool accepted;
  } kCases[] = {
      {std::string("raspberrypi,3-model-b\0brcm,bcm2837\0", 35), true},
      {std::string("raspberrypi,4-model-b\0brcm,bcm2711\0", 35), true},
      {std::string("raspberrypi,model-b\0brcm,bcm2835\0", 33), true},
      {std::string("raspberrypi,2-model-b\0brcm,bcm2836\0", 35), true},
      {std::string("raspberrypi,model-zero\0", 23), true},
      {std::string("raspberrypi,5-model-b\0brcm,bcm2712\0", 35), false},
      {std::string("qcom,apq8016-sbc\0qcom,apq8016\0", 30), false},
      {std::string("linux,dummy-virt\0", 17), false},
      {std::string("brcm,bcm28370", 13), false},
      {std::string(""), false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.compatible);
    BoardDescription board = DescribePi(0xa02082);
    board.files[kCompatible].content = c.compatible;
    EmulatedBoard::Configure(board);
    EXPECT_EQ(c.accepted, internal::RunsOnKnownRaspberryPi());
  }
  BoardDescription board = DescribePi(0xa02082);
  board.RemoveFile(kCompatible);
  EmulatedBoard::Configure(board);
  EXPECT_FALSE(internal::RunsOnKnownRaspberryPi());
}

}  // namespace
}  // namespace rgb_matrix
