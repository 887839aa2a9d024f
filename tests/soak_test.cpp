// A long run of the whole game on the recording platform. The game starts up
// in a program folder of its own, a seeded random player moves and clicks the
// mouse (mostly on the board and on the real buttons), the clock runs 16 ms a
// frame with jumps now and then, and after every frame the rules that must
// always hold are checked, the score to the point. Now and then the program
// ends (exit button, Escape, close box) and starts again, sometimes with a
// damaged score or options file or without some level files.
//
// TAV_SOAK_FRAMES (default 50000) and TAV_SOAK_SEED change the run:
//   TAV_SOAK_FRAMES=1000000 build-asan/tests/tav_tests --gtest_filter='Soak.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "rules/board.h"
#include "rules/piece.h"
#include "shell/frame_loop.h"
#include "shell/screens.h"
#include "storage/level_file.h"
#include "storage/score_table.h"
#include "tests/fake_platform.h"
#include "tests/storage_fixture.h"
#include "ui/globals.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

constexpr int kCols = 13, kRows = 8;
constexpr int kFrameMs = 16;

// Every piece in pieceList is the current piece, rests in a cell, or is
// exploding. A piece explodes only out of a cell and leaves the list once its
// 2000 ms fade is over and it has landed (at most 44 frames of flight); as
// the clock moves at least 16 ms a frame, that is within 126 frames. So all
// but the current piece were in a cell at some point of the last 126 frames:
// the at most 104 cells of one board then, plus at most one placement per
// frame since (a new level empties the list before filling up to 104 cells).
constexpr size_t kMaxPieces = 1 + kCols * kRows + 126;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

bool StrictlyInside(int x, int y, int left, int top, int w, int h) {
    return x > left && y > top && x < left + w && y < top + h;
}

// --- The platform: random numbers for real, and what was loaded ----------

class SoakPlatform : public FakePlatform {
public:
    explicit SoakPlatform(uint32_t seed) : rng_(seed) {}

    int RandomInt(int a, int b) override {
        const int value = std::uniform_int_distribution<int>(std::min(a, b), std::max(a, b))(rng_);
        // Only the Play screen asks for 0-16, for the face of a new piece.
        if (std::min(a, b) == 0 && std::max(a, b) == 16) newPieceFace = value;
        return value;
    }
    ImageId LoadImage(const std::string& path, int frames, std::string* error) override {
        const ImageId id = FakePlatform::LoadImage(path, frames, error);
        if (id >= 0) framesOf[id] = frames;
        return id;
    }
    SoundId LoadSound(const std::string& path, std::string* error) override {
        const SoundId id = FakePlatform::LoadSound(path, error);
        if (id >= 0) liveSounds.insert(id);
        return id;
    }
    // Before a new start-up: handles of the previous run may not be used.
    void ForgetResources() {
        framesOf.clear();
        liveSounds.clear();
    }

    std::map<ImageId, int> framesOf;
    std::unordered_set<SoundId> liveSounds;
    std::optional<int> newPieceFace;  // set when this frame made a new current piece

private:
    std::mt19937 rng_;
};

// --- Files seen from outside --------------------------------------------

using Entry = std::pair<int32_t, std::string>;  // points, name

std::vector<uint8_t> FileBytes(const std::string& path) {
    return ReadBytes(path).value_or(std::vector<uint8_t>{});
}

int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 |
                                uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24);
}

// Complete score records from the front, at most five, stopping at the first
// broken one; *used is the number of bytes they take.
std::vector<Entry> ScoreRecords(const std::vector<uint8_t>& b, size_t* used = nullptr) {
    std::vector<Entry> records;
    size_t at = 0;
    while (records.size() < 5 && b.size() - at >= 4) {
        const int32_t length = Int32At(b, at);
        if (length < 0 || length > 255 || b.size() - at - 4 < static_cast<size_t>(length) + 4)
            break;
        records.emplace_back(Int32At(b, at + 4 + length),
                             std::string(b.begin() + at + 4, b.begin() + at + 4 + length));
        at += 8 + static_cast<size_t>(length);
    }
    if (used) *used = at;
    return records;
}

std::vector<Entry> TopFive() {
    std::vector<Entry> top;
    for (const ScoreEntry& e : scoreList) {
        if (top.size() == 5) break;
        top.emplace_back(e.points, e.name);
    }
    return top;
}

std::vector<Entry> Sorted(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Which cells a level file marks, read byte by byte by the file's rule.
struct Pattern {
    bool marked[kCols][kRows] = {};
};

Pattern LevelPattern(int32_t n) {
    Pattern p;
    const std::vector<uint8_t> bytes = FileBytes(MapPath(LevelFilePath(n)));
    int row = 0, column = 0;
    for (size_t i = 0; i < bytes.size() && row < kRows; ++i) {
        if (bytes[i] == '\n' || bytes[i] == 0) {
            ++row;
            column = 0;
        } else if (bytes[i] != '\r') {
            if (bytes[i] == '1' && column < kCols) p.marked[column][row] = true;
            ++column;
        }
    }
    return p;
}

Pattern BoardPattern(const std::vector<PieceRef>& cells) {
    Pattern p;
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < kRows; ++r) p.marked[c][r] = cells[c * kRows + r] != nullptr;
    return p;
}

// Explosions that clearing the full lines of a pattern makes: a row explodes
// its 13 pieces, a column its 8, the crossing of a row and a column twice.
int64_t LineExplosions(const Pattern& p) {
    int64_t explosions = 0;
    for (int r = 0; r < kRows; ++r) {
        bool full = true;
        for (int c = 0; c < kCols; ++c) full = full && p.marked[c][r];
        if (full) explosions += kCols;
    }
    for (int c = 0; c < kCols; ++c) {
        bool full = true;
        for (int r = 0; r < kRows; ++r) full = full && p.marked[c][r];
        if (full) explosions += kRows;
    }
    return explosions;
}

int64_t Saturated(int64_t value) {
    return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
}

// --- The player ----------------------------------------------------------

struct Input {
    int x = 0, y = 0, left = 0, right = 0;
    bool escape = false, close = false;
};

class RandomPlayer {
public:
    explicit RandomPlayer(uint32_t seed) : rng_(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // Chooses this frame's pointer, presses and clock step.
    Input Act(FakePlatform& machine) {
        machine.clockMs += kFrameMs;
        if (Chance(0.05)) machine.clockMs += Uniform(1, 24);
        if (Chance(0.005)) machine.clockMs += Uniform(100, 5000);
        if (Chance(1.0 / 8000)) machine.clockMs += Uniform(120000, 480000);  // minutes pass

        Input in;
        const auto [x, y] = Aim();
        in.x = x;
        in.y = y;
        const double press = Uniform(0, 999);
        in.left = press < 350 ? 1 : press < 380 ? 2 : 0;
        in.right = Chance(screen == kPlay ? 0.03 : 0.01) ? 1 : 0;
        in.escape = Chance(1.0 / 20000);
        in.close = Chance(1.0 / 20000);
        if (Chance(1.0 / 20000)) {  // the exit button
            in.x = 32 + Uniform(-20, 20);
            in.y = 32 + Uniform(-20, 20);
            in.left = 1;
        }
        machine.pointerX = in.x;
        machine.pointerY = in.y;
        machine.presses[static_cast<int>(Key::LeftButton)] = in.left;
        machine.presses[static_cast<int>(Key::RightButton)] = in.right;
        machine.presses[static_cast<int>(Key::Escape)] = in.escape ? 1 : 0;
        machine.closeRequest = in.close;
        return in;
    }

private:
    using Point = std::pair<int, int>;

    // Near a button's centre, now and then just off its edge.
    Point Near(int x, int y) { return {x + Uniform(-33, 33), y + Uniform(-33, 33)}; }
    // Anywhere but on the exit button, which Act presses on purpose.
    Point Anywhere() {
        for (;;) {
            const Point p{Uniform(-40, windowWidth + 40), Uniform(-40, windowHeight + 40)};
            if (p.first > 64 || p.second > 64) return p;
        }
    }

    Point RandomCell() {
        return {mainBoard.Left() + 64 * Uniform(0, kCols - 1) + Uniform(1, 63),
                mainBoard.Top() + 64 * Uniform(0, kRows - 1) + Uniform(1, 63)};
    }

    // A move a keen player makes: an empty cell the current piece may take,
    // in the fullest row or column.
    Point GoodCell() {
        if (!currentPiece) return RandomCell();
        int best = -1;
        Point choice = RandomCell();
        for (int c = 0; c < kCols; ++c) {
            for (int r = 0; r < kRows; ++r) {
                if (mainBoard.cells[c][r] || !mainBoard.CanPlace(c, r)) continue;
                int filled = 0;
                for (int i = 0; i < kCols; ++i) filled += mainBoard.cells[i][r] != nullptr;
                for (int j = 0; j < kRows; ++j) filled += mainBoard.cells[c][j] != nullptr;
                filled = filled * 4 + Uniform(0, 3);  // ties broken at random
                if (filled <= best) continue;
                best = filled;
                choice = {static_cast<int>(mainBoard.CellCentreX(c)),
                          static_cast<int>(mainBoard.CellCentreY(r))};
            }
        }
        return choice;
    }

    Point Aim() {
        const int roll = Uniform(0, 9999);
        switch (screen) {
            case kTitle:
                if (roll < 20) return Near(448, 720);  // OK
                break;
            case kMenu:
                if (roll < 4000) return Near(448, 192);  // play
                if (roll < 5000) return Near(448, 345);  // title
                if (roll < 6000) return Near(448, 499);  // high scores
                break;
            case kPlay:
                if (roll < 4500) return GoodCell();
                if (roll < 8000) return RandomCell();
                if (roll < 8500) return Near(448, 720);  // trash
                if (roll < 8505) return Near(96, 32);    // end the game
                break;
            case kHighScores:
                if (roll < 1000) return Near(448, 720);  // OK
                break;
            case kNameEntry:
                if (roll < 4000) return Near(340 + 72 * Uniform(0, 3), 345 + 72 * Uniform(0, 3));
                if (roll < 5000) return Near(716, 453);  // backspace
                if (roll < 6000) return Near(448, 720);  // OK
                break;
            default: break;
        }
        if (roll > 9800) return Near(864, 32);  // volume
        return Anywhere();
    }

    std::mt19937 rng_;
};

// --- What a frame started from ------------------------------------------

struct Before {
    int32_t score, screen, levelCounter, targetsLeft, volume;
    size_t entries;
    PieceRef current;
    std::vector<PieceRef> mainCells;  // [c * kRows + r]
    std::unordered_set<const Piece*> exploding;
};

Before Snapshot() {
    Before b{score, screen, levelCounter, targetsLeft, volumeLevel, scoreList.size(), currentPiece,
             {},    {}};
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < kRows; ++r) b.mainCells.push_back(mainBoard.cells[c][r]);
    for (const PieceRef& p : pieceList)
        if (p->face < 0) b.exploding.insert(p.get());
    return b;
}

struct Tally {
    int64_t frames = 0, restarts = 0, games = 0, endedByClock = 0, endedByButton = 0;
    int64_t levels = 0, placements = 0, explosions = 0, trashed = 0, names = 0;
    int64_t saturatedFrames = 0, damagedStarts = 0, maxPieces = 0;
};

// --- The run -------------------------------------------------------------

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace();
        ::unsetenv("windir");
        PutLevels(LevelSet::All);
    }
    void TearDown() override {
        ResetAllGlobals();
        platform = nullptr;
        folder_.reset();
    }

    enum class LevelSet { All, None, Some };

    void PutLevels(LevelSet set) {
        fs::remove_all("Data/Level");
        fs::create_directories("Data/Level");
        const fs::path shipped = fs::path(TAV_SOURCE_DIR) / "Data" / "Level";
        for (int n = 0; n < 14; ++n) {
            if (set == LevelSet::None || (set == LevelSet::Some && n % 3 == 1)) continue;
            const std::string name = LevelFileNumber(n) + ".txt";
            if (fs::exists(shipped / name))
                fs::copy_file(shipped / name, fs::path("Data/Level") / name);
        }
    }

    // The checks after each frame; an empty string when all hold.
    std::string CheckFrame(const Before& before, const Input& in, bool going);
    std::string CheckPieces();
    std::string CheckDrawing();
    int64_t ExpectedPlayScore(const Before& before, const Input& in);
    // Ends the program the orderly way, checks what it wrote, starts it again.
    std::string Restart();

    const uint32_t seed_ = static_cast<uint32_t>(EnvInt("TAV_SOAK_SEED", 20240611));
    const int frames_ = EnvInt("TAV_SOAK_FRAMES", 50000);
    SoakPlatform machine_{seed_};
    RandomPlayer player_{seed_ * 7919u + 1u};
    std::optional<TempWorkFolder> folder_;
    Tally tally_;
};

std::string Soak::CheckPieces() {
    std::unordered_set<const Piece*> listed;
    for (const PieceRef& p : pieceList) listed.insert(p.get());
    if (listed.size() != pieceList.size()) return "a piece is twice in pieceList";
    if (pieceList.size() > kMaxPieces)
        return "pieceList holds " + std::to_string(pieceList.size()) + " pieces";
    tally_.maxPieces = std::max<int64_t>(tally_.maxPieces, static_cast<int64_t>(pieceList.size()));
    if (currentPiece && pieceList.back() != currentPiece)
        return "currentPiece is not the last piece of pieceList";

    for (const Board* board : {&mainBoard, &titleRowA, &titleRowB}) {
        for (const auto& column : board->cells) {
            for (const PieceRef& cell : column) {
                if (!cell) continue;
                if (!listed.count(cell.get())) return "a piece in a cell is not in pieceList";
                if (cell->face < 0) return "an exploded piece is still in its cell";
                if (cell == currentPiece) return "the current piece is in a cell";
            }
        }
    }
    if (screen == kPlay) {
        int32_t onBoard = 0, listedTargets = 0;
        for (const auto& column : mainBoard.cells)
            for (const PieceRef& cell : column) onBoard += cell && cell->isTarget;
        for (const PieceRef& p : pieceList) listedTargets += p->isTarget;
        if (targetsLeft != onBoard || listedTargets != onBoard)
            return "targetsLeft " + std::to_string(targetsLeft) + " but " +
                   std::to_string(onBoard) + " targets on the board, " +
                   std::to_string(listedTargets) + " in pieceList";
    }
    return "";
}

std::string Soak::CheckDrawing() {
    for (const DrawRecord& d : machine_.draws) {
        if (d.kind != DrawRecord::Image) continue;
        const auto it = machine_.framesOf.find(d.image);
        if (it == machine_.framesOf.end())
            return "drew image handle " + std::to_string(d.image) + " that was not loaded";
        if (d.frame < 0 || d.frame >= it->second)
            return "drew frame " + std::to_string(d.frame) + " of an image of " +
                   std::to_string(it->second) + " frames";
    }
    for (const SoundRecord& s : machine_.sounds) {
        if (!machine_.liveSounds.count(s.sound)) return "played a sound that was not loaded";
        if (!(s.volume > 0.0f && s.volume <= 1.0f))
            return "played a sound at volume " + std::to_string(s.volume);
    }
    return "";
}

// The Play screen's frame in order: a new current piece if there is none;
// the trash (+100 for a joker, -20 otherwise); the end of the game; a new
// level (its bonus, then its own full lines); the full lines of the board
// (+50 per explosion); the placement (+10). The score saturates at each step.
int64_t Soak::ExpectedPlayScore(const Before& before, const Input& in) {
    int64_t expected = before.score;
    auto add = [&](int64_t delta) { expected = Saturated(expected + delta); };

    const bool trashed =
        in.right != 0 || (in.left == 1 && StrictlyInside(in.x, in.y, 416, 688, 64, 64));
    if (trashed) {
        const int32_t face =
            before.current ? before.current->face : machine_.newPieceFace.value_or(-99);
        add(face == kJokerFace ? 100 : -20);
        ++tally_.trashed;
    }
    if (screen == kNameEntry) return expected;

    if (before.targetsLeft == 0) {
        const int64_t finished = before.levelCounter - 1;
        add(finished * finished * 100);
        const int64_t explosions = LineExplosions(LevelPattern(before.levelCounter % 14));
        tally_.explosions += explosions;
        add(50 * explosions);
        ++tally_.levels;
        return expected;
    }
    const int64_t explosions = LineExplosions(BoardPattern(before.mainCells));
    tally_.explosions += explosions;
    add(50 * explosions);
    if (!trashed && !currentPiece) {
        add(10);
        ++tally_.placements;
    }
    return expected;
}

std::string Soak::CheckFrame(const Before& before, const Input& in, bool going) {
    if (std::string why = CheckPieces(); !why.empty()) return why;
    if (std::string why = CheckDrawing(); !why.empty()) return why;
    if (scoreList.size() < 5) return "scoreList holds fewer than five entries";
    if (volumeLevel < 0 || volumeLevel > 3) return "volumeLevel " + std::to_string(volumeLevel);

    const bool exitClicked = in.left == 1 && StrictlyInside(in.x, in.y, 0, 0, 64, 64);
    if (exitClicked) {
        if (going) return "the exit button did not end the program";
        if (score != before.score || screen != before.screen) return "the frame went on after exit";
        return "";
    }
    if (!going && !in.escape && !in.close) return "the program ended by itself";
    const bool volumeClicked = in.left == 1 && StrictlyInside(in.x, in.y, 832, 0, 64, 64);
    if (volumeLevel != (volumeClicked ? (before.volume + 1) % 4 : before.volume))
        return "the volume went from " + std::to_string(before.volume) + " to " +
               std::to_string(volumeLevel);

    int64_t expected = before.score;
    switch (before.screen) {
        case kPlay:
            expected = ExpectedPlayScore(before, in);
            if (screen == kNameEntry) {
                const bool byClock = deadlineSec - nowMs / 1000 <= 0;
                ++(byClock ? tally_.endedByClock : tally_.endedByButton);
            }
            break;
        case kMenu:
            if (screen == kPlay) {
                expected = 0;
                ++tally_.games;
            }
            break;
        case kTitle: {
            // The demonstration places one piece at a time, before it checks
            // its rows: +10, or +10 and a row of eight explosions.
            bool known = false;
            for (const int64_t step : {0, 10, 410})
                known = known || Saturated(before.score + step) == score;
            if (!known)
                return "the title demonstration changed the score by " +
                       std::to_string(int64_t{score} - before.score);
            expected = score;
            break;
        }
        case kNameEntry:
            if (screen == kHighScores) {
                ++tally_.names;
                if (scoreList.size() != before.entries + 1)
                    return "a name was entered but not added";
                bool found = false;
                for (const ScoreEntry& e : scoreList)
                    found = found || (e.points == score && !e.name.empty());
                if (!found) return "the new entry does not hold the game's score";
            }
            break;
        default: break;
    }
    if (score != expected)
        return "score " + std::to_string(score) + ", expected " + std::to_string(expected) +
               " (was " + std::to_string(before.score) + " on screen " +
               std::to_string(before.screen) + ")";
    if (score == std::numeric_limits<int32_t>::max()) ++tally_.saturatedFrames;
    return "";
}

std::string Soak::Restart() {
    ++tally_.restarts;
    RunExitHooks();

    // What the exit hooks wrote: the table's first five, then the volume.
    const std::vector<uint8_t> table = FileBytes("Data/H.score");
    size_t used = 0;
    const std::vector<Entry> saved = ScoreRecords(table, &used);
    if (saved != TopFive() || used != table.size() || saved.size() != 5)
        return "Data/H.score does not hold the five best entries";
    const std::vector<uint8_t> options = FileBytes("Data/OPT");
    if (options != std::vector<uint8_t>{static_cast<uint8_t>(volumeLevel)})
        return "Data/OPT does not hold the volume";

    // Sometimes the files are damaged or some levels go missing meanwhile.
    std::vector<Entry> expectedTable = saved;
    int32_t expectedVolume = volumeLevel;
    int expectedLines = 0;
    if (player_.Chance(0.2)) {
        const size_t keep =
            static_cast<size_t>(player_.Uniform(0, static_cast<int>(table.size()) - 1));
        WriteBytes("Data/H.score", std::vector<uint8_t>(table.begin(), table.begin() + keep));
        expectedTable = ScoreRecords(std::vector<uint8_t>(table.begin(), table.begin() + keep));
        for (int32_t k = 1; expectedTable.size() < 5; ++k)
            expectedTable.emplace_back(10500 * k, "DDDDD");
        ++expectedLines;
        ++tally_.damagedStarts;
    }
    if (player_.Chance(0.1)) {
        WriteBytes("Data/OPT", {static_cast<uint8_t>(player_.Uniform(4, 255))});
        expectedVolume = 1;
        ++expectedLines;
        ++tally_.damagedStarts;
    }
    // Every fifth run has no level files at all: each level ends at once and
    // the growing bonus drives the score to its limit.
    const int64_t run = tally_.restarts % 5;
    PutLevels(run == 2 ? LevelSet::None : run == 4 ? LevelSet::Some : LevelSet::All);

    machine_.ForgetResources();
    StderrCapture err;
    if (!StartUp(machine_)) return "start-up failed: " + err.Text();
    if (err.Lines() != expectedLines) return "start-up wrote to stderr: " + err.Text();
    if (Sorted(TopFive()) != Sorted(expectedTable) || scoreList.size() != 5)
        return "the table read back is not the one written";
    if (volumeLevel != expectedVolume) return "the volume read back is not the one written";
    return "";
}

TEST_F(Soak, RandomPlayerKeepsTheGameWhole) {
    {
        StderrCapture err;
        ASSERT_TRUE(StartUp(machine_)) << err.Text();
        ASSERT_EQ(err.Lines(), 0) << err.Text();
    }
    machine_.clockMs = 1000;
    std::string failure;
    for (int64_t frame = 0; frame < frames_ && failure.empty(); ++frame) {
        const Before before = Snapshot();
        const Input in = player_.Act(machine_);
        machine_.ResetRecords();
        machine_.newPieceFace.reset();
        const bool going = RunFrame();
        ++tally_.frames;
        failure = CheckFrame(before, in, going);
        if (failure.empty() && !going) failure = Restart();
        if (!failure.empty()) failure = "frame " + std::to_string(frame) + ": " + failure;
    }
    EXPECT_EQ(failure, "") << "seed " << seed_;

    std::cout << "[ soak ] seed " << seed_ << ": " << tally_.frames << " frames, "
              << tally_.restarts << " restarts (" << tally_.damagedStarts << " damaged files), "
              << tally_.games << " games (" << tally_.endedByClock << " ended by the clock, "
              << tally_.endedByButton << " by the button), " << tally_.levels << " levels, "
              << tally_.placements << " placements, " << tally_.explosions << " explosions, "
              << tally_.trashed << " trashed, " << tally_.names << " names entered, "
              << tally_.saturatedFrames << " frames at the score limit, at most "
              << tally_.maxPieces << " pieces\n";
    // A run long enough to mean something has played real games.
    if (frames_ >= 50000) {
        EXPECT_GT(tally_.games, 0);
        EXPECT_GT(tally_.explosions, 0);
        EXPECT_GT(tally_.restarts, 0);
    }
}

}  // namespace
}  // namespace tav
