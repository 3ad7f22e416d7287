// The drawing surface every drawable object implements.
#ifndef RGBMATRIX_CANVAS_H
#define RGBMATRIX_CANVAS_H

#include <stdint.h>

namespace rgb_matrix {

// The order of the virtual operations is part of the interface; keep it.
class Canvas {
 public:
  virtual ~Canvas() {}
  virtual int width() const = 0;
  virtual int height() const = 0;
  // x runs along the width, y along the height, both from 0. Coordinates
  // outside the canvas are ignored.
  virtual void SetPixel(int x, int y, uint8_t red, uint8_t green,
                        uint8_t blue) = 0;
  virtual void Clear() = 0;
  virtual void Fill(uint8_t red, uint8_t green, uint8_t blue) = 0;
};

}  // namespace rgb_matrix

#endif  // RGBMATRIX_CANVAS_H
