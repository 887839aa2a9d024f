// The fourteen target patterns of Data/Level.
#pragma once

#include <array>
#include <string>

namespace tav::assets {

constexpr int kLevelCount = 14;
constexpr int kLevelRows = 8;
constexpr int kLevelColumns = 13;

// Pattern n as eight rows of '#' (a target) and '.' (empty).
const std::array<const char*, kLevelRows>& LevelPattern(int n);

// Writes 000.txt ... 013.txt into levelDir: "1" a target, "0" empty, LF line ends.
void WriteLevels(const std::string& levelDir);

}  // namespace tav::assets
