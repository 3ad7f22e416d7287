// Pixel mappers describe another arrangement of the pixels a matrix already
// has: rotated, mirrored, folded or stacked panels. They only compute
// coordinates; the matrix applies them to its pixel designator map.
#ifndef RGBMATRIX_PIXEL_MAPPER_H
#define RGBMATRIX_PIXEL_MAPPER_H

#include <stddef.h>

#include <string>
#include <vector>

namespace rgb_matrix {

class PixelMapper {
 public:
  virtual ~PixelMapper() {}

  // Shown to users and, lower-cased, the registry key. Lives as long as the
  // process.
  virtual const char* GetName() const = 0;

  // Configures the mapper before use. `parameter_string` is the text after
  // the colon of a configuration entry: NULL without a colon, "" when the
  // colon ends the entry. Returns false, after printing the reason to
  // stderr, when the mapper cannot work with these values.
  virtual bool SetParameters(int chain, int parallel,
                             const char* parameter_string) {
    (void)chain;
    (void)parallel;
    (void)parameter_string;
    return true;
  }

  // The visible size for the given matrix size; false when the mapper cannot
  // be applied to it. The outputs may be written even then.
  virtual bool GetSizeMapping(int matrix_width, int matrix_height,
                              int* visible_width,
                              int* visible_height) const = 0;

  // The matrix pixel that visible pixel (visible_x, visible_y) shows.
  // REQUIRES: the visible pixel lies inside the size GetSizeMapping gave for
  // this matrix size. Outputs may be left unwritten for unmapped pixels.
  virtual void MapVisibleToMatrix(int matrix_width, int matrix_height,
                                  int visible_x, int visible_y, int* matrix_x,
                                  int* matrix_y) const = 0;
};

// Adds an application's mapper to the process-wide registry. A mapper whose
// name equals an existing one ignoring ASCII case replaces it.
// REQUIRES: mapper != NULL and lives until the process ends.
void RegisterPixelMapper(PixelMapper* mapper);

// Names of all registered mappers, ordered by their lower-cased names.
std::vector<std::string> GetAvailablePixelMappers();

// The registered mapper called `name` (ASCII case ignored), configured with
// the other arguments; NULL after a message when there is no such mapper or
// it refuses the parameters. Each name has one shared instance: a later call
// reconfigures what an earlier one returned. Never delete the result.
const PixelMapper* FindPixelMapper(const char* name, int chain, int parallel,
                                   const char* parameter = NULL);

}  // namespace rgb_matrix

#endif  // RGBMATRIX_PIXEL_MAPPER_H
