// Giving up root once the hardware is set up.
#ifndef RGBMATRIX_DROP_PRIVILEGES_H
#define RGBMATRIX_DROP_PRIVILEGES_H

namespace rgb_matrix {
namespace internal {

// Switches the process to `priv_user` and `priv_group` (names or decimal ids;
// null or empty means "daemon"). Supplementary groups are reduced to exactly
// the target group first, so none of root's groups survive. Does nothing when
// the process is not root. Failures are reported through perror and leave
// the ids changed so far; returns whether the process now runs as the target.
bool drop_privs(const char* priv_user, const char* priv_group);

}  // namespace internal
}  // namespace rgb_matrix

#endif  // RGBMATRIX_DROP_PRIVILEGES_H
