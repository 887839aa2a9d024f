// The game played by keys alone: the keyboard's pointer on every screen, its click through the
// frame's snapshot, the bin keys and the name screen's letters.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/piece.h"
#include "shell/frame_loop.h"
#include "shell/screens.h"
#include "storage/score_table.h"
#include "tests/storage_fixture.h"
#include "ui/key_pointer.h"

namespace tav {
namespace {

class KeysTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        ScoreEntry::LoadScores();  // no file: the default table
    }

    // One frame at t += 16 with these keys pressed since the last; the mouse stays where it is.
    void Keys(std::initializer_list<Key> keys) {
        fake.clockMs = (t += 16);
        fake.keys.assign(keys.begin(), keys.end());
        fake.ResetRecords();
        ASSERT_TRUE(RunFrame());
    }
    void Keys(int times, Key key) {
        for (int i = 0; i < times; ++i) Keys({key});
    }
    // One frame with the mouse at (x, y), pressing the left button `left` times.
    void Mouse(int x, int y, int left = 0) {
        fake.clockMs = (t += 16);
        fake.pointerX = x;
        fake.pointerY = y;
        fake.presses[static_cast<int>(Key::LeftButton)] = left;
        fake.ResetRecords();
        ASSERT_TRUE(RunFrame());
    }

    int CountSound(SoundId s) const {
        const auto played = fake.SoundsPlayed();
        return static_cast<int>(std::count(played.begin(), played.end(), s));
    }
    // The black lines of the frame: the outline's (the board's grid is grey, text is not a line).
    std::vector<DrawRecord> BlackLines() const {
        std::vector<DrawRecord> out;
        for (const auto& d : fake.DrawsOf(DrawRecord::Line))
            if (d.r == 0 && d.g == 0 && d.b == 0) out.push_back(d);
        return out;
    }
    // The outline's box, from its outermost black ring: left, top, right, bottom.
    std::vector<int> OutlineBox() const {
        const auto lines = BlackLines();
        if (lines.empty()) return {};
        int left = 10000, top = 10000, right = -1, bottom = -1;
        for (const auto& d : lines) {
            left = std::min({left, static_cast<int>(d.x), static_cast<int>(d.x2)});
            top = std::min({top, static_cast<int>(d.y), static_cast<int>(d.y2)});
            right = std::max({right, static_cast<int>(d.x), static_cast<int>(d.x2)});
            bottom = std::max({bottom, static_cast<int>(d.y), static_cast<int>(d.y2)});
        }
        return {left, top, right, bottom};
    }
    std::vector<int> CellBox(int c, int r) const {
        const int left = mainBoard.Left() + 64 * c, top = mainBoard.Top() + 64 * r;
        return {left, top, left + 63, top + 63};
    }
    int Occupied() const {
        int n = 0;
        for (const auto& column : mainBoard.cells)
            for (const auto& cell : column) n += cell != nullptr;
        return n;
    }
    // The frame that shows the menu, then Enter on its Play, then the level's first frame.
    void StartPlaying() {
        screen = kMenu;
        Keys({});
        Keys({Key::Enter});
        ASSERT_EQ(screen, kPlay);
        Keys({});  // level one is loaded and its targets sent flying
        Keys({});  // the first tile in hand
        ASSERT_TRUE(currentPiece);
    }

    int t = 0;
};

// Column 0 filled but for its top cell, and one more target far off so that the level goes on
// once that column has gone. With no random numbers scripted every tile is colour 0, face 0:
// every placement beside a tile matches.
const char* const kColumnLevel =
    "0000000000000\n1000000000000\n1000000000000\n1000000000000\n"
    "1000000000000\n1000000000000\n1000000000000\n1000000000001\n";

// Menu to table by keys alone, with the rules' sounds and points as the mouse games have them.
TEST_F(KeysTest, AWholeGameByKeys) {
    WriteText("Data/Level/001.txt", kColumnLevel);
    Keys({});            // the title
    Keys({Key::Enter});  // the first key: the pointer shows on the title's OK and clicks it
    EXPECT_EQ(screen, kMenu);
    EXPECT_EQ(CountSound(sndClick), 1);
    Keys({});
    EXPECT_EQ(mouseX, 448) << "on the menu the pointer starts on Play";
    EXPECT_EQ(mouseY, 192);
    Keys({Key::Click});
    ASSERT_EQ(screen, kPlay);
    Keys({});
    Keys({});
    ASSERT_TRUE(currentPiece);
    EXPECT_EQ(OutlineBox(), CellBox(6, 4)) << "the board's centre cell";

    // A placement beside a target: cell (1, 1), beside (0, 1).
    Keys(3, Key::Up);
    Keys(5, Key::Left);
    EXPECT_EQ(OutlineBox(), CellBox(1, 1));
    EXPECT_EQ(Occupied(), 8);
    Keys({Key::Click});
    EXPECT_TRUE(mainBoard.cells[1][1]);
    EXPECT_EQ(score, 10);
    EXPECT_EQ(CountSound(sndPlace), 1);
    Keys({});  // a click is counted once: the next frame places nothing
    Keys({});
    EXPECT_EQ(Occupied(), 9);

    // The line: the top of column 0 completes it; it goes in the next frame.
    Keys({Key::Up});
    Keys({Key::Left});
    EXPECT_EQ(OutlineBox(), CellBox(0, 0));
    Keys({Key::Enter});
    EXPECT_EQ(score, 20);
    Keys({});
    EXPECT_EQ(CountSound(sndLine), 1);
    EXPECT_EQ(score, 20 + 8 * 50);
    EXPECT_EQ(targetsLeft, 1);
    EXPECT_FALSE(mainBoard.cells[0][0]);

    // The bin, with the pointer over an empty cell where the tile would fit.
    Keys({});
    ASSERT_TRUE(currentPiece);
    Keys({Key::Right});
    EXPECT_EQ(OutlineBox(), CellBox(1, 0)) << "beside the tile placed first, where one fits";
    const int before = score;
    Keys({Key::Bin});
    EXPECT_EQ(score, before - 20);
    EXPECT_EQ(CountSound(sndTrash), 1);
    EXPECT_EQ(CountSound(sndPlace), 0);
    EXPECT_FALSE(mainBoard.cells[1][0]);

    // Up from the board's corner: the end-game button and the exit are as near; the
    // end-game button it is.
    Keys({Key::Left});
    Keys({Key::Up});
    EXPECT_EQ(mouseX, 96);
    EXPECT_EQ(mouseY, 32);
    const int points = score;
    Keys({Key::Enter});
    ASSERT_EQ(screen, kNameEntry);

    // The name: letters typed, one taken back, one letter tile clicked where the pointer
    // starts (A), then Enter.
    Keys({Key::LetterC, Key::LetterA, Key::LetterB});
    EXPECT_EQ(nameInput, "CAB");
    Keys({Key::Backspace});
    EXPECT_EQ(nameInput, "CA");
    Keys({Key::Click});
    EXPECT_EQ(nameInput, "CAA");
    Keys({Key::Enter});
    ASSERT_EQ(screen, kHighScores);
    EXPECT_EQ(CountSound(sndClick), 1);
    const auto entry = std::find_if(scoreList.begin(), scoreList.end(),
                                    [](const ScoreEntry& e) { return e.name == "CAA"; });
    ASSERT_NE(entry, scoreList.end());
    EXPECT_EQ(entry->points, points);

    // The table's OK back to the menu.
    Keys({});
    EXPECT_EQ(mouseX, 448);
    EXPECT_EQ(mouseY, 720);
    Keys({Key::Click});
    EXPECT_EQ(screen, kMenu);
}

// Each screen's first key shows the pointer on its main action, and the keys go from there.
TEST_F(KeysTest, WhereTheKeysLead) {
    struct Case {
        const char* what;
        int screenOn;
        std::vector<Key> keys;
        int x, y;
    } cases[] = {
        {"title: the first key shows the OK", kTitle, {Key::Up}, 448, 720},
        {"menu: Play", kMenu, {Key::Right}, 448, 192},
        {"menu: down to the instructions", kMenu, {Key::Down, Key::Down}, 448, 345},
        {"menu: down to the table, no further",
         kMenu,
         {Key::Down, Key::Down, Key::Down, Key::Down},
         448,
         499},
        {"menu: nothing above Play within reach", kMenu, {Key::Down, Key::Up}, 448, 192},
        {"menu: Tab in reading order", kMenu, {Key::Next, Key::Next}, 448, 345},
        {"menu: Tab round the end to the exit",
         kMenu,
         {Key::Next, Key::Next, Key::Next, Key::Next},
         32,
         32},
        {"menu: Shift+Tab back to the volume", kMenu, {Key::Previous, Key::Previous}, 864, 32},
        {"name: the first letter", kNameEntry, {Key::Down}, 340, 345},
        {"name: right, tile by tile", kNameEntry, {Key::Down, Key::Right}, 412, 345},
        {"name: down, tile by tile", kNameEntry, {Key::Down, Key::Down}, 340, 417},
        {"name: right of D, the backspace",
         kNameEntry,
         {Key::Down, Key::Right, Key::Right, Key::Right, Key::Right},
         716,
         453},
        {"name: below M, the OK",
         kNameEntry,
         {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down},
         448,
         720},
        {"table: its OK", kHighScores, {Key::Left}, 448, 720},
    };
    for (const auto& c : cases) {
        ResetAllGlobals();
        ScoreEntry::LoadScores();
        screen = c.screenOn;
        nameInput = "AB";  // the name screen's OK is a button
        Keys({});
        for (Key key : c.keys) Keys({key});
        EXPECT_TRUE(keyPointerShown) << c.what;
        EXPECT_EQ(mouseX, c.x) << c.what;
        EXPECT_EQ(mouseY, c.y) << c.what;
        EXPECT_EQ(screen, c.screenOn) << c.what << ": a move never clicks";
    }
}

// A key's click is one click, in one frame, as a mouse's press is; more wait their turn.
TEST_F(KeysTest, AKeyClicksOnceAndTheNextWaitsItsFrame) {
    WriteText("Data/Level/001.txt", kColumnLevel);
    StartPlaying();
    Keys({Key::Up, Key::Up, Key::Up, Key::Left, Key::Left, Key::Left, Key::Left, Key::Left});
    ASSERT_EQ(OutlineBox(), CellBox(1, 1));
    // Two clicks in one frame: the first places; the second, a frame later, has no tile yet.
    Keys({Key::Click, Key::Click});
    EXPECT_EQ(leftHit, 1);
    EXPECT_EQ(CountSound(sndPlace), 1);
    Keys({});
    EXPECT_EQ(leftHit, 1) << "the second click";
    EXPECT_EQ(CountSound(sndPlace) + CountSound(sndRefusal), 0) << "on a taken cell";
    Keys({});
    EXPECT_EQ(leftHit, 0);
    EXPECT_EQ(score, 10);
}

// In play Delete, X and Backspace are the right click: the tile goes to the bin, whatever the
// pointer stands on, and nothing is placed.
TEST_F(KeysTest, TheBinKeys) {
    for (Key bin : {Key::Bin, Key::Backspace}) {
        ResetAllGlobals();
        WriteText("Data/Level/001.txt", kColumnLevel);
        t = 0;
        StartPlaying();
        Keys({Key::Up, Key::Up, Key::Up, Key::Left, Key::Left, Key::Left, Key::Left, Key::Left});
        ASSERT_EQ(OutlineBox(), CellBox(1, 1)) << "beside a target, where the tile would fit";
        const int before = score;
        Keys({bin});
        EXPECT_EQ(score, before - 20);
        EXPECT_EQ(CountSound(sndTrash), 1);
        EXPECT_EQ(CountSound(sndPlace), 0);
        EXPECT_EQ(leftHit, 0);
        EXPECT_FALSE(mainBoard.cells[1][1]);
        // Two in one frame: one now, one in the next.
        Keys({});
        Keys({bin, bin});
        EXPECT_EQ(CountSound(sndTrash), 1);
        Keys({});
        EXPECT_EQ(CountSound(sndTrash), 1);
        EXPECT_EQ(score, before - 60);
    }
    // A bin key does not show the pointer: the mouse's own game goes on under it.
    ResetAllGlobals();
    t = 0;
    StartPlaying();
    Mouse(200, 300);
    Keys({Key::Bin});
    EXPECT_FALSE(keyPointerShown);
    EXPECT_EQ(mouseX, 200);
}

// The pointer shows as a mouse's would: a button's hover picture and sound, an outline on a
// cell or a letter tile; a mouse move takes it back and the outline goes.
TEST_F(KeysTest, WhatThePointerShowsAndTheMouseTakingItBack) {
    Keys({});
    Keys({Key::Down});  // onto the title's OK
    auto buttons = fake.ImageDraws(imgButtons);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.back().frame, 3) << "the OK's hover picture";
    EXPECT_EQ(CountSound(sndHover), 1);
    EXPECT_TRUE(BlackLines().empty()) << "a button shows its hover picture, no outline";
    Keys({});
    EXPECT_EQ(CountSound(sndHover), 0) << "once, as the pointer comes onto it";

    screen = kNameEntry;
    Keys({});
    EXPECT_EQ(OutlineBox(), (std::vector<int>{308, 313, 371, 376})) << "the letter A";
    // Three black rings of four lines each; two white ones inside them.
    EXPECT_EQ(BlackLines().size(), 12u);

    Mouse(600, 600);
    EXPECT_FALSE(keyPointerShown);
    EXPECT_TRUE(BlackLines().empty());
    EXPECT_EQ(mouseX, 600);
    EXPECT_EQ(mouseY, 600);
    Keys({});
    EXPECT_TRUE(BlackLines().empty()) << "until the next key";
    Keys({Key::Right});
    EXPECT_EQ(OutlineBox(), (std::vector<int>{308, 313, 371, 376})) << "back where it starts";

    // A mouse press where the mouse stands takes it back too, and clicks there, not at the
    // keys' pointer.
    Mouse(600, 600, 1);
    EXPECT_FALSE(keyPointerShown);
    EXPECT_EQ(nameInput, "");
}

// The name screen's keys: A to P type, Backspace takes back, Enter enters; Enter on an empty
// name does nothing, and a full name takes no more letters.
TEST_F(KeysTest, TheNameScreensKeys) {
    screen = kNameEntry;
    score = 1234;
    Keys({});
    Keys({Key::Enter});
    EXPECT_EQ(screen, kNameEntry) << "no name yet";
    EXPECT_EQ(CountSound(sndClick), 0);
    Keys({Key::LetterP, Key::LetterA, Key::LetterE, Key::LetterK, Key::LetterJ, Key::LetterB});
    EXPECT_EQ(nameInput, "PAEKJ") << "five letters at most";
    EXPECT_FALSE(keyPointerShown) << "typing leaves the pointer to the mouse";
    Keys({Key::Backspace, Key::Backspace, Key::LetterO});
    EXPECT_EQ(nameInput, "PAEO");
    Keys({Key::Enter, Key::LetterD});
    EXPECT_EQ(screen, kHighScores);
    EXPECT_EQ(nameInput, "");
    EXPECT_EQ(CountSound(sndClick), 1);
    EXPECT_EQ(
        std::count_if(scoreList.begin(), scoreList.end(),
                      [](const ScoreEntry& e) { return e.name == "PAEO" && e.points == 1234; }),
        1);
    Keys({});
    EXPECT_EQ(screen, kHighScores) << "Enter entered the name; it did not also click the OK";
}

// Clicking onto another screen puts the pointer on that screen's main action at once; keys
// pressed before that screen has been drawn wait for it.
TEST_F(KeysTest, ANewScreenStartsOnItsMainAction) {
    screen = kMenu;
    Keys({});
    Keys({Key::Down, Key::Down, Key::Down, Key::Enter, Key::Down});  // the table, then down
    EXPECT_EQ(screen, kHighScores);
    Keys({});
    EXPECT_EQ(mouseX, 448);
    EXPECT_EQ(mouseY, 720) << "the table's OK, the Down still waiting";
    Keys({});
    EXPECT_EQ(mouseY, 720) << "nothing below the OK";
    Keys({Key::Enter});
    EXPECT_EQ(screen, kMenu);
    Keys({});
    EXPECT_EQ(mouseX, 448);
    EXPECT_EQ(mouseY, 192);
}

// Without a key the game takes the mouse's input as it always has: no outline, the snapshot
// the mouse's.
TEST_F(KeysTest, WithoutKeysTheMouseAlone) {
    WriteText("Data/Level/001.txt", kColumnLevel);
    screen = kMenu;
    Mouse(448, 192, 1);
    ASSERT_EQ(screen, kPlay);
    for (int i = 0; i < 4; ++i) {
        Mouse(64 + 64 * 1, 128 + 64 * 1 + 32, i == 3 ? 1 : 0);
        EXPECT_TRUE(BlackLines().empty());
        EXPECT_FALSE(keyPointerShown);
    }
    EXPECT_TRUE(mainBoard.cells[1][1]);
}

}  // namespace
}  // namespace tav
