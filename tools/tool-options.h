// The command line every program in tools/ shares: the "--led-" flags of
// the library, then the program's own GNU-style options.
#ifndef TOOLS_TOOL_OPTIONS_H
#define TOOLS_TOOL_OPTIONS_H

#include "graphics.h"
#include "led-matrix.h"

namespace tools {

struct ToolUsage {
  const char* name;      // As the messages name the program.
  const char* synopsis;  // What follows the name on the usage line.
  const char* options;   // One line per option of the program's own.
};

// Consumes the "--led-" flags into the records. --help and --led-help print
// the usage and the matrix flags and exit 0, --version prints the name and
// the library's version and exits 0; a malformed flag exits 2.
void ParseMatrixFlags(const ToolUsage& usage, int* argc, char*** argv,
                      rgb_matrix::RGBMatrix::Options* options,
                      rgb_matrix::RuntimeOptions* runtime);

[[noreturn]] void ExitWithHelp(const ToolUsage& usage,
                               const rgb_matrix::RGBMatrix::Options& options,
                               const rgb_matrix::RuntimeOptions& runtime);
// The usage hint after a message of getopt_long's or ours; exit status 2.
[[noreturn]] void ExitBadUsage(const ToolUsage& usage);
[[noreturn]] void ExitBadValue(const ToolUsage& usage, const char* option,
                               const char* value);

// Whole-text parsers; false for anything else.
bool ParseInt(const char* text, int min, int max, int* value);
bool ParseNumber(const char* text, double* value);            // Finite.
bool ParseColor(const char* text, rgb_matrix::Color* color);  // "R,G,B"

}  // namespace tools

#endif  // TOOLS_TOOL_OPTIONS_H
