// The page of the browser view: HTML and script in one, served as it is.
#ifndef EMULATOR_VIEWER_HTTP_PAGE_H
#define EMULATOR_VIEWER_HTTP_PAGE_H

namespace rgb_matrix {
namespace emulator {

extern const char kHttpPage[];

}  // namespace emulator
}  // namespace rgb_matrix

#endif  // EMULATOR_VIEWER_HTTP_PAGE_H
