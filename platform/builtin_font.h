// The built-in 8 x 16 bitmap font, used for text when no TrueType font can be
// opened. Covers character codes 32 to 127; every one is 8 pixels wide.
#pragma once

#include <cstdint>

namespace tav {

constexpr int kBuiltinFirstCode = 32;
constexpr int kBuiltinLastCode = 127;
constexpr int kBuiltinGlyphWidth = 8;   // also the advance
constexpr int kBuiltinLineHeight = 16;  // also the glyph height; the cell starts at the line top

// The 16 rows of a glyph, top row first, high bit leftmost; nullptr for a
// code the font does not have.
const uint8_t* BuiltinGlyph(int code);

}  // namespace tav
