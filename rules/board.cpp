#include "rules/board.h"

namespace tav {

Board mainBoard, titleRowA, titleRowB;

Board Board::Create(int32_t, int32_t, int32_t, int32_t) { return {}; }
void Board::Update() {}
void Board::DrawGrid() {}
void Board::HandleClick(bool) {}
bool Board::CanPlace(int32_t, int32_t) { return false; }
void Board::CheckLines() {}
void Board::ClearLine(int32_t, bool) {}
void Board::Clear() {}
int32_t CellMatch(const Board&, int32_t, int32_t) { return -1; }
void ResetBoards() {}

}  // namespace tav
