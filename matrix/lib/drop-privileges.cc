#include "drop-privileges.h"

#include <grp.h>
#include <stdint.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

namespace rgb_matrix {
namespace internal {
namespace {
const char* OrDaemon(const char* name) {
  return (name == nullptr || *name == '\0') ? "daemon" : name;
}

// Leading digits name an id; anything that does not read as a usable id
// (0, negative, too large) is looked up as a name. A negative id must never
// get through: -1 tells setresgid/setresuid to keep the current id, which
// would leave the process root without a word.
bool IdFromNumber(const char* name, unsigned long* id) {
  const long long value = strtoll(name, nullptr, 10);
  if (value <= 0 || value >= static_cast<long long>(UINT32_MAX)) return false;
  *id = static_cast<unsigned long>(value);
  return true;
}
}  // namespace

bool drop_privs(const char* priv_user, const char* priv_group) {
  uid_t ruid, euid, suid;
  if (getresuid(&ruid, &euid, &suid) >= 0 && euid != 0) return false;

  priv_user = OrDaemon(priv_user);
  priv_group = OrDaemon(priv_group);

  unsigned long number;
  gid_t gid;
  if (IdFromNumber(priv_group, &number)) {
    gid = static_cast<gid_t>(number);
  } else {
    const struct group* g = getgrnam(priv_group);
    if (g == nullptr) {
      perror("group lookup.");
      return false;
    }
    gid = g->gr_gid;
  }
  if (setgroups(1, &gid) != 0) {
    perror("setgroups()");
    return false;
  }
  if (setresgid(gid, gid, gid) != 0) {
    perror("setresgid()");
    return false;
  }

  uid_t uid;
  if (IdFromNumber(priv_user, &number)) {
    uid = static_cast<uid_t>(number);
  } else {
    const struct passwd* p = getpwnam(priv_user);
    if (p == nullptr) {
      perror("user lookup.");
      return false;
    }
    uid = p->pw_uid;
  }
  if (setresuid(uid, uid, uid) != 0) {
    perror("setresuid()");
    return false;
  }
  return true;
}

}  // namespace internal
}  // namespace rgb_matrix
