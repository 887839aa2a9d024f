// How Linux chooses the layout (platform/posix/layout.cpp):
// - portable: Data/gfx beside the program;
// - installed: <program folder>/../share/games/tavrimo/Data holds the pictures, sounds and
//   levels; the score table and options live in $XDG_DATA_HOME/tavrimo (or
//   ~/.local/share/tavrimo), made on the first save.
#pragma once

#include <optional>
#include <string>

#include "platform/layout.h"

namespace tav {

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

}  // namespace tav
