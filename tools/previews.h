// Pictures for judging the assets by eye, never shipped: a contact sheet of every frame
// and mock-ups of the title, play and name-entry screens composed from the written files
// the way the game draws them.
#pragma once

#include <string>

namespace tav::assets {

void WritePreviews(const std::string& dataDir, const std::string& outDir);

}  // namespace tav::assets
