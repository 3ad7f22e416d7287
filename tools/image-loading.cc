#include "image-loading.h"

#include "magick-decoder.h"
#include "webp-decoder.h"

namespace tools {

bool LoadImage(const uint8_t* data, size_t size, const FitBox& box,
               std::vector<ImageFrame>* frames, std::string* error) {
  frames->clear();
  const bool ok = IsWebP(data, size)
                      ? DecodeWebP(data, size, box, frames, error)
                      : DecodeWithMagick(data, size, box, frames, error);
  if (ok && frames->empty()) {
    *error = "no image in the file";
    return false;
  }
  return ok;
}

}  // namespace tools
