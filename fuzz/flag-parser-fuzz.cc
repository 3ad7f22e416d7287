// Random argument vectors through ParseOptionsFromFlags, then the parsed
// records (null strings included) through Validate and the help.
//
// Input: one control byte, then the arguments after the program name,
// separated by NUL bytes.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "led-matrix.h"

namespace {

constexpr size_t kMaxArguments = 64;

enum ControlBits : uint8_t {
  kRemoveConsumed = 1 << 0,
  kNoMatrixRecord = 1 << 1,
  kNoRuntimeRecord = 1 << 2,
  kHideDaemon = 1 << 3,
  kHidePrivileges = 1 << 4,
};

FILE* Sink() {
  static FILE* const sink = fopen("/dev/null", "w");
  return sink;
}

}  // namespace

// Flag values stay allocated for the rest of the process (the records borrow
// them), so most inputs end with more allocations than frees, and libFuzzer
// would scan the whole heap for leaks after each of them. They stay
// reachable, so the scan finds nothing; the leak check at exit still runs.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char no_per_input_leak_scan[] = "-detect_leaks=0";
  static std::vector<char*> args(*argv, *argv + *argc);
  args.insert(args.begin() + 1, no_per_input_leak_scan);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  std::vector<std::string> storage = {"prog"};
  std::string current;
  for (size_t i = 1; i < size && storage.size() < kMaxArguments; ++i) {
    if (data[i] == '\0') {
      storage.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty() && storage.size() < kMaxArguments) {
    storage.push_back(current);
  }

  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  int argc = static_cast<int>(storage.size());
  char** argv_pointer = argv.data();

  rgb_matrix::RGBMatrix::Options options;
  rgb_matrix::RuntimeOptions runtime;
  if (control & kHideDaemon) runtime.daemon = -1;
  if (control & kHidePrivileges) runtime.drop_privileges = -1;

  const bool parsed = rgb_matrix::ParseOptionsFromFlags(
      &argc, &argv_pointer, (control & kNoMatrixRecord) ? nullptr : &options,
      (control & kNoRuntimeRecord) ? nullptr : &runtime,
      control & kRemoveConsumed);

  if (argc < 1 || argc > static_cast<int>(storage.size())) __builtin_trap();
  if (!parsed && argc != static_cast<int>(storage.size())) __builtin_trap();

  std::string err;
  options.Validate(&err);
  rgb_matrix::PrintMatrixFlags(Sink(), options, runtime);
  return 0;
}
