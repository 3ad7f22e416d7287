// What the option validation and the flag help share.
#ifndef RGBMATRIX_OPTIONS_INTERNAL_H
#define RGBMATRIX_OPTIONS_INTERNAL_H

#include <string>

#include "multiplex-mappers-internal.h"

namespace rgb_matrix {

// "1=<name>; 2=<name>; ..." in list order; "" for an empty list. Each entry
// is cut at 255 characters.
std::string CreateAvailableMultiplexString(const internal::MuxMapperList& m);

}  // namespace rgb_matrix

#endif  // RGBMATRIX_OPTIONS_INTERNAL_H
