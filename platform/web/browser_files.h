// Where the game's files are in the browser's file system, and keeping the player's files.
//
// The page preloads the pictures, sounds and levels into kSharedData, the installed layout's
// place for them seen from the program's folder "/", and mounts the browser's IndexedDB copy
// of the player's files at kPlayerRoot (set as XDG_DATA_HOME, so H.score and OPT are in
// kPlayerRoot/tavrimo/), filled from IndexedDB before the program starts.
#pragma once

namespace tav {

inline constexpr const char* kSharedData = "/share/games/tavrimo/Data";
inline constexpr const char* kPlayerRoot = "/save";
// The font the site carries, as its glyph files beside this name (platform/web/font_glyphs.cpp).
inline constexpr const char* kBundledFontFile = "/share/fonts/LiberationSans-Regular.ttf";

// Copies the player's folder to IndexedDB. A write is only in memory until then; the copy
// runs in the background and a second call while one runs queues one more copy.
void SyncPlayerFiles();

}  // namespace tav
