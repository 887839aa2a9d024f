// Start-up, the frame loop and the program's end.
//
// A frame, in order: clear to white; sample the clock into nowMs and the
// pointer and press counts into the frame-input snapshot; move hoverNow into
// hoverPrev; the exit button (a click ends the program at once); the volume
// button; the handler of the current screen; show the frame; wait for the
// 16 ms timer; then Escape or a close request end the program.
#pragma once

#include <string>

namespace tav {

class Platform;

// Every global of the game back to its first value (start-up and tests).
void ResetAllGlobals();

// Start-up: working folder, window, images, font, sounds, options, scores,
// exit hooks. False (after one line on standard error) when a resource or
// the window cannot be had; nothing has been written then.
bool StartUp(Platform& machine);

// One whole frame, including the timer wait. False when the program ends.
bool RunFrame();

// Font path: the value of "windir" (unset counts as empty) + "\\fonts\\Arial.ttf".
std::string FontPath();

// The exit hooks in reverse order of registration: SaveOptions, SaveScores.
void RunExitHooks();

}  // namespace tav
