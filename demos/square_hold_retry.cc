// A red square held for up to ten seconds; creating the matrix is tried up
// to three times.
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include "led-matrix.h"
#include "square-demo.h"

using rgb_matrix::RGBMatrix;

namespace {
constexpr int kAttempts = 3;
constexpr int kHoldSeconds = 10;

volatile bool running = true;

void InterruptHandler(int) { running = false; }
}  // namespace

int main(int argc, char* argv[]) {
  signal(SIGTERM, InterruptHandler);
  signal(SIGINT, InterruptHandler);
  // A closed terminal or ssh session must not leave the panel lit.
  signal(SIGHUP, InterruptHandler);

  square_demo::ExitOnVersionFlag("square_hold_retry", argc, argv);

  // Both records outlive the attempts: the first one consumes the flags, so
  // later attempts see them only through the records.
  RGBMatrix::Options options = square_demo::PanelOptions();
  rgb_matrix::RuntimeOptions runtime;
  RGBMatrix* matrix = nullptr;
  for (int attempt = 1; attempt <= kAttempts && matrix == nullptr; ++attempt) {
    matrix = RGBMatrix::CreateFromFlags(&argc, &argv, &options, &runtime, true);
    if (matrix == nullptr) {
      fprintf(stderr, "Creating canvas failed, attempt %d/3. Retrying...\n",
              attempt);
      usleep(500000);
    }
  }
  if (matrix == nullptr) {
    fprintf(stderr, "Failed to create canvas after multiple attempts.\n");
    return 1;
  }

  matrix->Clear();
  usleep(100000);
  square_demo::DrawSquare(matrix, square_demo::kStartX, square_demo::kStartY,
                          255, 0, 0);

  for (int seconds = 0; running && seconds < kHoldSeconds; ++seconds) {
    sleep(1);
  }

  matrix->Clear();
  usleep(100000);
  delete matrix;
  fprintf(stderr, "Display completed successfully.\n");
  return 0;
}
