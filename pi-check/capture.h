// Standard error of a piece of code, for checks of the library's messages.
#ifndef PI_CHECK_CAPTURE_H
#define PI_CHECK_CAPTURE_H

#include <functional>
#include <string>

namespace pi_check {

// Runs `code` with file descriptor 2 sent to a memory file; gives what it
// wrote.
std::string CaptureStderr(const std::function<void()>& code);

}  // namespace pi_check

#endif  // PI_CHECK_CAPTURE_H
