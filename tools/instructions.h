// The title screen's instruction picture: the rules in a few words and small pictures.
#pragma once

#include <cairo.h>

namespace tav::assets {

// The title screen centres the picture at (448, 153.6) of the 896 x 768 window. At this
// size it stays clear of the two corner buttons (x < 64 and x > 832) and ends a little
// above the first demonstration row (y = 275).
constexpr int kInstructionsWidth = 760;
constexpr int kInstructionsHeight = 232;

void DrawInstructions(cairo_t* cr);

}  // namespace tav::assets
