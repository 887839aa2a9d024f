// Where the game's files are. The game asks for "Data\gfx\...", "Data\H.score" and so on in
// either of two layouts, chosen once at start-up from where the program file really is:
// - portable: Data beside the program holds everything, the score table and options
//   included; the working directory is the program's folder.
// - installed: the pictures, sounds and levels are only ever read from the installed data;
//   the score table and options live in the player's own folder, made on the first save.
// How a target tells the two apart and where its folders are is its own (SettleLayout in
// platform/<target>/layout.cpp; posix/layout_choice.h, windows/layout_choice.h).
#pragma once

#include <string>

namespace tav {

struct Layout {
    // Stand in for the leading "Data" of a game path: dataFolder for the pictures, sounds and
    // levels (Data\gfx, Data\sfx, Data\Level), playerFolder for everything else in Data\ (the
    // score table and options). Relative folders are taken from the working directory.
    std::string dataFolder = "Data";
    std::string playerFolder = "Data";
    // Whether a save may make the player's folder, and the folders above it, first.
    bool makePlayerFolder = false;
};

// The layout MapPath follows; portable (the defaults above) until UseLayout is called.
void UseLayout(const Layout& layout);
const Layout& CurrentLayout();

// Start-up: makes programFolder (UTF-8; the working directory when empty) the working
// directory, chooses the layout from it and the environment and uses it. False, with *error,
// when no data is found.
bool SettleLayout(const std::string& programFolder, std::string* error);

}  // namespace tav
