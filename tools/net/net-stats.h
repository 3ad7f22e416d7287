// The --stats line: what came in and what was shown over an interval.
#ifndef TOOLS_NET_NET_STATS_H
#define TOOLS_NET_NET_STATS_H

#include <stddef.h>

#include "receiver.h"

namespace net_display {

// Counts since `before`, over `seconds`, into `line` (always terminated).
void FormatStats(const ReceiverStats& now, const ReceiverStats& before,
                 double seconds, int sources, char* line, size_t size);

}  // namespace net_display

#endif  // TOOLS_NET_NET_STATS_H
