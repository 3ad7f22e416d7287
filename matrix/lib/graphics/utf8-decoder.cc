#include "graphics/utf8-decoder.h"

namespace rgb_matrix {
namespace {

struct LeadByte {
  int continuations;
  // Range of the first continuation byte; the others are 0x80..0xBF.
  uint8_t second_min;
  uint8_t second_max;
};

// Rejects overlong forms, surrogates and codepoints past U+10FFFF through
// the first continuation's range.
LeadByte Classify(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

uint32_t DecodeUtf8(const char** text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*text);
  const uint8_t lead = *p++;
  if (lead < 0x80) {
    *text = reinterpret_cast<const char*>(p);
    return lead;
  }
  const LeadByte kind = Classify(lead);
  uint32_t codepoint = lead & (0x7Fu >> (kind.continuations + 1));
  bool well_formed = kind.continuations > 0;
  for (int i = 0; i < kind.continuations; ++i) {
    const uint8_t min = i == 0 ? kind.second_min : 0x80;
    const uint8_t max = i == 0 ? kind.second_max : 0xBF;
    // The terminator is never in range, so a cut sequence stops on it.
    if (*p < min || *p > max) {
      well_formed = false;
      break;
    }
    codepoint = (codepoint << 6) | (*p++ & 0x3Fu);
  }
  *text = reinterpret_cast<const char*>(p);
  return well_formed ? codepoint : kReplacementCharacter;
}

}  // namespace rgb_matrix
