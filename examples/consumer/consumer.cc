// The smallest application of the installed library: a green square in the
// top left corner of a panel given by the "--led-" flags, held for
// --hold-ms milliseconds (default 1000).
#include <rgbmatrix/led-matrix.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
  rgb_matrix::RGBMatrix* matrix =
      rgb_matrix::RGBMatrix::CreateFromFlags(&argc, &argv);
  if (matrix == nullptr) return 1;
  int hold_ms = 1000;
  if (argc == 2 && strncmp(argv[1], "--hold-ms=", 10) == 0) {
    hold_ms = atoi(argv[1] + 10);
  }
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) matrix->SetPixel(x, y, 0, 255, 0);
  }
  printf("rgbmatrix %s: %d x %d LEDs\n", rgb_matrix::LibraryVersion(),
         matrix->width(), matrix->height());
  fflush(stdout);
  usleep(hold_ms * 1000);
  delete matrix;
  return 0;
}
