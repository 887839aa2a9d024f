// The application icon: four tiles that keep the matching rule, drawn for the desktop
// (a scalable SVG and PNGs at the icon theme's sizes), for the game's own window and for the
// Windows program file.
#pragma once

#include <string>

namespace tav::assets {

// Writes <iconDir>/hicolor/<N>x<N>/apps/<id>.png for every size (the build puts the 64 x 64
// one into the program as the window's icon), the scalable SVG in
// <iconDir>/hicolor/scalable/apps/<id>.svg, and <iconDir>/tavrimo.ico, the Windows program's
// icon (16 to 256 pixels).
void WriteIcons(const std::string& iconDir);

}  // namespace tav::assets
