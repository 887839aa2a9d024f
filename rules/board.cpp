/*
 * Runs the play on a grid of cells: each frame Update draws the grid, explodes the lines that are
 * full, then lets a click place the current piece if its neighbours allow it. The pieces are
 * shared with pieceList, which moves and draws them, so a cell can be emptied while its piece goes
 * on exploding on the screen. Mouse, score and current piece are globals that the piece code uses
 * too.
 */
#include "rules/board.h"

#include "ui/globals.h"
#include "ui/helpers.h"
#include "ui/key_pointer.h"

namespace tav {

namespace {

// Left, Top and the cell centres in rules/board.h have 64 and 32 written out; changing this value
// alone would part the grid and the clicks from the pieces.
constexpr int32_t kCell = 64;
constexpr int32_t kGridGrey = 136;

// The title rows sit at 0.4 and 0.6 of the window height, worked out in
// single precision and truncated: 307 and 460.
constexpr int32_t kTitleRowAY = static_cast<int32_t>(static_cast<float>(windowHeight) * 0.4f);
constexpr int32_t kTitleRowBY = static_cast<int32_t>(static_cast<float>(windowHeight) * 0.6f);

Board MainBoardAtStart() { return Board::Create(448, 384, 8, 13); }
Board TitleRowAAtStart() { return Board::Create(448, kTitleRowAY, 1, 8); }
Board TitleRowBAtStart() { return Board::Create(448, kTitleRowBY, 1, 8); }

bool RowIsFull(const Board& board, int32_t r) {
    for (int32_t c = 0; c < board.cols; ++c)
        if (!board.cells[c][r]) return false;
    return true;
}

bool ColumnIsFull(const Board& board, int32_t c) {
    for (int32_t r = 0; r < board.rows; ++r)
        if (!board.cells[c][r]) return false;
    return true;
}

}  // namespace

Board mainBoard = MainBoardAtStart();
Board titleRowA = TitleRowAAtStart();
Board titleRowB = TitleRowBAtStart();

Board Board::Create(int32_t centreX, int32_t centreY, int32_t rows, int32_t cols) {
    Board board;
    board.centreX = centreX;
    board.centreY = centreY;
    board.rows = rows;
    board.cols = cols;
    board.cells.assign(cols, std::vector<PieceRef>(rows));
    return board;
}

void Board::Update() {
    CycleJokerColour();
    DrawGrid();
    // Lines first: a line completed by this frame's click explodes next frame.
    CheckLines();
    HandleClick(false);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            AddKeyTarget(Left() + kCell * c, Top() + kCell * r, kCell, kCell, TargetLook::Outline);
}

// One line more than there are cells each way. For the main board, left is 448 - 13 * 32 = 32 and
// right 32 + 832 = 864, with 14 upright lines.
void Board::DrawGrid() {
    const int32_t left = Left(), top = Top();
    const int32_t right = left + kCell * cols, bottom = top + kCell * rows;
    platform->SetColour(kGridGrey, kGridGrey, kGridGrey);
    for (int32_t c = 0; c <= cols; ++c) {
        const int32_t x = left + kCell * c;
        platform->DrawLine(x, top, x, bottom);
    }
    for (int32_t r = 0; r <= rows; ++r) {
        const int32_t y = top + kCell * r;
        platform->DrawLine(left, y, right, y);
    }
    platform->SetColour(255, 255, 255);
}

// With force the matching rule is skipped, but a taken cell or a missing current piece still stops
// the click. On the main board (left 32, top 128) a click at (100, 200) gives column 68 / 64 = 1
// and row 72 / 64 = 1.
void Board::HandleClick(bool force) {
    const int32_t left = Left(), top = Top();
    if (!MouseInRect(left, top, kCell * cols, kCell * rows)) return;
    // A point on the far edge would give 832 / 64 = 13, one past the last column; the clamp keeps
    // the index inside cells.
    const int32_t c = Clamp((mouseX - left) / kCell, 0, cols - 1);
    const int32_t r = Clamp((mouseY - top) / kCell, 0, rows - 1);
    if (leftHit == 0 || cells[c][r] || !currentPiece) return;

    // Asked before SendCurrentTo, which sets currentPiece to null and would leave nothing to
    // match.
    if (!CanPlace(c, r) && !force) {
        PlaySfx(sndRefusal);
        return;
    }
    // The cell counts as taken at once, while the piece is still flying to it.
    cells[c][r] = Piece::SendCurrentTo(CellCentreX(c), CellCentreY(r));
    AddToScore(10);
    PlaySfx(sndPlace);
}

// One mismatch refuses the cell, whatever the other sides say, and at least one match is needed.
// Verdicts 1, -1, -1, -1 pass; 1, 0, -1, -1 fail; four times -1 fails too, so even a joker cannot
// go where it touches nothing.
bool Board::CanPlace(int32_t c, int32_t r) {
    const int32_t verdicts[] = {CellMatch(*this, c + 1, r), CellMatch(*this, c - 1, r),
                                CellMatch(*this, c, r + 1), CellMatch(*this, c, r - 1)};
    bool touchesAny = false;
    for (int32_t verdict : verdicts) {
        if (verdict == 0) return false;
        if (verdict == 1) touchesAny = true;
    }
    return touchesAny;
}

// The range test comes before the lookup because CanPlace asks about column -1 or row `rows` for
// cells at the edge.
int32_t CellMatch(const Board& board, int32_t c, int32_t r) {
    if (!InRange(c, 0, board.cols - 1) || !InRange(r, 0, board.rows - 1)) return -1;
    const PieceRef& neighbour = board.cells[c][r];
    // Without a current piece there is nothing to match against.
    if (!neighbour || !currentPiece) return -1;
    if (neighbour->face == kJokerFace || currentPiece->face == kJokerFace) return 1;
    const bool sameColour = neighbour->colour == currentPiece->colour;
    const bool sameFace = neighbour->face == currentPiece->face;
    return sameColour || sameFace ? 1 : 0;
}

// A piece where a full row and a full column cross explodes twice and scores 50 each time: a row
// of 13 and a column of 8 give 650 + 400.
void Board::CheckLines() {
    for (int32_t r = 0; r < rows; ++r) {
        if (!RowIsFull(*this, r)) continue;
        ClearLine(r, false);
        PlaySfx(sndLine);
    }
    // On a one-row board every occupied column would count as full.
    if (rows > 1) {
        for (int32_t c = 0; c < cols; ++c) {
            if (!ColumnIsFull(*this, c)) continue;
            ClearLine(c, true);
            PlaySfx(sndLine);
        }
    }
    // Row pieces stayed in their cells so that crossing columns still counted as full.
    for (auto& column : cells)
        for (auto& cell : column)
            if (cell && cell->face < 0) cell = nullptr;
}

// A column can drop its pieces at once, since the rows are already checked and no two columns
// share a cell. A row must leave them for the column check, and CheckLines empties those cells at
// the end.
void Board::ClearLine(int32_t index, bool isColumn) {
    if (isColumn) {
        for (auto& cell : cells[index]) {
            if (!cell) continue;
            cell->Explode();
            cell = nullptr;
        }
        return;
    }
    for (auto& column : cells)
        if (column[index]) column[index]->Explode();
}

// Piece::ClearAll empties the list shared by all boards, so pieces in another board's cells are no
// longer moved or drawn either.
void Board::Clear() {
    for (auto& column : cells)
        for (auto& cell : column) cell = nullptr;
    Piece::ClearAll();
}

void ResetBoards() {
    mainBoard = MainBoardAtStart();
    titleRowA = TitleRowAAtStart();
    titleRowB = TitleRowBAtStart();
}

}  // namespace tav
