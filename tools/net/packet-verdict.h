// What became of one received packet: used, ignored as none of our
// business, or dropped for a reason worth counting.
#ifndef TOOLS_NET_PACKET_VERDICT_H
#define TOOLS_NET_PACKET_VERDICT_H

namespace net_display {

enum class Verdict {
  kUsed,
  kIgnored,  // Valid, but nothing a display acts on.
  // Drops, each counted on its own.
  kShort,      // Shorter than its fixed header.
  kMalformed,  // Wrong identifier, vector, version or field value.
  kLength,     // A length field disagrees with the packet.
  kUniverse,   // A universe, port-address or offset outside the region.
  kSequence,   // Late or repeated.
  kPriority,   // A source outranked by another.
  kPreview,    // Preview data, not for live output.
  kTooManySources,
  kPollFlood,  // Discovery requests beyond the reply rate.
  kVerdictCount
};

// The short name the statistics print.
const char* VerdictName(Verdict verdict);

inline bool IsDrop(Verdict verdict) {
  return verdict != Verdict::kUsed && verdict != Verdict::kIgnored;
}

}  // namespace net_display

#endif  // TOOLS_NET_PACKET_VERDICT_H
