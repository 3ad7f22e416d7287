#include "packet-verdict.h"

namespace net_display {

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kUsed:
      return "used";
    case Verdict::kIgnored:
      return "ignored";
    case Verdict::kShort:
      return "short";
    case Verdict::kMalformed:
      return "malformed";
    case Verdict::kLength:
      return "length";
    case Verdict::kUniverse:
      return "universe";
    case Verdict::kSequence:
      return "sequence";
    case Verdict::kPriority:
      return "priority";
    case Verdict::kPreview:
      return "preview";
    case Verdict::kTooManySources:
      return "sources";
    case Verdict::kPollFlood:
      return "poll-flood";
    case Verdict::kVerdictCount:
      break;
  }
  return "?";
}

}  // namespace net_display
