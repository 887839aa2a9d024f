#include "storage/level_file.h"

#include "rules/board.h"

namespace tav {

std::string LevelFileNumber(int32_t) { return ""; }
std::string LevelFilePath(int32_t) { return ""; }
void Board::LoadLevel(int32_t) {}

}  // namespace tav
