// How Windows chooses the layout (platform/windows/layout.cpp). Both layouts have Data\ with
// the pictures, sounds and levels beside tavrimo.exe; the installer also puts the marker file
// kInstalledMarker there:
// - portable (the zip): no marker. Everything in that Data\, the score table and options too.
// - installed: the marker. Data\ is only read; the score table and options live in
//   %APPDATA%\Tavrimo, made on the first save.
#pragma once

#include <optional>
#include <string>

#include "platform/layout.h"

namespace tav {

constexpr const char* kInstalledMarker = "tavrimo-installed.txt";

// programFolder and appData as UTF-8; appData empty when unknown. Nullopt, with *error, when
// there is no Data\gfx beside the program, or an installed copy has no folder for the scores.
std::optional<Layout> ChooseLayout(const std::string& programFolder, const std::string& appData,
                                   std::string* error);

}  // namespace tav
