/*
 * Checks how a level number becomes a text file path and how that file's characters become target
 * pieces on the board. The loading tests write their files through the StorageTest fixture, call
 * mainBoard.LoadLevel and then compare shared globals that have to agree: the cells of mainBoard,
 * pieceList and targetsLeft. A character's position in its line gives the column, and the line
 * gives the row. Loading adds to what the board already holds, so a test that loads one filled
 * level after another must reset boards and pieces in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

#include "rules/board.h"
#include "rules/piece.h"
#include "storage/level_file.h"
#include "tests/storage_fixture.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

using Cell = std::pair<int, int>;  // column, row

TEST(LevelFileNumber, PadsWithZerosToThreeCharacters) {
    // Three is a minimum width, not a limit: 1234 keeps its four digits.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "000"}, {7, "007"}, {13, "013"}, {42, "042"}, {100, "100"}, {1234, "1234"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(LevelFileNumber(n), text) << n;
}

TEST(LevelFilePath, IsTheNumberedTextFileInTheLevelFolder) {
    EXPECT_EQ(LevelFilePath(0), "Data\\Level\\000.txt");
    EXPECT_EQ(LevelFilePath(1), "Data\\Level\\001.txt");
    EXPECT_EQ(LevelFilePath(13), "Data\\Level\\013.txt");
}

class LevelFileTest : public StorageTest {
protected:
    // The cells of mainBoard that hold a piece.
    static std::set<Cell> FilledCells() {
        std::set<Cell> filled;
        for (int c = 0; c < mainBoard.cols; ++c)
            for (int r = 0; r < mainBoard.rows; ++r)
                if (mainBoard.cells[c][r]) filled.emplace(c, r);
        return filled;
    }
};

// The ending follows the last line too, so "101" and "010" give "101\n010\n". Cases without a
// final LF are therefore written as plain strings.
std::string Lines(std::initializer_list<const char*> lines, const char* ending = "\n") {
    std::string text;
    for (const char* line : lines) text += std::string(line) + ending;
    return text;
}

TEST_F(LevelFileTest, EveryOneInTheFirstEightLinesMarksATarget) {
    const std::string zeros = "0000000000000";
    // A line has 13 usable positions. In the case of twelve zeros and seven ones, the 1 at
    // position 12 counts and the six after it are dropped, as is the 1 at position 13 of the
    // second line. In the NUL case the nine bytes form the lines "01", "001", an empty one and
    // "1", so the last target lands in row 3.
    struct Case {
        const char* what;
        std::string file;
        std::set<Cell> targets;
    } cases[] = {
        {"first and last column",
         "1000000000001\n" + Lines({zeros.c_str(), zeros.c_str(), zeros.c_str(), zeros.c_str(),
                                    zeros.c_str(), zeros.c_str(), zeros.c_str()}),
         {{0, 0}, {12, 0}}},
        {"CR takes no position", "0\r1\n", {{1, 0}}},
        {"CR LF lines", Lines({"101", "010", "0001"}, "\r\n"), {{0, 0}, {2, 0}, {1, 1}, {3, 2}}},
        {"LF lines", Lines({"101", "010", "0001"}), {{0, 0}, {2, 0}, {1, 1}, {3, 2}}},
        {"three lines, no final LF", "1\n01\n001", {{0, 0}, {1, 1}, {2, 2}}},
        {"a ninth line is never read",
         Lines({"1", "1", "1", "1", "1", "1", "1", "1", "1111"}),
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}},
        {"positions from 13 on", "0000000000001111111\n00000000000001", {{12, 0}}},
        {"only the character 1", "23456789 aAlI!\x01\xB9\n", {}},
        {"no 1 at all",
         Lines({zeros.c_str(), zeros.c_str(), zeros.c_str(), zeros.c_str(), zeros.c_str(),
                zeros.c_str(), zeros.c_str(), zeros.c_str()}),
         {}},
        {"NUL ends a line",
         std::string("01\0"
                     "001\0\0"
                     "1",
                     9),
         {{1, 0}, {2, 1}, {0, 3}}},
        {"blank lines keep their rows", "\n\n\n\n\n\n\n1", {{0, 7}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        // LoadLevel leaves filled cells alone, so without both resets the targets of one case
        // would still be there in the next and spoil its counts.
        ResetBoards();
        ResetPieces();
        WriteText("Data/Level/001.txt", c.file);
        mainBoard.LoadLevel(1);
        EXPECT_EQ(FilledCells(), c.targets) << c.what;
        EXPECT_EQ(targetsLeft, static_cast<int32_t>(c.targets.size())) << c.what;
        EXPECT_EQ(pieceList.size(), c.targets.size()) << c.what;
    }
}

TEST_F(LevelFileTest, TargetsStartAtTheTopCentreAndFlyToTheirCells) {
    WriteText("Data/Level/001.txt", "1000000000001\n\n\n\n\n\n\n0000001");
    // Seven LFs after the first line put the last line in row 7, where the 1 at position 6 gives
    // cell (6, 7).
    fake.randomScript = {4, 9, 0, 15, 5, 0};  // colour, face for each target in reading order
    mainBoard.LoadLevel(1);

    const std::vector<std::pair<int, int>> ranges = {{0, 5},  {0, 15}, {0, 5},
                                                     {0, 15}, {0, 5},  {0, 15}};
    EXPECT_EQ(fake.randomCalls, ranges);  // the colour is drawn before the face
    // Cells are 64 apart and cell (0, 0) has its target point at (64, 160), so (6, 7) lies at x =
    // 64 + 6 * 64 = 448 and y = 160 + 7 * 64 = 608.
    struct Expected {
        int c, r, colour, face;
        float x, y;
    } expected[] = {{0, 0, 4, 9, 64, 160}, {12, 0, 0, 15, 832, 160}, {6, 7, 5, 0, 448, 608}};
    ASSERT_EQ(pieceList.size(), 3u);
    auto listed = pieceList.begin();
    for (const auto& e : expected) {
        const PieceRef& piece = mainBoard.cells[e.c][e.r];
        ASSERT_TRUE(piece) << e.c << "," << e.r;
        EXPECT_EQ(piece, *listed++) << "pieceList holds the targets in reading order";
        EXPECT_EQ(piece->colour, e.colour);
        EXPECT_EQ(piece->face, e.face);
        EXPECT_TRUE(piece->isTarget);
        EXPECT_EQ(piece->x, 448.0f);
        EXPECT_EQ(piece->y, 64.0f);
        EXPECT_EQ(piece->targetX, e.x);
        EXPECT_EQ(piece->targetY, e.y);
    }
    EXPECT_EQ(currentPiece, nullptr);
    EXPECT_EQ(targetsLeft, 3);
    EXPECT_EQ(score, 0);
    EXPECT_TRUE(fake.sounds.empty());
}

TEST_F(LevelFileTest, AMissingFileOrAFolderIsAnEmptyLevel) {
    WriteText("Data/Level/7.txt", "1");  // not the file of level 7
    fs::create_directories("Data/Level/002.txt");
    for (const int32_t level : {7, 2, 5}) {
        // Starting from a stale count shows that loading sets targetsLeft to 0 even when it finds
        // nothing to read.
        targetsLeft = 5;
        StderrCapture err;
        mainBoard.LoadLevel(level);
        EXPECT_EQ(targetsLeft, 0) << level;
        EXPECT_TRUE(FilledCells().empty()) << level;
        EXPECT_TRUE(pieceList.empty()) << level;
        EXPECT_EQ(err.Text(), "") << level;
    }
}

TEST_F(LevelFileTest, LoadingNeverEmptiesACell) {
    Piece::Create(3, 2, 0, 0, false);
    const PieceRef placed =
        Piece::SendCurrentTo(mainBoard.CellCentreX(5), mainBoard.CellCentreY(5));
    mainBoard.cells[5][5] = placed;
    WriteText("Data/Level/013.txt", "1\n");
    mainBoard.LoadLevel(13);
    EXPECT_EQ(mainBoard.cells[5][5], placed);
    EXPECT_EQ(FilledCells(), (std::set<Cell>{{0, 0}, {5, 5}}));
    // Two cells are filled, but the piece placed beforehand is not counted: targetsLeft covers
    // just the 1 in the file.
    EXPECT_EQ(targetsLeft, 1);
}

}  // namespace
}  // namespace tav
