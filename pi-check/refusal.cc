// pi-refusal: the pi backend on a machine that is not a Raspberry Pi (the
// harness runs it under qemu-user on the CI host). The library must refuse
// before it maps anything; these checks never write a register, so even a
// library that wrongly accepted would only be reported, not let loose on
// the host's memory.
#include <string.h>

#include <string>

#include "capture.h"
#include "check.h"
#include "gpio.h"

namespace pi_check {
namespace {

// Lines of `text` that contain `phrase`, ignoring case.
int CountLines(const std::string& text, const char* phrase) {
  int count = 0;
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    if (strcasestr(text.substr(line, end - line).c_str(), phrase) != nullptr) ++count;
    line = end + 1;
  }
  return count;
}

const char* InitRefusesForeignBoard(const Board&) {
  rgb_matrix::GPIO io;
  bool mapped = true;
  const std::string said = CaptureStderr([&] { mapped = io.Init(1); });
  if (mapped) return "GPIO::Init mapped /dev/mem on a machine that is not a Raspberry Pi";
  if (CountLines(said, "not a Raspberry Pi") != 1) {
    return Fail("expected one line saying the board is not a Raspberry Pi, got: %s", said.c_str());
  }
  return nullptr;
}

}  // namespace
}  // namespace pi_check

int main() {
  const std::vector<pi_check::Check> checks = {
      {"GPIO::Init refuses a board that is not a Raspberry Pi",
       pi_check::InitRefusesForeignBoard},
  };
  return pi_check::RunChecks(checks, pi_check::Board{}) == 0 ? 0 : 1;
}
