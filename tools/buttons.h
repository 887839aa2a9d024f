// The 64 x 64 image buttons: one body style with a plain and a highlighted (under the
// pointer) look, and the icons drawn on it. Each function draws one cell whose top-left
// corner is the current origin.
#pragma once

#include <cairo.h>

namespace tav::assets {

enum class Icon {
    Discard,       // a delete key with a cross: ends a game, removes the last letter
    Ok,            // "OK"
    Instructions,  // a question mark with a way back
    Trophy,        // the high-score table
    Power,         // leaves the program
    Bin,           // discards the tile in hand
};

void DrawButton(cairo_t* cr, Icon icon, bool hover);

// Volume button: level 0 full, 1 two thirds, 2 one third, 3 silent.
void DrawVolumeButton(cairo_t* cr, int level, bool hover);

}  // namespace tav::assets
