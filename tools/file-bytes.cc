#include "file-bytes.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {
namespace {
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  const int fd_;
};

bool CheckStat(const struct stat& info, std::string* error) {
  if (S_ISDIR(info.st_mode)) {
    *error = "is a directory";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *error = "not a regular file";
    return false;
  }
  if (info.st_size == 0) {
    *error = "empty file";
    return false;
  }
  return true;
}
}  // namespace

bool CheckInputFile(const char* path, std::string* error) {
  struct stat info;
  if (stat(path, &info) != 0) {
    *error = strerror(errno);
    return false;
  }
  return CheckStat(info, error);
}

bool ReadFileBytes(const char* path, size_t max_bytes,
                   std::vector<uint8_t>* bytes, std::string* error) {
  // Non-blocking, so that a FIFO without a writer cannot hang the open.
  const FileDescriptor fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    *error = strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd.get(), &info) != 0) {
    *error = strerror(errno);
    return false;
  }
  if (!CheckStat(info, error)) return false;
  if (static_cast<uint64_t>(info.st_size) > max_bytes) {
    *error = "larger than " + std::to_string(max_bytes >> 20) + " MiB";
    return false;
  }
  bytes->resize(info.st_size);
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n =
        read(fd.get(), bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = strerror(errno);
      return false;
    }
    if (n == 0) break;  // Shrunk meanwhile.
    done += n;
  }
  bytes->resize(done);
  if (bytes->empty()) {
    *error = "empty file";
    return false;
  }
  return true;
}

}  // namespace tools
