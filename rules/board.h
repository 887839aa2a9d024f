// Boards: grids of 64-pixel cells centred on a point. A board places the
// current piece under the matching rule, clears full lines and draws its grid.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/piece.h"

namespace tav {

struct Board {
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t rows = 0;
    int32_t cols = 0;
    // Indexed [column][row]; an empty cell holds nullptr.
    std::vector<std::vector<PieceRef>> cells;

    static Board Create(int32_t centreX, int32_t centreY, int32_t rows, int32_t cols);

    int32_t Left() const { return centreX - cols * 32; }
    int32_t Top() const { return centreY - rows * 32; }
    float CellCentreX(int32_t c) const { return static_cast<float>(Left() + 64 * c + 32); }
    float CellCentreY(int32_t r) const { return static_cast<float>(Top() + 64 * r + 32); }

    // One frame of the play board: joker colour, grid, line check, click.
    void Update();
    void DrawGrid();
    void HandleClick(bool force);
    bool CanPlace(int32_t c, int32_t r);
    void CheckLines();
    void ClearLine(int32_t index, bool isColumn);
    // Empties every cell, then Piece::ClearAll.
    void Clear();
    // Places the target pieces of level file n (storage/level_file.cpp).
    void LoadLevel(int32_t n);
};

// Verdict of one neighbour against currentPiece: -1 none, 0 mismatch, 1 match.
int32_t CellMatch(const Board& board, int32_t c, int32_t r);

extern Board mainBoard;  // 13 x 8 at (448, 384)
extern Board titleRowA;  // 8 x 1 at (448, 307)
extern Board titleRowB;  // 8 x 1 at (448, 460)

// Recreates the three boards empty.
void ResetBoards();

}  // namespace tav
