#include "net-stats.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

namespace net_display {
namespace {
// Appends to line[*used..size), never past its end.
void Append(char* line, size_t size, size_t* used, const char* format, ...) {
  if (*used >= size) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(line + *used, size - *used, format, args);
  va_end(args);
  if (n > 0) *used += static_cast<size_t>(n);
}
}  // namespace

void FormatStats(const ReceiverStats& now, const ReceiverStats& before,
                 double seconds, int sources, char* line, size_t size) {
  if (size == 0) return;
  line[0] = '\0';
  size_t used = 0;
  uint64_t packets = 0;
  for (int p = 0; p < kProtocolCount; ++p) {
    packets += now.packets[p] - before.packets[p];
  }
  const uint64_t frames = now.frames - before.frames;
  Append(line, size, &used,
         "packets %llu (e131 %llu, artnet %llu, ddp %llu), frames %llu "
         "(%.1f/s), sources %d, drops",
         static_cast<unsigned long long>(packets),
         static_cast<unsigned long long>(now.packets[0] - before.packets[0]),
         static_cast<unsigned long long>(now.packets[1] - before.packets[1]),
         static_cast<unsigned long long>(now.packets[2] - before.packets[2]),
         static_cast<unsigned long long>(frames),
         seconds > 0 ? frames / seconds : 0.0, sources);
  uint64_t drops = 0;
  for (int v = 0; v < static_cast<int>(Verdict::kVerdictCount); ++v) {
    const uint64_t n = now.verdicts[v] - before.verdicts[v];
    if (n == 0 || !IsDrop(static_cast<Verdict>(v))) continue;
    drops += n;
    Append(line, size, &used, " %s %llu", VerdictName(static_cast<Verdict>(v)),
           static_cast<unsigned long long>(n));
  }
  if (drops == 0) Append(line, size, &used, " 0");
}

}  // namespace net_display
