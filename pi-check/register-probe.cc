#include "register-probe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pi_check {
namespace {

using rgb_matrix::internal::RegisterBlock;

volatile uint32_t* Block(RegisterBlock block) {
  static volatile uint32_t* sBlocks[rgb_matrix::internal::kRegisterBlockCount] =
      {};
  const int index = static_cast<int>(block);
  if (sBlocks[index] == nullptr) {
    sBlocks[index] = MapPhysicalBlock(
        kPeripheralBase + rgb_matrix::internal::kRegisterBlockOffset[index]);
  }
  return sBlocks[index];
}

}  // namespace

volatile uint32_t* MapPhysicalBlock(off_t address) {
  const int fd = open("/dev/mem", O_RDWR | O_SYNC);
  if (fd < 0) return nullptr;
  void* block = mmap(nullptr, rgb_matrix::internal::kRegisterBlockSize,
                     PROT_READ | PROT_WRITE, MAP_SHARED, fd, address);
  close(fd);
  return block == MAP_FAILED ? nullptr : static_cast<volatile uint32_t*>(block);
}

uint32_t ProbeRead(RegisterBlock block, uint32_t offset) {
  return Block(block)[offset / 4];
}

void ProbeWrite(RegisterBlock block, uint32_t offset, uint32_t value) {
  Block(block)[offset / 4] = value;
}

uint32_t GpioFunction(int line) {
  const uint32_t word =
      ProbeRead(RegisterBlock::kGpio,
                rgb_matrix::internal::GpioFunctionSelectOffset(line));
  return (word >> rgb_matrix::internal::GpioFunctionSelectShift(line)) &
         rgb_matrix::internal::kGpioFunctionMask;
}

}  // namespace pi_check
