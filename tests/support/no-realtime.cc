#include "support/no-realtime.h"

#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

bool GiveUpRealtime() {
  prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0);
  struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) == 0) {
    const unsigned word = CAP_TO_INDEX(CAP_SYS_NICE);
    const unsigned bit = CAP_TO_MASK(CAP_SYS_NICE);
    data[word].effective &= ~bit;
    data[word].permitted &= ~bit;
    data[word].inheritable &= ~bit;
    syscall(SYS_capset, &header, data);
  }
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_RTPRIO, &none);

  // Check on a thread of our own what a refresh thread would get.
  struct sched_param p;
  p.sched_priority = 1;
  const pthread_t self = pthread_self();
  int policy;
  struct sched_param before;
  pthread_getschedparam(self, &policy, &before);
  if (pthread_setschedparam(self, SCHED_FIFO, &p) == 0) {
    pthread_setschedparam(self, policy, &before);
    return false;
  }
  return true;
}

}  // namespace test_support
