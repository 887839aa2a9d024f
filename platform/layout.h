// Where the game's files are. The game asks for "Data\gfx\...", "Data\H.score" and so on in
// either of two layouts, chosen once at start-up from where the program file really is:
// - portable: Data/gfx beside the program. Everything under that Data/, the score table and
//   options included; the working directory is the program's folder.
// - installed: <program folder>/../share/games/tavrimo/Data holds the pictures, sounds and
//   levels and is only ever read; the score table and options live in the player's own folder,
//   $XDG_DATA_HOME/tavrimo (or ~/.local/share/tavrimo), made on the first save.
#pragma once

#include <optional>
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

// What the choice depends on, read from the machine once.
struct LayoutInputs {
    std::string programFolder;  // the folder that really holds the program file
    std::string xdgDataHome;    // $XDG_DATA_HOME; empty when unset
    std::string home;           // the player's home folder; empty when unknown
};

// Portable when programFolder/Data/gfx is a folder, else installed when
// programFolder/../share/games/tavrimo/Data/gfx is one. Otherwise nullopt, and *error names
// both places. The installed layout also needs an absolute XDG_DATA_HOME or home folder.
std::optional<Layout> ChooseLayout(const LayoutInputs& inputs, std::string* error);

// The layout MapPath follows; portable (the defaults above) until UseLayout is called.
void UseLayout(const Layout& layout);
const Layout& CurrentLayout();

// Start-up: makes programFolder (the working directory when empty) the working directory,
// chooses the layout from it and the environment and uses it. False, with *error, when
// ChooseLayout finds no data.
bool SettleLayout(const std::string& programFolder, std::string* error);

}  // namespace tav
