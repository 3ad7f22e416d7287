// What happens once per process: model detection and its messages, the
// mapping at the model's base, the access levels, the busy loop of the
// board, and the exits of pulser creation. Each case runs in a forked child;
// the parent process of this suite never calls the library itself, so every
// child starts with nothing detected, mapped or printed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/emulated/emulated-board.h"
#include "board-model.h"
#include "gpio.h"
#include "register-mapping.h"
#include "support/boards.h"
#include "timers.h"

namespace rgb_matrix {
namespace {

using internal::BoardDescription;
using internal::DescribePi;
using internal::EmulatedBoard;
using test::QuietBoard;

const char kCpuinfo[] = "/proc/cpuinfo";
const char kDeviceTreeRevision[] = "/proc/device-tree/system/linux,revision";
const char kCompatible[] = "/proc/device-tree/compatible";

TEST(BoardBringUpTest, ModelIsDetectedOncePerProcess) {
  BoardDescription board = DescribePi(0xa02082);
  board.RemoveFile(kCpuinfo);
  board.RemoveFile(kDeviceTreeRevision);
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(
      {
        const bool pi4 = GPIO::IsPi4() || GPIO::IsPi4();
        exit(!pi4 && internal::GetPiModel() == internal::PI_MODEL_3 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^Reading cpuinfo: Could not determine Pi model\n"
      "Failed to read revision from /proc/device-tree/system/linux,revision\n"
      "Unknown Revision: Could not determine Pi model\n$");
}

// The emulated board only has register blocks at its own SoC's base, so a
// mapping succeeds only where a real Pi of that kind has them.
TEST(BoardBringUpTest, RegistersAreMappedAtTheModelsPeripheralBase) {
  for (const uint32_t revision : {0x0010u, 0xa01041u, 0xa02082u, 0xc03111u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << revision);
    EmulatedBoard::Configure(DescribePi(revision));
    EXPECT_EXIT(exit(GPIO().Init(1) ? 0 : 1), ::testing::ExitedWithCode(0), "");
  }
}

TEST(BoardBringUpTest, UnknownRevisionMapsAtThePi3Base) {
  for (const uint32_t revision : {0xa02082u, 0xc03111u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << revision);
    BoardDescription board = DescribePi(revision);
    board.RemoveFile(kCpuinfo);
    board.RemoveFile(kDeviceTreeRevision);
    EmulatedBoard::Configure(board);
    const bool on_pi3 = revision == 0xa02082u;
    EXPECT_EXIT(exit(GPIO().Init(1) ? 0 : 1), ::testing::ExitedWithCode(on_pi3 ? 0 : 1),
                on_pi3 ? "" : "MMapping from base 0x3f000000, offset 0x200000\n");
  }
}

TEST(BoardBringUpTest, InitRefusesABoardThatIsNotARaspberryPi) {
  BoardDescription board = DescribePi(0xa02082);
  board.files[kCompatible].content = std::string("linux,dummy-virt\0", 17);
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(exit(GPIO().Init(1) || internal::s_GPIO_registers ? 1 : 0),
              ::testing::ExitedWithCode(0), "^Not a Raspberry Pi: [^\n]*\n$");
}

TEST(BoardBringUpTest, AccessLevelDecidesWhatIsMapped) {
  const struct {
    internal::MemoryAccess access;
    bool init;
    bool all_blocks;
  } kCases[] = {
      {internal::MemoryAccess::kFull, true, true},
      {internal::MemoryAccess::kGpioMemOnly, true, false},
      {internal::MemoryAccess::kNone, false, false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(int(c.access));
    BoardDescription board = DescribePi(0xa02082);
    board.access = c.access;
    EmulatedBoard::Configure(board);
    EXPECT_EXIT(
        {
          const bool init = GPIO().Init(1);
          const bool others = internal::s_Timer1Mhz && internal::s_PWM_registers &&
                              internal::s_CLK_registers;
          const bool none = !internal::s_Timer1Mhz && !internal::s_PWM_registers &&
                            !internal::s_CLK_registers;
          exit(init == c.init && (c.all_blocks ? others : none) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
  }
}

TEST(BoardBringUpTest, OneWireWarningWhenFourBecomesAnOutput) {
  internal::BoardDescription board = internal::DescribePi(internal::kPi3ModelBRevision);
  board.SetLoadedModules({"w1_gpio"});
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(
      {
        GPIO gpio;
        gpio.Init(1);
        exit(gpio.InitOutputs(1u << 4, false) == (1u << 4) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "This Raspberry Pi has the one-wire protocol enabled.\n"
      "This will mess with the display if GPIO pins overlap.\n"
      "Disable 1-wire in raspi-config \\(Interface Options\\).\n\n");
}

TEST(BoardBringUpTest, ClaimingBeforeInitGivesNothing) {
  EXPECT_EXIT(
      {
        GPIO gpio;
        exit(gpio.InitOutputs(0x3, false) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^Attempt to init outputs but not yet Init\\(\\)-ialized.\n$");
  EXPECT_EXIT(
      {
        GPIO gpio;
        exit(gpio.RequestInputs(0x3) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^Attempt to init inputs but not yet Init\\(\\)-ialized.\n$");
}

TEST(BoardBringUpTest, TimersInitPicksTheBoardsLoop) {
  const struct {
    uint32_t revision;
    long nanos;
    uint32_t iterations;
  } kCases[] = {{0x0010, 74, 1}, {0xa01041, 130, 100}, {0xa02082, 88, 100}, {0xc03111, 137, 100}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.revision);
    EmulatedBoard::Configure(QuietBoard(c.revision));
    EXPECT_EXIT(
        {
          if (!internal::Timers::Init()) exit(2);
          internal::Timers::sleep_nanos(c.nanos);
          exit(EmulatedBoard::LastBusyWait().iterations == c.iterations ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(BoardBringUpTest, WithoutTheTimerLongWaitsAreOneShortenedSleep) {
  BoardDescription board = QuietBoard(internal::kPi3ModelBRevision);
  board.access = internal::MemoryAccess::kGpioMemOnly;
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(
      {
        if (!internal::Timers::Init()) exit(2);
        internal::Timers::sleep_nanos(17000);
        if (EmulatedBoard::LastBusyWait().nanos != 17000) exit(3);
        const uint64_t before = EmulatedBoard::NowNanos();
        internal::Timers::sleep_nanos(17001);
        if (EmulatedBoard::LastBusyWait().nanos != 17000) exit(4);  // no busy wait
        exit(EmulatedBoard::NowNanos() - before == 5001 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(BoardBringUpTest, MicrosecondCounterFollowsEmulatedTimeWithOrWithoutTimer) {
  for (const auto access : {internal::MemoryAccess::kFull, internal::MemoryAccess::kGpioMemOnly}) {
    BoardDescription board = QuietBoard(internal::kPi3ModelBRevision);
    board.access = access;
    EmulatedBoard::Configure(board);
    EXPECT_EXIT(
        {
          GPIO().Init(1);
          EmulatedBoard::AdvanceTime((uint64_t(1) << 32) * 1000 - 1500);  // near the wrap
          const uint32_t before = GetMicrosecondCounter();
          EmulatedBoard::AdvanceTime(3000);
          exit(before == 0xFFFFFFFEu && uint32_t(GetMicrosecondCounter() - before) == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(BoardBringUpTest, SingleCoreBoardKeepsRealtimeThrottlingAndGetsNoSuggestion) {
  BoardDescription board = QuietBoard(0x0010);
  board.SetIsolatedCpus("");
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(
      {
        if (!internal::Timers::Init()) exit(2);
        exit(EmulatedBoard::FileWrites().empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(BoardBringUpTest, TimerPulserWithoutTheTimerSaysSo) {
  BoardDescription board = QuietBoard(internal::kPi3ModelBRevision);
  board.access = internal::MemoryAccess::kGpioMemOnly;
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(
      {
        GPIO io;
        io.Init(1);
        PinPulser *pulser = PinPulser::Create(&io, 1u << 4, true, {130});
        const bool created = pulser != nullptr;
        delete pulser;
        exit(created ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      ::testing::StrEq("FYI: not running as root which means we can't properly control "
                       "timing unless this is a real-time kernel. Expect color degradation. "
                       "Consider running as root with sudo.\n"));
}

TEST(BoardBringUpTest, NoPulserWithoutGpioAccess) {
  BoardDescription board = QuietBoard(internal::kPi3ModelBRevision);
  board.access = internal::MemoryAccess::kNone;
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(
      {
        GPIO io;
        exit(PinPulser::Create(&io, 1u << 18, true, {130}) == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(BoardBringUpTest, HardwarePulserWithoutPwmAccessExits) {
  BoardDescription board = QuietBoard(internal::kPi3ModelBRevision);
  board.access = internal::MemoryAccess::kGpioMemOnly;
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(
      {
        GPIO io;
        io.Init(1);
        PinPulser::Create(&io, 1u << 12, true, {130});
      },
      ::testing::ExitedWithCode(1),
      ::testing::StrEq(
          "Need root. You are configured to use the hardware pulse generator for\n"
          "\tsmooth color rendering, however the necessary hardware\n"
          "\tregisters can't be accessed because you probably don't run\n"
          "\twith root permissions or privileges have been dropped.\n"
          "\tSo you either have to run as root (e.g. using sudo) or\n"
          "\tsupply the --led-no-hardware-pulse command-line flag.\n\n"
          "\tExiting; run as root or with --led-no-hardware-pulse\n\n"));
}

TEST(BoardBringUpTest, HardwarePulserRefusesThePiSoundModule) {
  BoardDescription board = QuietBoard(internal::kPi3ModelBRevision);
  board.SetLoadedModules({"snd_soc_core", "snd_bcm2835"});
  EmulatedBoard::Configure(board);
  EXPECT_EXIT(
      {
        GPIO io;
        io.Init(1);
        PinPulser::Create(&io, 1u << 18, true, {130});
      },
      ::testing::ExitedWithCode(1),
      ::testing::StrEq(
          "\n\033[1;31m=== snd_bcm2835: found that the Pi sound module is loaded. ===\033[0m\n"
          "Don't use the built-in sound of the Pi together with this lib; it is known to be\n"
          "incompatible and cause trouble and hangs (you can still use external USB sound "
          "adapters).\n\n"
          "See Troubleshooting section in README how to disable the sound module.\n"
          "You can also run with --led-no-hardware-pulse to avoid the incompatibility,\n"
          "but you will have more flicker.\n"
          "Exiting; fix the above first or use --led-no-hardware-pulse\n\n"));
}

TEST(BoardBringUpTest, DividerOutOfRangeIsAnAssertion) {
  EmulatedBoard::Configure(QuietBoard(internal::kPi3ModelBRevision));
  EXPECT_DEATH(
      {
        GPIO io;
        io.Init(1);
        PinPulser::Create(&io, 1u << 18, true, {4 << 12});
      },
      "void rgb_matrix::\\{anonymous\\}::HardwarePinPulser::InitPWMDivider\\(uint32_t\\): "
      "Assertion `divider < \\(1<<12\\)' failed");
}

}  // namespace
}  // namespace rgb_matrix
