// Tavrimo's loop in a browser. The page owns the loop: the browser calls a frame function once
// per animation frame, and a game frame runs only when the 16 ms timer has ticked since the
// previous one, as the desktop's wait does (every tick that passed is used up, none is caught
// up), so the game keeps its pace on 60, 120 or 144 Hz screens.
//
// A page has no reliable end: the tab may simply be closed. So here the table is saved as soon
// as a name enters it and the options byte as soon as the volume changes, each copied to the
// browser's storage at once, besides the saves at the end that every target makes.
//
// This is the game's frame loop (shell/frame_loop.h) handed to the page, the browser's
// counterpart of the desktop's main(), so it is built into the program, not the platform's
// library (cmake/web.cmake).
#pragma once

namespace tav {

class BrowserPlatform;

// The player's files come from the browser's storage, which the page began to read as it
// loaded; on a new browser profile that read can answer well after the program could start.
// So this opens the game (window, pictures, font, sounds) on `browser` at once, in tasks of
// their own (browser_loop.cpp), and the rest of the start waits for the files only if they are
// not there by then. The late files (the
// sounds, the levels, the font) come after the first frame: until then the title runs and the
// player's input waits (BrowserPlatform). The browser goes on with the loop after this returns
// what main() returns; `browser` has to outlive it.
int RunInBrowser(BrowserPlatform& browser);

}  // namespace tav
