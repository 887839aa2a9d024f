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

// Start-up: OpenGame, then LoadPlayerFiles. False (after one line on standard
// error) when a resource or the window cannot be had; nothing has been written
// then.
bool StartUp(Platform& machine);

// Start-up in its two parts, for a target whose player's files may arrive only
// while the first part runs (the browser's copy of them). OpenGame: working
// folder, window, images, font, sounds; it reads and writes no player's file.
// LoadPlayerFiles: leftover saves removed, options, scores, exit hooks.
bool OpenGame(Platform& machine);
void LoadPlayerFiles();

// OpenGame in its own two parts, for a target that lets its host go on between
// them (the browser draws its page): OpenGameWindow (globals reset, working folder,
// window) and LoadGameMedia (images, font, sounds). OpenGame runs both in turn.
bool OpenGameWindow(Platform& machine);
bool LoadGameMedia(Platform& machine);

// One whole frame, including the timer wait. False when the program ends.
bool RunFrame();

// Font path: the value of "windir" (unset counts as empty) + "\\fonts\\Arial.ttf".
std::string FontPath();

// The exit hooks in reverse order of registration: SaveOptions, SaveScores.
void RunExitHooks();

}  // namespace tav
