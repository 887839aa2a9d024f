// Level patterns: Data\Level\NNN.txt, eight lines, "1" marks a target cell.
// Board::LoadLevel itself is declared with the board.
#pragma once

#include <cstdint>
#include <string>

namespace tav {

// Decimal text of n with leading zeros up to three characters.
std::string LevelFileNumber(int32_t n);

// "Data\Level\" + LevelFileNumber(n) + ".txt"
std::string LevelFilePath(int32_t n);

}  // namespace tav
