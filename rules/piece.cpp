#include "rules/piece.h"

namespace tav {

PieceRef currentPiece;
std::list<PieceRef> pieceList;
int32_t jokerRed = 128, jokerGreen = 255, jokerBlue = 128, jokerPhase = 0;

PieceRef Piece::Create(int32_t, int32_t, float, float, bool) { return nullptr; }
PieceRef Piece::SendCurrentTo(float, float) { return nullptr; }
void Piece::TrashCurrent() {}
void Piece::UpdateAll() {}
void Piece::ClearAll() {}
void Piece::MoveTowardTarget() {}
void Piece::Draw() {}
void Piece::Explode() {}
void Piece::RemoveIfSettled() {}
void CycleJokerColour() {}
void ResetPieces() {}

}  // namespace tav
