// Pieces: the tiles that wait, fly, rest in cells and explode. Every visible
// piece is in pieceList, which moves and draws them once per frame.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

namespace tav {

inline constexpr int32_t kJokerFace = 16;
inline constexpr int32_t kExplodingFace = -1;
inline constexpr float kNotFlying = -1.0f;

struct Piece;
using PieceRef = std::shared_ptr<Piece>;

struct Piece {
    int32_t face = 0;    // 0-15 face, 16 joker, -1 exploding
    int32_t colour = 0;  // 0-5
    float x = 0, y = 0;  // current centre
    float targetX = 0;   // -1.0 when not flying
    float targetY = 0;
    int32_t fadeEndMs = 0;
    bool isTarget = false;

    // Constructs a piece, appends it to pieceList and makes it currentPiece.
    static PieceRef Create(int32_t face, int32_t colour, float x, float y, bool isTarget);
    // Sends currentPiece flying to (x, y), clears currentPiece, returns the piece.
    static PieceRef SendCurrentTo(float x, float y);
    // Discards currentPiece: +100 for a joker, -20 otherwise.
    static void TrashCurrent();
    // Moves, draws and retires every piece of pieceList, front to back.
    static void UpdateAll();
    // Drops currentPiece and empties pieceList.
    static void ClearAll();

    void MoveTowardTarget();  // one frame of flight
    void Draw();
    void Explode();
    void RemoveIfSettled();
};

extern PieceRef currentPiece;
// A std::list so that removing the visited piece leaves the walk intact.
extern std::list<PieceRef> pieceList;

extern int32_t jokerRed, jokerGreen, jokerBlue, jokerPhase;
void CycleJokerColour();

// Back to the first values: no pieces, joker colour (128, 255, 128), phase 0.
void ResetPieces();

}  // namespace tav
