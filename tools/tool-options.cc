#include "tool-options.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace tools {

void ParseMatrixFlags(const ToolUsage& usage, int* argc, char*** argv,
                      rgb_matrix::RGBMatrix::Options* options,
                      rgb_matrix::RuntimeOptions* runtime) {
  // The parser refuses --led-help like a bad flag; here it asks for help.
  for (int i = 1; i < *argc && strcmp((*argv)[i], "--") != 0; ++i) {
    if (strcmp((*argv)[i], "--led-help") == 0) {
      ExitWithHelp(usage, *options, *runtime);
    }
    if (strcmp((*argv)[i], "--version") == 0) {
      printf("%s (rgbmatrix) %s\n", usage.name, rgb_matrix::LibraryVersion());
      exit(0);
    }
  }
  if (!rgb_matrix::ParseOptionsFromFlags(argc, argv, options, runtime, true)) {
    ExitBadUsage(usage);
  }
}

void ExitWithHelp(const ToolUsage& usage,
                  const rgb_matrix::RGBMatrix::Options& options,
                  const rgb_matrix::RuntimeOptions& runtime) {
  printf("usage: %s %s\n%s\nMatrix flags:\n", usage.name, usage.synopsis,
         usage.options);
  rgb_matrix::PrintMatrixFlags(stdout, options, runtime);
  exit(0);
}

void ExitBadUsage(const ToolUsage& usage) {
  fprintf(stderr, "Try '%s --help' for more information.\n", usage.name);
  exit(2);
}

void ExitBadValue(const ToolUsage& usage, const char* option,
                  const char* value) {
  fprintf(stderr, "%s: invalid value '%s' for --%s\n", usage.name, value,
          option);
  ExitBadUsage(usage);
}

bool ParseInt(const char* text, int min, int max, int* value) {
  char* end;
  errno = 0;
  const long n = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || n < min || n > max) {
    return false;
  }
  *value = static_cast<int>(n);
  return true;
}

bool ParseNumber(const char* text, double* value) {
  char* end;
  errno = 0;
  const double n = strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !isfinite(n)) return false;
  *value = n;
  return true;
}

bool ParseColor(const char* text, rgb_matrix::Color* color) {
  int channel[3];
  const char* start = text;
  for (int i = 0; i < 3; ++i) {
    const char* comma = strchr(start, ',');
    const bool last = i == 2;
    if ((comma == nullptr) != last) return false;
    const size_t length = last ? strlen(start) : size_t(comma - start);
    char part[8];
    if (length == 0 || length >= sizeof(part)) return false;
    memcpy(part, start, length);
    part[length] = '\0';
    if (!ParseInt(part, 0, 255, &channel[i])) return false;
    start = comma + 1;
  }
  *color = rgb_matrix::Color(channel[0], channel[1], channel[2]);
  return true;
}

}  // namespace tools
