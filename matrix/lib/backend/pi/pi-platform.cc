// The real system: the Pi's own files and physical register windows.
#include "backend/platform.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include "backend/bcm-registers.h"

namespace rgb_matrix {
namespace internal {
namespace platform {

int Open(const char *path, int flags) { return ::open(path, flags); }
ssize_t Read(int fd, void *buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t Write(int fd, const void *buffer, size_t size) {
  return ::write(fd, buffer, size);
}
int Close(int fd) { return ::close(fd); }
FILE *OpenStream(const char *path, const char *mode) { return ::fopen(path, mode); }

void *MapRegisterBlock(int fd, uint64_t offset) {
  return ::mmap64(nullptr, kRegisterBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED,
                  fd, off64_t(offset));
}

int Nanosleep(const struct timespec *request) { return ::nanosleep(request, nullptr); }
int ClockGettime(clockid_t clock, struct timespec *now) {
  return ::clock_gettime(clock, now);
}

int SetRealtimePriority(pthread_t thread, int priority) {
  struct sched_param p;
  p.sched_priority = priority;
  return pthread_setschedparam(thread, SCHED_FIFO, &p);
}

}  // namespace platform
}  // namespace internal
}  // namespace rgb_matrix
