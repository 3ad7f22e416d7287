// Preloaded into the test programs of a cross build, which run under
// qemu-user. Without binfmt_misc the host cannot start a program built for
// the target: an exec of one (a death test running its own binary again, a
// test starting a demo) fails with ENOEXEC. This library starts such
// programs through the emulator instead; every other exec is left alone.
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__aarch64__)
constexpr uint16_t kTargetMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr uint16_t kTargetMachine = EM_ARM;
#else
#error "only for the ARM targets"
#endif

// The emulator's absolute path and its arguments, from the build.
const char* const kEmulator[] = {MATRIX_EMULATOR_ARGV};
constexpr size_t kEmulatorWords = sizeof(kEmulator) / sizeof(kEmulator[0]);
constexpr size_t kMaxArgs = 256;

bool IsTargetProgram(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Elf32_Ehdr header;  // e_machine sits at the same offset for 64-bit files.
  const bool is_target = read(fd, &header, sizeof(header)) == sizeof(header) &&
                         memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                         header.e_machine == kTargetMachine;
  close(fd);
  return is_target;
}

// The system call itself: libc's wrappers may come back here.
int RealExecve(const char* path, char* const argv[], char* const envp[]) {
  return static_cast<int>(syscall(SYS_execve, path, argv, envp));
}

}  // namespace

// No allocation: callers may be a clone()d child of a threaded process.
extern "C" int execve(const char* path, char* const argv[],
                      char* const envp[]) {
  if (!IsTargetProgram(path)) return RealExecve(path, argv, envp);
  const char* args[kEmulatorWords + 3 + kMaxArgs + 1];
  size_t n = 0;
  for (const char* word : kEmulator) args[n++] = word;
  args[n++] = "-0";  // What the program sees as its argv[0].
  args[n++] = argv[0] != nullptr ? argv[0] : path;
  args[n++] = path;
  const size_t last = n + kMaxArgs;
  for (char* const* a = argv[0] != nullptr ? argv + 1 : argv; *a; ++a) {
    if (n == last) {
      errno = E2BIG;
      return -1;
    }
    args[n++] = *a;
  }
  args[n] = nullptr;
  return RealExecve(args[0], const_cast<char* const*>(args), envp);
}

extern "C" int execv(const char* path, char* const argv[]) {
  return execve(path, argv, environ);
}
