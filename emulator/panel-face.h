// Where each LED of the electrical arrangement sits on the panels' face.
// Multiplexed panels wire their LEDs in fewer, longer rows than they show;
// a camera sees the face, so the pictures are laid out the way it does.
#ifndef RGBMATRIX_EMULATOR_PANEL_FACE_H
#define RGBMATRIX_EMULATOR_PANEL_FACE_H

#include <vector>

#include "panel-image.h"

namespace rgb_matrix {
namespace emulator {

class PanelFace {
 public:
  // The face of `width` x `height` electrical LEDs wired as entry
  // `multiplexing` of the multiplex mapper list (0: as they are wired).
  // REQUIRES: that entry has recorded the panel size (EditColsRows), as
  // matrix creation does; 0 <= multiplexing <= list size.
  PanelFace(int multiplexing, int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool identity() const { return face_of_.empty(); }

  // `face` (resized to the face) gets every electrical LED of `wired` at
  // its place; a face row is as long driven as the longest of its LEDs'
  // rows. Face pixels no LED sits at stay dark.
  void Show(const PanelImage &wired, PanelImage *face) const;

 private:
  int width_;
  int height_;
  std::vector<int> face_of_;  // By electrical y * width + x; -1: nowhere.
};

}  // namespace emulator
}  // namespace rgb_matrix

#endif  // RGBMATRIX_EMULATOR_PANEL_FACE_H
