// The game's picture files: which cells each holds and in what order.
#pragma once

#include <string>

namespace tav::assets {

// Writes every picture of Data/gfx into gfxDir.
void WriteImages(const std::string& gfxDir, int density = 1);

}  // namespace tav::assets
