// Tells the board which panel a matrix drives, before the panel lines are
// set up, and that the matrix is gone, after its last (dark) scan-out.
// A Pi has nobody to tell. The emulated board plugs in a model of that panel
// (emulator/configured-panel.cc), so that a program run on a PC shows its
// picture without doing anything for it.
#ifndef RGBMATRIX_CONFIGURED_PANEL_HOOK_H
#define RGBMATRIX_CONFIGURED_PANEL_HOOK_H

#include "led-matrix.h"

namespace rgb_matrix {
namespace internal {

#if defined(MATRIX_BACKEND_EMULATED)
// `options` with the geometry as the multiplex mapper rewrote it.
void PanelConfigured(const RGBMatrix::Options& options);
void PanelReleased();
#else
inline void PanelConfigured(const RGBMatrix::Options&) {}
inline void PanelReleased() {}
#endif

}  // namespace internal
}  // namespace rgb_matrix

#endif  // RGBMATRIX_CONFIGURED_PANEL_HOOK_H
