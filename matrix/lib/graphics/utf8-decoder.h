// UTF-8 to codepoints, as the Unicode standard's well-formed byte sequences.
#ifndef RGBMATRIX_UTF8_DECODER_H
#define RGBMATRIX_UTF8_DECODER_H

#include <stdint.h>

namespace rgb_matrix {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the codepoint at *text and moves *text past it. An ill-formed
// sequence gives one kReplacementCharacter for its longest well-formed
// prefix (at least one byte), so decoding goes on at the byte that broke it.
// REQUIRES: **text is not the terminator. Never reads past the terminator.
uint32_t DecodeUtf8(const char** text);

}  // namespace rgb_matrix

#endif  // RGBMATRIX_UTF8_DECODER_H
