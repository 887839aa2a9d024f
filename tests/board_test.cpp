/*
 * Exercises placement, neighbour matching, line clearing and grid drawing by setting the shared
 * game globals and calling the board directly. A typical test lays resting pieces with Put,
 * creates a current piece, aims with Click and runs HandleClick, CheckLines or Update. It then
 * reads the cells, the score, the piece list and what the fake platform recorded. Cells and piece
 * list both own pieces, so the two are checked separately. The table loops that change a board
 * reset the globals before each row. The last test flies a piece to every cell of the three
 * boards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "rules/board.h"
#include "rules/piece.h"
#include "tests/game_fixture.h"
#include "ui/globals.h"

namespace tav {
namespace {

using Cell = std::pair<int32_t, int32_t>;  // column, row

class BoardTest : public GameTest {
protected:
    // A piece resting in a cell, listed like every placed piece, not current.
    static PieceRef Put(Board& board, Cell cell, int32_t face = 0, int32_t colour = 0,
                        bool isTarget = false) {
        const auto [c, r] = cell;
        const PieceRef piece =
            Piece::Create(face, colour, board.CellCentreX(c), board.CellCentreY(r), isTarget);
        // Create leaves the new piece current, and this line undoes that. It also drops whatever
        // piece was current before, so tests put the resting pieces first and create the current
        // one last.
        currentPiece = nullptr;
        // Overwrites the cell without looking at it. A piece put there earlier would stay in the
        // list without a cell and upset counts of the list.
        board.cells[c][r] = piece;
        return piece;
    }

    static int Occupied(const Board& board) {
        int count = 0;
        for (const auto& column : board.cells)
            for (const auto& cell : column) count += cell != nullptr;
        return count;
    }

    // Sets only the globals; nothing happens until HandleClick or Update reads them. A hits of 0
    // means a pointer without a press.
    void Click(int32_t x, int32_t y, int32_t hits = 1) {
        mouseX = x;
        mouseY = y;
        leftHit = hits;
    }
};

TEST_F(BoardTest, TheThreeBoardsStartEmptyAtTheirPlaces) {
    // Left is centreX less half the width and Top is centreY less half the height, with cells of
    // 64 pixels: for mainBoard 448 - 13 * 32 = 32 and 384 - 8 * 32 = 128.
    struct Case {
        const char* name;
        const Board& board;
        int32_t centreX, centreY, rows, cols, left, top;
    } cases[] = {
        {"mainBoard", mainBoard, 448, 384, 8, 13, 32, 128},
        {"titleRowA", titleRowA, 448, 307, 1, 8, 192, 275},
        {"titleRowB", titleRowB, 448, 460, 1, 8, 192, 428},
    };
    // Gives ResetBoards something to remove, so that the zero counts below prove the reset. The
    // cases hold references and therefore see the boards as they are afterwards.
    Put(mainBoard, {4, 4});
    ResetBoards();
    for (const auto& c : cases) {
        EXPECT_EQ(c.board.centreX, c.centreX) << c.name;
        EXPECT_EQ(c.board.centreY, c.centreY) << c.name;
        EXPECT_EQ(c.board.rows, c.rows) << c.name;
        EXPECT_EQ(c.board.cols, c.cols) << c.name;
        EXPECT_EQ(c.board.Left(), c.left) << c.name;
        EXPECT_EQ(c.board.Top(), c.top) << c.name;
        ASSERT_EQ(c.board.cells.size(), static_cast<size_t>(c.cols)) << c.name;
        for (const auto& column : c.board.cells)
            EXPECT_EQ(column.size(), static_cast<size_t>(c.rows)) << c.name;
        EXPECT_EQ(Occupied(c.board), 0) << c.name;
    }
    EXPECT_EQ(mainBoard.CellCentreX(12), 832.0f);
    EXPECT_EQ(mainBoard.CellCentreY(7), 608.0f);
}

// Each neighbour layout with the four verdicts (right, left, below, above)
// and what a click on the cell then does.
TEST_F(BoardTest, MatchingRule) {
    struct Neighbour {
        int32_t dc, dr, face, colour;
    };
    struct Case {
        const char* what;
        Cell cell;
        int32_t face, colour;  // the current piece
        std::vector<Neighbour> neighbours;
        // A verdict is 1 for a match, 0 for a neighbour that matches neither way and -1 for no
        // neighbour. A cell is allowed when at least one verdict is 1 and none is 0, so {1, 1, 1,
        // 0} is refused despite three matches.
        std::vector<int32_t> verdicts;
        bool allowed;
    } cases[] = {
        {"no neighbour on an empty board", {5, 4}, 3, 2, {}, {-1, -1, -1, -1}, false},
        {"same face", {5, 4}, 3, 2, {{1, 0, 3, 0}}, {1, -1, -1, -1}, true},
        {"same colour", {5, 4}, 3, 2, {{-1, 0, 9, 2}}, {-1, 1, -1, -1}, true},
        {"neither face nor colour", {5, 4}, 3, 2, {{0, 1, 9, 0}}, {-1, -1, 0, -1}, false},
        {"neighbour is a joker", {5, 4}, 3, 2, {{0, -1, kJokerFace, 5}}, {-1, -1, -1, 1}, true},
        {"current piece is a joker", {5, 4}, kJokerFace, 4, {{1, 0, 9, 0}}, {1, -1, -1, -1}, true},
        {"two by colour and a joker",
         {5, 4},
         3,
         2,
         {{1, 0, 7, 2}, {-1, 0, 8, 2}, {0, 1, kJokerFace, 0}},
         {1, 1, 1, -1},
         true},
        {"two by colour, a joker and one matching neither",
         {5, 4},
         3,
         2,
         {{1, 0, 7, 2}, {-1, 0, 8, 2}, {0, 1, kJokerFace, 0}, {0, -1, 9, 0}},
         {1, 1, 1, 0},
         false},
        {"four matching",
         {5, 4},
         3,
         2,
         {{1, 0, 3, 0}, {-1, 0, 3, 1}, {0, 1, 0, 2}, {0, -1, kJokerFace, 0}},
         {1, 1, 1, 1},
         true},
        {"only a diagonal neighbour", {5, 4}, 3, 2, {{1, 1, 3, 2}}, {-1, -1, -1, -1}, false},
        {"top-left corner, the edges count as no neighbour",
         {0, 0},
         3,
         2,
         {{1, 0, 3, 0}},
         {1, -1, -1, -1},
         true},
        {"bottom-right corner, a mismatch above",
         {12, 7},
         3,
         2,
         {{0, -1, 9, 0}},
         {-1, -1, -1, 0},
         false},
        {"a piece on the far edge does not wrap round",
         {0, 3},
         3,
         2,
         {{12, 0, 3, 2}},
         {-1, -1, -1, -1},
         false},
    };
    for (const auto& k : cases) {
        ResetAllGlobals();
        fake.ResetRecords();
        const auto [c, r] = k.cell;
        // In the wrap-round row, offset 12 from column 0 fills column 12 of the same row, and the
        // lookup at column -1 must not reach it.
        for (const auto& n : k.neighbours) Put(mainBoard, {c + n.dc, r + n.dr}, n.face, n.colour);
        const PieceRef current = Piece::Create(k.face, k.colour, 448, 64, false);

        // CellMatch takes no piece as an argument; it compares the cell with the current one. The
        // verdicts are therefore read before the click, which leaves no current piece when it
        // succeeds.
        const std::vector<int32_t> verdicts = {
            CellMatch(mainBoard, c + 1, r), CellMatch(mainBoard, c - 1, r),
            CellMatch(mainBoard, c, r + 1), CellMatch(mainBoard, c, r - 1)};
        EXPECT_EQ(verdicts, k.verdicts) << k.what;
        EXPECT_EQ(mainBoard.CanPlace(c, r), k.allowed) << k.what;

        // Aims at the middle of the cell: {5, 4} gives 32 + 320 + 32 = 384 and 128 + 256 + 32 =
        // 416.
        Click(mainBoard.Left() + 64 * c + 32, mainBoard.Top() + 64 * r + 32);
        mainBoard.HandleClick(false);
        if (k.allowed) {
            EXPECT_EQ(mainBoard.cells[c][r], current) << k.what;
            EXPECT_EQ(currentPiece, nullptr) << k.what;
            EXPECT_EQ(score, 10) << k.what;
            EXPECT_EQ(fake.SoundsPlayed(), std::vector<SoundId>{sndPlace}) << k.what;
        } else {
            // A refusal changes nothing but the sound.
            EXPECT_EQ(mainBoard.cells[c][r], nullptr) << k.what;
            EXPECT_EQ(currentPiece, current) << k.what;
            EXPECT_EQ(current->targetX, kNotFlying) << k.what;
            EXPECT_EQ(score, 0) << k.what;
            EXPECT_EQ(fake.SoundsPlayed(), std::vector<SoundId>{sndRefusal}) << k.what;
        }
        EXPECT_EQ(Occupied(mainBoard), static_cast<int>(k.neighbours.size() + k.allowed)) << k.what;
    }
}

TEST_F(BoardTest, CellMatchOffTheBoardOrEmptyIsNoNeighbour) {
    Piece::Create(3, 2, 448, 64, false);
    // {13, 0} and {0, 8} lie one past the last column and row, while {4, 4} is on the board but
    // empty.
    const Cell outside[] = {{-1, 0}, {13, 0}, {0, -1}, {0, 8}, {4, 4}};
    for (const auto& [c, r] : outside) EXPECT_EQ(CellMatch(mainBoard, c, r), -1) << c << "," << r;
}

TEST_F(BoardTest, ClickGeometryAndSilentNoOps) {
    constexpr Cell kNone = {-1, -1};
    struct Case {
        const char* what;
        int32_t x, y, hits;
        // With force the matching rule is skipped, which lets the geometry rows place a piece on
        // an empty board. It still does not open an occupied cell.
        bool force, occupied, hasCurrent;
        // The cell is (x - 32) / 64 and (y - 128) / 64, rounded down, and the left and top border
        // lines count as outside: x = 95 gives column 0, 96 gives column 1, 863 gives column 12,
        // and both 32 and 864 miss.
        Cell placed;
    } cases[] = {
        {"left edge", 32, 200, 1, true, false, true, kNone},
        {"top edge", 200, 128, 1, true, false, true, kNone},
        {"right edge", 864, 200, 1, true, false, true, kNone},
        {"bottom edge", 200, 640, 1, true, false, true, kNone},
        {"first pixel inside", 33, 129, 1, true, false, true, {0, 0}},
        {"last pixel of the first cell", 95, 191, 1, true, false, true, {0, 0}},
        {"first pixel of the next cell", 96, 192, 1, true, false, true, {1, 1}},
        {"last pixel inside", 863, 639, 1, true, false, true, {12, 7}},
        {"two presses still place", 500, 300, 2, true, false, true, {7, 2}},
        {"no press", 500, 300, 0, true, false, true, kNone},
        {"occupied cell, forced", 500, 300, 1, true, true, true, kNone},
        {"occupied cell", 500, 300, 1, false, true, true, kNone},
        {"no current piece", 500, 300, 1, false, false, false, kNone},
        {"no current piece, forced", 500, 300, 1, true, false, false, kNone},
    };
    for (const auto& k : cases) {
        ResetAllGlobals();
        fake.ResetRecords();
        // The point 500, 300 falls in column 468 / 64 = 7 and row 172 / 64 = 2, right on the
        // resident.
        const PieceRef resident = k.occupied ? Put(mainBoard, {7, 2}) : nullptr;
        const PieceRef current = k.hasCurrent ? Piece::Create(1, 1, 448, 64, false) : nullptr;
        Click(k.x, k.y, k.hits);
        mainBoard.HandleClick(k.force);

        if (k.placed == kNone) {
            // A refused match plays a sound, but these clicks stay silent, even on an occupied
            // cell without force.
            EXPECT_TRUE(fake.sounds.empty()) << k.what;
            EXPECT_EQ(score, 0) << k.what;
            EXPECT_EQ(currentPiece, current) << k.what;
            EXPECT_EQ(Occupied(mainBoard), k.occupied ? 1 : 0) << k.what;
            if (resident) {
                EXPECT_EQ(mainBoard.cells[7][2], resident) << k.what;
            }
            continue;
        }
        const auto [c, r] = k.placed;
        EXPECT_EQ(mainBoard.cells[c][r], current) << k.what;
        EXPECT_EQ(Occupied(mainBoard), 1) << k.what;
        EXPECT_EQ(currentPiece, nullptr) << k.what;
        // The cell holds the piece at once, while the piece gets the cell's centre as its flight
        // target: column 7 gives 64 + 448 = 512.
        EXPECT_EQ(current->targetX, static_cast<float>(64 + 64 * c)) << k.what;
        EXPECT_EQ(current->targetY, static_cast<float>(160 + 64 * r)) << k.what;
        EXPECT_EQ(pieceList.back(), current) << "the placed piece stays listed: " << k.what;
        EXPECT_EQ(score, 10) << k.what;
        EXPECT_EQ(fake.SoundsPlayed(), std::vector<SoundId>{sndPlace}) << k.what;
    }
}

TEST_F(BoardTest, LineClearing) {
    struct Case {
        const char* what;
        Board& board;
        std::vector<int32_t> fullRows, fullColumns;
        std::vector<Cell> extra, missing;
        // A piece explodes once for each full line through it, and each line makes one sound: a
        // crossing row and column give 13 + 8 = 21 explosions from 20 pieces. For the column
        // beside the short row, 12 row pieces less the one shared with the column leave 11.
        int explosions, lineSounds, left;
    } cases[] = {
        {"a row", mainBoard, {3}, {}, {}, {}, 13, 1, 0},
        {"a column", mainBoard, {}, {5}, {}, {}, 8, 1, 0},
        {"the rightmost column", mainBoard, {}, {12}, {}, {}, 8, 1, 0},
        {"a row and a column at once", mainBoard, {2}, {5}, {}, {}, 21, 2, 0},
        {"two rows", mainBoard, {0, 7}, {}, {}, {}, 26, 2, 0},
        {"a row one short", mainBoard, {0}, {}, {{4, 5}}, {{12, 0}}, 0, 0, 13},
        {"a column beside a row one short", mainBoard, {1}, {0}, {}, {{12, 1}}, 8, 1, 11},
        {"a full one-row board", titleRowA, {0}, {}, {}, {}, 8, 1, 0},
        {"a one-row board never clears columns",
         titleRowB,
         {},
         {},
         {{0, 0}, {3, 0}, {7, 0}},
         {},
         0,
         0,
         3},
    };
    for (const auto& k : cases) {
        ResetAllGlobals();
        fake.ResetRecords();
        // The set keeps one entry where a row and a column cross, so that cell gets a single
        // piece. Missing cells are erased last, after the lines are filled in.
        std::set<Cell> cells(k.extra.begin(), k.extra.end());
        for (int32_t r : k.fullRows)
            for (int32_t c = 0; c < k.board.cols; ++c) cells.insert({c, r});
        for (int32_t c : k.fullColumns)
            for (int32_t r = 0; r < k.board.rows; ++r) cells.insert({c, r});
        for (const auto& cell : k.missing) cells.erase(cell);
        for (const auto& cell : cells) Put(k.board, cell);

        // Both lines of a crossing must be found full in this one call; emptying the row before
        // the column is judged would leave the column one short.
        k.board.CheckLines();
        EXPECT_EQ(score, 50 * k.explosions) << k.what;
        EXPECT_EQ(fake.SoundsPlayed(), std::vector<SoundId>(k.lineSounds, sndLine)) << k.what;
        EXPECT_EQ(Occupied(k.board), k.left) << k.what;
        // Exploded pieces leave their cells but stay listed to fade out.
        EXPECT_EQ(pieceList.size(), cells.size()) << k.what;
        for (const auto& column : k.board.cells)
            for (const auto& cell : column)
                if (cell) {
                    EXPECT_GE(cell->face, 0) << k.what;
                }
    }
}

TEST_F(BoardTest, TheCrossingPieceExplodesTwiceButCountsAsATargetOnce) {
    targetsLeft = 1;
    for (int32_t c = 0; c < 13; ++c)
        if (c != 5) Put(mainBoard, {c, 2});
    for (int32_t r = 0; r < 8; ++r)
        if (r != 2) Put(mainBoard, {5, r});
    // A weak_ptr watches the piece without keeping it alive, so its expiry at the end shows that
    // no cell or list still owns it.
    const std::weak_ptr<Piece> crossing = Put(mainBoard, {5, 2}, 0, 0, true);
    nowMs = 7000;

    mainBoard.CheckLines();
    // 13 row and 8 column explosions at 50 points each make 1050, with the crossing piece paid
    // twice.
    EXPECT_EQ(score, 1050);
    EXPECT_EQ(targetsLeft, 0);
    EXPECT_EQ(crossing.lock()->face, kExplodingFace);
    EXPECT_EQ(crossing.lock()->fadeEndMs, 9000);
    EXPECT_EQ(Occupied(mainBoard), 0);

    // The fading pieces leave the list in the first frame after their fade.
    nowMs = 9000;
    Piece::UpdateAll();
    // 13 + 8 - 1 pieces are still listed, since removal takes a clock strictly past fadeEndMs.
    EXPECT_EQ(pieceList.size(), 20u);
    nowMs = 9001;
    Piece::UpdateAll();
    EXPECT_TRUE(pieceList.empty());
    EXPECT_TRUE(crossing.expired());
}

TEST_F(BoardTest, UpdateChecksLinesBeforeTheClickSoALineExplodesNextFrame) {
    // Twelve of the thirteen cells in the top row get colour 1, the colour of the coming piece, so
    // the click matches the left neighbour and completes the row.
    for (int32_t c = 0; c < 12; ++c) Put(mainBoard, {c, 0}, c, 1);
    const PieceRef last = Piece::Create(3, 1, 448, 64, false);
    Click(12 * 64 + 32 + 10, 128 + 10);
    nowMs = 1000;

    mainBoard.Update();
    EXPECT_EQ(mainBoard.cells[12][0], last);
    EXPECT_EQ(score, 10);
    EXPECT_EQ(fake.SoundsPlayed(), std::vector<SoundId>{sndPlace});
    EXPECT_EQ(jokerGreen, 251) << "the joker colour steps once a frame";
    EXPECT_EQ(fake.DrawsOf(DrawRecord::Line).size(), 14u + 9u);
    Piece::UpdateAll();
    EXPECT_NE(last->targetX, kNotFlying) << "still on its way to the cell";

    fake.ResetRecords();
    // With no press, the second frame can only clear the line. The last piece is still in flight,
    // so a row counts as full by its cells and not by where its pieces have got to.
    leftHit = 0;
    nowMs += 16;
    mainBoard.Update();
    EXPECT_EQ(score, 10 + 13 * 50);
    EXPECT_EQ(fake.SoundsPlayed(), std::vector<SoundId>{sndLine});
    EXPECT_EQ(Occupied(mainBoard), 0);
    EXPECT_EQ(last->face, kExplodingFace);
}

TEST_F(BoardTest, ClearEmptiesTheCellsAndDropsEveryPiece) {
    const std::weak_ptr<Piece> resting = Put(mainBoard, {0, 0});
    const std::weak_ptr<Piece> current = Piece::Create(2, 2, 448, 64, false);
    // Empties the list and the current piece but no cell, so only the resting piece outlives it.
    Piece::ClearAll();
    EXPECT_FALSE(resting.expired()) << "a cell keeps its piece alive";
    EXPECT_TRUE(current.expired());

    Put(mainBoard, {5, 5});
    Piece::Create(2, 2, 448, 64, false);
    // Board::Clear goes further: it empties the cells, including the one still filled from the
    // first half, as well as the list and the current piece.
    mainBoard.Clear();
    EXPECT_EQ(Occupied(mainBoard), 0);
    EXPECT_EQ(currentPiece, nullptr);
    EXPECT_TRUE(pieceList.empty());
    EXPECT_TRUE(resting.expired());
}

TEST_F(BoardTest, DrawGridDrawsGreyLinesIncludingTheOuterEdges) {
    struct Case {
        const char* name;
        Board& board;
        int32_t left, top, right, bottom;
    } cases[] = {
        {"mainBoard", mainBoard, 32, 128, 864, 640},
        {"titleRowA", titleRowA, 192, 275, 704, 339},
        {"titleRowB", titleRowB, 192, 428, 704, 492},
    };
    for (const auto& k : cases) {
        fake.ResetRecords();
        k.board.DrawGrid();
        std::vector<std::vector<float>> expected;
        // Both loops include the far edge, so 13 columns give 14 x values from 32 to 864. Vertical
        // lines come first because the comparison below also fixes the drawing order.
        for (int32_t x = k.left; x <= k.right; x += 64)
            expected.push_back({float(x), float(k.top), float(x), float(k.bottom)});
        for (int32_t y = k.top; y <= k.bottom; y += 64)
            expected.push_back({float(k.left), float(y), float(k.right), float(y)});
        std::vector<std::vector<float>> drawn;
        for (const auto& line : fake.DrawsOf(DrawRecord::Line)) {
            drawn.push_back({line.x, line.y, line.x2, line.y2});
            EXPECT_EQ((std::vector<int>{line.r, line.g, line.b}),
                      (std::vector<int>{136, 136, 136}));
        }
        EXPECT_EQ(drawn, expected) << k.name;
        EXPECT_EQ(drawn.size(), static_cast<size_t>(k.board.cols + 1 + k.board.rows + 1));
        EXPECT_EQ(fake.draws.size(), drawn.size()) << "nothing but lines";
        // The colour has to be white again afterwards, or later draws would inherit the grey.
        EXPECT_EQ((std::vector<int>{fake.colourR, fake.colourG, fake.colourB}),
                  (std::vector<int>{255, 255, 255}));
    }
}

}  // namespace
}  // namespace tav

namespace tav {
namespace {

// A flight whose distance is exactly 8 + 16k pixels would never snap; every
// flight the game makes (from the top centre to any cell of the three boards)
// must land, and in the frames its length promises.
TEST_F(GameTest, EveryFlightFromTheTopCentreLands) {
    for (Board* board : {&mainBoard, &titleRowA, &titleRowB}) {
        for (int32_t c = 0; c < board->cols; ++c) {
            for (int32_t r = 0; r < board->rows; ++r) {
                Piece::ClearAll();
                Piece::Create(0, 0, 448, 64, false);
                const float tx = board->CellCentreX(c), ty = board->CellCentreY(r);
                PieceRef piece = Piece::SendCurrentTo(tx, ty);
                // A step covers 16 pixels: straight down to the top middle cell of mainBoard is
                // 160 - 64 = 96 pixels, so 96 / 16 + 2 allows 8 calls.
                const int expected =
                    static_cast<int>(std::hypot(tx - 448.0f, ty - 64.0f) / 16.0f) + 2;
                int calls = 0;
                // Landing sets targetX back to kNotFlying, which ends the loop. The limit of 1000
                // turns a flight that never lands into a failed check instead of an endless test.
                while (piece->targetX != kNotFlying && calls < 1000) {
                    piece->MoveTowardTarget();
                    ++calls;
                }
                EXPECT_LE(calls, expected)
                    << "cell " << c << "," << r << " of a board at y " << board->centreY;
                // Exact equality needs the landing to snap to the target, since summed float steps
                // seldom hit it.
                EXPECT_EQ(piece->x, tx);
                EXPECT_EQ(piece->y, ty);
            }
        }
    }
}

}  // namespace
}  // namespace tav
