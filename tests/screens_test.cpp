#include "shell/screens.h"

#include <cmath>
#include <utility>

#include "rules/board.h"
#include "rules/piece.h"
#include "shell/frame_loop.h"
#include "storage/level_file.h"
#include "storage/score_table.h"
#include "tests/game_fixture.h"
#include "tests/storage_fixture.h"
#include "ui/helpers.h"

namespace tav {
namespace {

// Whole frames through the frame loop, in a temporary program folder whose
// Data\Level holds only the level files a test writes.
class ScreensTest : public StorageTest {
protected:
    void WriteLevel(const std::string& name, const std::string& text) {
        WriteText("Data/Level/" + name, text);
    }

    // One frame at time t with the pointer at (mx, my) and the given presses.
    void Frame(int t, int mx = 0, int my = 0, int left = 0, int right = 0) {
        fake.clockMs = t;
        fake.pointerX = mx;
        fake.pointerY = my;
        fake.presses[static_cast<int>(Key::LeftButton)] = left;
        fake.presses[static_cast<int>(Key::RightButton)] = right;
        fake.ResetRecords();
        ASSERT_TRUE(RunFrame());
    }

    int Occupied(const Board& board) const {
        int n = 0;
        for (const auto& column : board.cells)
            for (const auto& cell : column) n += cell != nullptr;
        return n;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& d : fake.DrawsOf(DrawRecord::Text)) out.push_back(d.text);
        return out;
    }

    int CountSound(SoundId s) const {
        const auto played = fake.SoundsPlayed();
        return static_cast<int>(std::count(played.begin(), played.end(), s));
    }
};

// --- Title ------------------------------------------------------------------

TEST_F(ScreensTest, DemonstrationFillsRowAThenSwitchesToRowB) {
    fake.randomScript = {4, 9};  // fixed colour 4, then fixed face 9
    Frame(1000);
    // The fixed colour 0-5 and face 0-15, then the face 0-15 of row A's first piece.
    EXPECT_EQ(fake.randomCalls, (std::vector<std::pair<int, int>>{{0, 5}, {0, 15}, {0, 15}}));
    ASSERT_TRUE(currentPiece);
    EXPECT_EQ(currentPiece->colour, 4);
    EXPECT_FALSE(currentPiece->isTarget);
    EXPECT_EQ(titleStepCount, 1);
    EXPECT_EQ(Occupied(titleRowA), 0);

    Frame(3000);  // not yet: the first step comes after 2000 ms
    EXPECT_EQ(Occupied(titleRowA), 0);
    Frame(3001);
    EXPECT_EQ(Occupied(titleRowA), 1);
    ASSERT_TRUE(titleRowA.cells[0][0]);
    EXPECT_EQ(CountSound(sndPlace), 1);
    EXPECT_EQ(mouseX, 0) << "the sampled input is put back after the simulated click";
    const PieceRef& first = titleRowA.cells[0][0];
    EXPECT_NEAR(std::hypot(first->x - 448.0f, first->y - 64.0f), 16.0f, 1e-3f)
        << "one step of its flight in the frame of the placement";
    EXPECT_EQ(jokerGreen, 255) << "the joker colour cycles only in play";

    // Steps every 1500 ms; the eighth placement fills the row, which explodes at once.
    int t = 3001;
    for (int step = 2; step <= 8; ++step) {
        Frame(t + 16);  // the next piece appears
        Frame(t + 1500);
        EXPECT_EQ(Occupied(titleRowA), step - 1) << "not yet at 1500 ms";
        Frame(t + 1501);  // and is placed
        t += 1501;
        if (step < 8) {
            EXPECT_EQ(Occupied(titleRowA), step);
        }
    }
    EXPECT_EQ(CountSound(sndLine), 1);
    EXPECT_EQ(Occupied(titleRowA), 0);
    EXPECT_EQ(titleRowToggle, 0);
    fake.randomScript = {2, 11};
    Frame(t + 16);  // one frame later the rows switch, with a new colour and face
    // Drawn before the fading row's random explosion colours.
    ASSERT_GE(fake.randomCalls.size(), 2u);
    EXPECT_EQ(fake.randomCalls[0], std::make_pair(0, 5));
    EXPECT_EQ(fake.randomCalls[1], std::make_pair(0, 15));
    EXPECT_EQ(titleRowToggle, 1);
    EXPECT_EQ(titleStepCount, 0);
    EXPECT_EQ(titleFixedColour, 2);
    EXPECT_EQ(titleFixedFace, 11);
    Frame(t + 32);
    ASSERT_TRUE(currentPiece);
    EXPECT_EQ(currentPiece->face, 11);
    ASSERT_FALSE(fake.randomCalls.empty());
    EXPECT_EQ(fake.randomCalls[0], std::make_pair(0, 5)) << "row B's pieces take a random colour";
    Frame(t + 1502);
    EXPECT_TRUE(titleRowB.cells[0][0]);
}

TEST_F(ScreensTest, RealClicksOnTheDemonstrationDoNothing) {
    Frame(1000);
    Frame(1016, 222, 307, 1);
    Frame(1032, 222, 460, 1);
    EXPECT_EQ(Occupied(titleRowA) + Occupied(titleRowB), 0);
    EXPECT_TRUE(fake.sounds.empty());
}

TEST_F(ScreensTest, LeavingTheTitleClearsItAndALaterVisitStartsAtOnce) {
    fake.randomScript = {3, 7};
    Frame(1000);
    Frame(3500);
    ASSERT_EQ(Occupied(titleRowA), 1);
    Frame(3516, 448, 720);     // onto OK
    Frame(3532, 448, 720, 1);  // click
    EXPECT_EQ(screen, kMenu);
    EXPECT_TRUE(pieceList.empty());
    EXPECT_FALSE(currentPiece);
    EXPECT_EQ(Occupied(titleRowA), 0);

    Frame(3548, 448, 345, 1);  // back to the instructions
    EXPECT_EQ(screen, kTitle);
    Frame(3564);
    EXPECT_EQ(Occupied(titleRowA), 1) << "placed in the first frame of the visit";
    EXPECT_EQ(titleRowA.cells[0][0]->colour, 3) << "keeps the fixed colour of the first visit";
}

// --- Menu -------------------------------------------------------------------

TEST_F(ScreensTest, MenuButtons) {
    struct Case {
        int y, screenAfter;
    } cases[] = {{192, kPlay}, {345, kTitle}, {499, kHighScores}};
    for (const auto& c : cases) {
        screen = kMenu;
        score = 77;
        levelCounter = 9;
        Frame(65999, 448, c.y, 1);
        EXPECT_EQ(screen, c.screenAfter) << c.y;
        if (c.screenAfter == kPlay) {
            EXPECT_EQ(score, 0);
            EXPECT_EQ(levelCounter, 1);
            EXPECT_EQ(deadlineSec, 65 + 1200);
        } else {
            EXPECT_EQ(score, 77);
        }
        EXPECT_EQ(CountSound(sndClick), 1);
    }
}

// The pointer rests on the button for a frame, then clicks: only the OK and
// menu buttons sound a click; the trash has its own sound, the end-game,
// letter and backspace buttons are silent.
TEST_F(ScreensTest, WhichButtonsSoundAClick) {
    struct Case {
        const char* what;
        int screenBefore, x, y;
        const char* name;
        std::vector<SoundId> sounds;
        int screenAfter;
    } cases[] = {
        {"title OK", kTitle, 448, 720, "", {sndClick}, kMenu},
        {"trash", kPlay, 448, 720, "", {sndTrash}, kPlay},
        {"end game", kPlay, 96, 32, "", {}, kNameEntry},
        {"letter tile", kNameEntry, 340, 345, "", {}, kNameEntry},
        {"backspace", kNameEntry, 716, 453, "AB", {}, kNameEntry},
        {"name entry OK", kNameEntry, 448, 720, "AB", {sndClick}, kHighScores},
        {"high scores OK", kHighScores, 448, 720, "", {sndClick}, kMenu},
    };
    for (const auto& c : cases) {
        ResetAllGlobals();
        screen = c.screenBefore;
        nameInput = c.name;
        levelCounter = 1;
        deadlineSec = 1200;
        Frame(1000, c.x, c.y);
        Frame(1016, c.x, c.y, 1);
        EXPECT_EQ(fake.SoundsPlayed(), c.sounds) << c.what;
        for (const auto& s : fake.sounds)
            EXPECT_FLOAT_EQ(s.volume, 0.6666667f) << c.what << ": at the volume of level 1";
        EXPECT_EQ(screen, c.screenAfter) << c.what;
    }
}

// --- Play -------------------------------------------------------------------

class PlayTest : public ScreensTest {
protected:
    void StartGame(int t) {
        screen = kMenu;
        Frame(t, 448, 192, 1);
        ASSERT_EQ(screen, kPlay);
    }
};

TEST_F(PlayTest, FirstFrameLoadsLevelOneAndDropsItsOwnPiece) {
    WriteLevel("001.txt", "1000000000001\n");
    StartGame(0);
    Frame(16);
    EXPECT_EQ(targetsLeft, 2);
    EXPECT_EQ(levelCounter, 2);
    EXPECT_FALSE(currentPiece) << "the level start dropped the piece created in this frame";
    EXPECT_EQ(pieceList.size(), 2u);
    EXPECT_EQ(score, 0);
    Frame(32);
    ASSERT_TRUE(currentPiece);
    EXPECT_EQ(currentPiece->x, 448);
    EXPECT_EQ(currentPiece->y, 64);
}

// A new piece draws its colour from 0-5, then its face from 0-16; the top face
// is the joker, which the trash then pays for instead of charging.
TEST_F(PlayTest, NewPieceDrawsColourThenFaceAndTheTopFaceIsTheJoker) {
    WriteLevel("001.txt", "0000001000000\n");
    StartGame(0);
    Frame(16);  // the level start drops the piece of this frame
    struct Case {
        int colour, face, trashPoints;
    } cases[] = {
        {5, kJokerFace, 100},  // the top of both ranges
        {0, 0, -20},           // the bottom of both ranges
        {2, 15, -20},          // the last plain face
    };
    const std::vector<std::pair<int, int>> ranges = {{0, 5}, {0, 16}};
    int t = 16;
    for (const auto& c : cases) {
        fake.randomScript = {c.colour, c.face};
        Frame(t += 16);
        ASSERT_TRUE(currentPiece);
        EXPECT_EQ(currentPiece->colour, c.colour) << c.face;
        EXPECT_EQ(currentPiece->face, c.face) << c.face;
        EXPECT_FALSE(currentPiece->isTarget);
        EXPECT_EQ(fake.randomCalls, ranges) << "colour first, then face";
        const int before = score;
        Frame(t += 16, 0, 0, 0, 1);  // trash it; the next frame deals again
        EXPECT_EQ(score - before, c.trashPoints) << c.face;
    }
}

// Pieces move and the joker colour steps exactly once per Play frame.
TEST_F(PlayTest, PiecesFlyAndTheJokerCyclesOnceAFrame) {
    WriteLevel("001.txt", "1\n");  // one target, flying from (448, 64) to (64, 160)
    StartGame(0);
    for (int f = 1; f <= 3; ++f) {
        Frame(16 * f);
        ASSERT_EQ(pieceList.size(), f == 1 ? 1u : 2u);
        const PieceRef& target = pieceList.front();
        EXPECT_NEAR(std::hypot(target->x - 448.0f, target->y - 64.0f), 16.0f * f, 1e-3f) << f;
        EXPECT_EQ(jokerGreen, 255 - 4 * f) << f;
    }
}

TEST_F(PlayTest, MissingLevelsPayAGrowingBonusEveryFrame) {
    StartGame(0);
    std::vector<int> scores;
    for (int f = 1; f <= 4; ++f) {
        Frame(16 * f);
        scores.push_back(score);
    }
    EXPECT_EQ(scores, (std::vector<int>{0, 100, 500, 1400}));
    EXPECT_EQ(levelCounter, 5);
}

TEST_F(PlayTest, LevelsRunFromOneToThirteenThenZeroAndRoundAgain) {
    // Level n holds one target, in cell n counted row by row: the filled cell names the level.
    for (int n = 0; n <= 13; ++n) {
        std::string cells(26, '0');
        cells[n] = '1';
        WriteLevel(LevelFileNumber(n) + ".txt",
                   cells.substr(0, 13) + "\n" + cells.substr(13) + "\n");
    }
    StartGame(0);
    std::vector<int> played;
    for (int f = 1; f <= 15; ++f) {
        targetsLeft = 0;  // the level's target has gone: the next level starts in this frame
        Frame(16 * f);
        for (int c = 0; c < mainBoard.cols; ++c)
            for (int r = 0; r < mainBoard.rows; ++r)
                if (mainBoard.cells[c][r]) played.push_back(13 * r + c);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 1}));
}

TEST_F(PlayTest, RightClickTrashesBeforeALeftClickCanPlace) {
    WriteLevel("001.txt", "0000001000000\n");
    StartGame(0);
    Frame(16);
    fake.randomScript = {0, 3};  // colour 0, face 3
    Frame(32);
    ASSERT_TRUE(currentPiece);
    const int before = score;
    // Left and right in one frame over the cell beside the target (column 7, row 0).
    Frame(48, 64 + 64 * 7, 160, 1, 1);
    EXPECT_EQ(score, before - 20);
    EXPECT_EQ(CountSound(sndTrash), 1);
    EXPECT_EQ(CountSound(sndPlace), 0);
    EXPECT_FALSE(mainBoard.cells[7][0]);
}

TEST_F(PlayTest, TwoRightPressesInOneFrameTrashOnce) {
    WriteLevel("001.txt", "0000001000000\n");
    StartGame(0);
    Frame(16);
    Frame(32, 0, 0, 0, 2);
    EXPECT_EQ(score, -20);
    EXPECT_EQ(CountSound(sndTrash), 1);
    EXPECT_FALSE(currentPiece);
}

TEST_F(PlayTest, ClockTextAndTheEndOfTime) {
    WriteLevel("001.txt", "0000001000000\n");
    StartGame(0);  // deadline 1200 s
    Frame(16);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"20:00", "0"}));
    // Centred on (224, 64) and (672, 64) in black, with 8-pixel characters 16 high.
    const auto texts = fake.DrawsOf(DrawRecord::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ((std::vector<float>{texts[0].x, texts[0].y, texts[1].x, texts[1].y}),
              (std::vector<float>{204, 56, 668, 56}));
    for (const auto& d : texts)
        EXPECT_EQ((std::vector<int>{d.r, d.g, d.b}), (std::vector<int>{0, 0, 0}));
    Frame(1199000);
    EXPECT_EQ(Texts().at(0), "00:01");
    EXPECT_FALSE(fake.ImageDraws(imgButtons).empty()) << "end-game button while time remains";
    Frame(1199999);
    EXPECT_EQ(Texts().at(0), "00:01") << "whole seconds, cut off, not rounded";
    EXPECT_EQ(screen, kPlay);
    Frame(1200000);
    EXPECT_EQ(Texts().at(0), "00:00");
    EXPECT_EQ(screen, kNameEntry);
    EXPECT_TRUE(fake.ImageDraws(imgButtons).empty()) << "no end-game button in the last frame";
    EXPECT_TRUE(pieceList.empty());
    EXPECT_EQ(targetsLeft, 0);
}

TEST_F(PlayTest, ALateFrameShowsNegativeTimeAndEndsTheGame) {
    StartGame(0);
    Frame(1201000);
    EXPECT_EQ(Texts().at(0), "00:-1");
    EXPECT_EQ(screen, kNameEntry);
}

TEST_F(PlayTest, EndGameButtonLeavesForNameEntry) {
    WriteLevel("001.txt", "0000001000000\n");
    StartGame(0);
    Frame(16);
    Frame(32, 96, 32);
    Frame(48, 96, 32, 1);
    EXPECT_EQ(screen, kNameEntry);
    EXPECT_TRUE(pieceList.empty());
    EXPECT_EQ(Occupied(mainBoard), 0);
}

TEST_F(PlayTest, NegativeScoreIsDrawnWithAHyphenMinus) {
    WriteLevel("001.txt", "0000001000000\n");
    StartGame(0);
    Frame(16);
    Frame(32, 0, 0, 0, 1);
    Frame(48);
    EXPECT_EQ(Texts().at(1), "-20");
}

// --- High scores and name entry ---------------------------------------------

class TableTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ScoreEntry::LoadScores();  // no file: the default table
    }
    // Clicks the letter tile i (A = 0) with a frame between clicks.
    void Type(int letter, int& t) {
        const int x = 340 + 72 * (letter % 4), y = 345 + 72 * (letter / 4);
        Frame(t += 16, x, y, 1);
    }
};

TEST_F(TableTest, HighScoresDrawsRanksNamesAndPoints) {
    screen = kHighScores;
    Frame(16);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1.", "52500", "2.", "42000", "3.", "31500", "4.",
                                                 "21000", "5.", "10500"}));
    const auto tiles = fake.ImageDraws(imgTiles);
    ASSERT_EQ(tiles.size(), 25u);
    EXPECT_EQ(tiles[0].frame, 3);
    EXPECT_EQ(tiles[0].x, 320);
    EXPECT_EQ(tiles[0].y, 192);
    EXPECT_EQ(tiles[24].x, 576);
    EXPECT_EQ(tiles[24].y, 192 + 72 * 4);
    EXPECT_EQ(tiles[0].r, 255);
    Frame(32, 448, 720, 1);
    EXPECT_EQ(screen, kMenu);
}

TEST_F(TableTest, TypingStopsAtFiveLettersAndGreysTheGridInTheSameFrame) {
    screen = kNameEntry;
    score = 60000;
    int t = 0;
    for (int letter : {0, 1, 2, 3}) Type(letter, t);
    EXPECT_EQ(nameInput, "ABCD");
    // The fifth letter: tiles after it in this frame are already grey.
    Type(5, t);
    EXPECT_EQ(nameInput, "ABCDF");
    const auto tiles = fake.ImageDraws(imgTiles);
    // 4 name tiles drawn before the grid, then the grid of 16.
    ASSERT_EQ(tiles.size(), 4u + 16u);
    EXPECT_EQ(tiles[4 + 6].r, 64);
    EXPECT_FLOAT_EQ(tiles[4 + 6].y, 345.6f + 72);
    EXPECT_EQ(tiles[4 + 4].r, 255) << "tiles before the fifth letter were still buttons";
    Type(6, t);
    EXPECT_EQ(nameInput, "ABCDF") << "grey tiles are inactive";
    for (const auto& d : fake.ImageDraws(imgTiles)) {
        if (d.y > 300) {
            EXPECT_EQ(d.r, 64);
        }
    }

    Frame(t += 16, 716, 453, 1);  // backspace
    EXPECT_EQ(nameInput, "ABCD");
    Type(15, t);
    EXPECT_EQ(nameInput, "ABCDP");
}

TEST_F(TableTest, BackspaceOnEmptyAndTheInactiveOk) {
    screen = kNameEntry;
    int t = 0;
    Frame(t += 16, 716, 453, 1);
    EXPECT_EQ(nameInput, "");
    Frame(t + 16, 448, 720, 1);
    EXPECT_EQ(screen, kNameEntry);
    const auto buttons = fake.ImageDraws(imgButtons);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.back().frame, 2);
    EXPECT_EQ(buttons.back().r, 64);
    EXPECT_EQ(CountSound(sndClick), 0);
}

TEST_F(TableTest, ConfirmedNamesEnterTheTableLaterFirstAmongTies) {
    auto enter = [&](const std::string& letters, int points, int& t) {
        screen = kNameEntry;
        score = points;
        for (char ch : letters) Type(ch - 'A', t);
        Frame(t += 16, 448, 720, 1);
        ASSERT_EQ(screen, kHighScores);
        EXPECT_EQ(nameInput, "");
    };
    int t = 0;
    enter("AB", 10500, t);  // equal to fifth: takes fifth place
    auto fifth = std::next(scoreList.begin(), 4);
    EXPECT_EQ(fifth->name, "AB");
    enter("CC", 10500, t);  // a later tie ranks above the earlier one
    fifth = std::next(scoreList.begin(), 4);
    EXPECT_EQ(fifth->name, "CC");
    enter("P", 52500, t);
    EXPECT_EQ(scoreList.front().name, "P");
    enter("LOP", 5, t);  // below the table: kept in the list, never shown
    EXPECT_EQ(scoreList.back().name, "LOP");
    Frame(t + 16);
    for (const auto& d : fake.DrawsOf(DrawRecord::Text)) EXPECT_NE(d.text, "5");
}

TEST_F(TableTest, NameEntryHeadingPulsesAndShowsTheScore) {
    screen = kNameEntry;
    score = -40;
    Frame(900);  // theta = 90 degrees: full glow
    const auto glow = fake.ImageDraws(imgGlow);
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_FLOAT_EQ(glow[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ(glow[0].y, 92.16f);
    Frame(1800);  // 180 degrees: invisible
    EXPECT_NEAR(fake.ImageDraws(imgGlow)[0].alpha, 0.0f, 1e-6);
    const auto heading = fake.ImageDraws(imgButtons);
    EXPECT_EQ(heading.at(0).frame, 7);
    EXPECT_EQ(heading.at(0).alpha, 1.0f);
    EXPECT_EQ(Texts(), std::vector<std::string>{"-40"});
}

}  // namespace
}  // namespace tav
