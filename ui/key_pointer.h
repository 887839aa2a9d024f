// The keyboard's pointer. The arrow keys, Tab and a game controller move the game's pointer
// from one thing to click to the next, and Enter or Space clicks where it stands; both go into
// the frame's input snapshot (mouseX, mouseY, leftHit), so every screen and rule takes a key's
// click exactly as it takes the mouse's. The things to click are the ones the screen drew in
// the previous frame: every Button, and the play board's cells.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace tav {

// What shows while the pointer stands on a target: its own hover picture (a button), or an
// outline drawn around it (a cell of the board, a letter tile, which have none).
enum class TargetLook { Hover, Outline };

// Something to click in this frame: its rectangle, in game pixels.
void AddKeyTarget(int32_t left, int32_t top, int32_t width, int32_t height, TargetLook look);

// At the frame's start, after the mouse's snapshot is taken: the keys pressed since the last
// frame. A mouse that moved or pressed takes the pointer back. While the keyboard holds it,
// its position and its click (at most one a frame; the keys after a click wait for the next)
// replace the mouse's in the snapshot, and in play a bin key is a right click. (homeX, homeY)
// is where the current screen's main action stands: the pointer shows there at the first key,
// and goes there when the screen changes.
void TakeKeys(const std::vector<Key>& keys, int32_t realX, int32_t realY, int32_t mousePresses,
              int32_t homeX, int32_t homeY);

// At the frame's end, before it is shown: the outline, when the pointer stands on a target
// that has one; this frame's targets become the ones the next frame's keys move between.
void FinishKeyFrame();

// The keys taken this frame, in order: what the screens read for their own keys (the name's
// letters, Backspace and Enter).
extern std::vector<Key> frameKeys;
// Whether the keyboard holds the pointer, and where it stands.
extern bool keyPointerShown;
extern int32_t keyPointerX, keyPointerY;

void ResetKeyPointer();

}  // namespace tav
