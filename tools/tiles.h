// The playing pieces: tile faces with their symbols and letters, the colour overlays,
// the joker and the target glow. Every function draws one 64 x 64 cell whose top-left
// corner is the current origin, so callers may translate and scale to draw miniatures.
#pragma once

#include <cairo.h>

#include "tools/canvas.h"

namespace tav::assets {

constexpr int kFaceCount = 16;
constexpr int kColourCount = 6;
constexpr int kGlowSize = 96;

// The six tile colours, from the Okabe-Ito palette that stays apart under the common
// colour-vision deficiencies.
Rgb TileColour(int colour);

// Neutral tile with its symbol and, unless left out for miniatures, the letter 'A' + face.
// A face outside 0..15 gives the bare tile, for pictures that draw their own symbol.
void DrawTileFace(cairo_t* cr, int face, bool withLetter = true);
void DrawColourOverlay(cairo_t* cr, int colour);  // rim and translucent wash
void DrawJoker(cairo_t* cr);                      // light, so that the game can tint it
void DrawGlow(cairo_t* cr);                       // kGlowSize square, centred on the cell centre

// The symbol alone, painted in the current source, centred on the current origin with a
// half-size of about one unit (callers scale).
void DrawSymbol(cairo_t* cr, int face);

}  // namespace tav::assets
