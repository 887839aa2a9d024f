#include "bench/scenarios.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "rules/board.h"
#include "rules/piece.h"
#include "shell/frame_loop.h"
#include "shell/screens.h"
#include "storage/score_table.h"
#include "ui/globals.h"

namespace tav::bench {

namespace {

constexpr int32_t kStartClockMs = 100000;
constexpr int kCrossColumn = 6, kCrossRow = 3;
constexpr int kFliers = 8;

std::vector<PieceRef> fliers;
std::vector<std::pair<int, int>> flierCells;
int32_t targetsAtStart = 0;

// Fresh game state on a platform that already holds every image and sound.
void FreshGame(Script& script) {
    ResetAllGlobals();
    ScoreEntry::LoadScores();
    script.clockMs = kStartClockMs;
    script.presses[0] = script.presses[1] = script.presses[2] = 0;
    script.pointerX = 700;  // over no button
    script.pointerY = 650;
    fliers.clear();
    flierCells.clear();
}

void StartPlaying(int32_t atLevel) {
    screen = kPlay;
    score = 5000;
    levelCounter = atLevel;
    deadlineSec = nowMs / 1000 + 600;
}

// Fills every cell of the main board but those `isEmpty` names with resting
// pieces: random faces (a joker now and then) and colours, a few targets.
template <typename IsEmpty>
void FillBoard(Script& script, IsEmpty isEmpty, bool targetsOnCross) {
    targetsLeft = 0;
    for (int c = 0; c < mainBoard.cols; ++c) {
        for (int r = 0; r < mainBoard.rows; ++r) {
            if (isEmpty(c, r)) continue;
            const bool onCross = c == kCrossColumn || r == kCrossRow;
            const bool target = (c * 8 + r) % 9 == 0 && (targetsOnCross || !onCross);
            const float x = mainBoard.CellCentreX(c), y = mainBoard.CellCentreY(r);
            Piece::Create(script.RandomInt(0, 16), script.RandomInt(0, 5), x, y, target);
            mainBoard.cells[c][r] = Piece::SendCurrentTo(x, y);
            mainBoard.cells[c][r]->targetX = kNotFlying;  // already in its cell
            if (target) ++targetsLeft;
        }
    }
}

void PointAtCell(Script& script, int c, int r) {
    script.pointerX = static_cast<int>(mainBoard.CellCentreX(c));
    script.pointerY = static_cast<int>(mainBoard.CellCentreY(r));
}

// --- Scenarios ----------------------------------------------------------------

void TitleSetUp(Script& script) {
    FreshGame(script);
    screen = kTitle;
}

// 91 of 104 cells taken, one gap in every row and column, so nothing explodes;
// eight pieces keep flying in from the top while the clock and score tick.
void PlayFullSetUp(Script& script) {
    FreshGame(script);
    StartPlaying(3);
    const auto diagonal = [](int c, int r) { return r == c % 8; };
    FillBoard(script, diagonal, true);
    for (int c = 0; c < mainBoard.cols && static_cast<int>(fliers.size()) < kFliers; c += 1) {
        const int r = (c + 3) % 8;
        if (!mainBoard.cells[c][r] || mainBoard.cells[c][r]->isTarget) continue;
        fliers.push_back(mainBoard.cells[c][r]);
        flierCells.emplace_back(c, r);
    }
    PointAtCell(script, 5, 4);
    targetsAtStart = targetsLeft;
}

void PlayFullBeforeFrame(Script&, int frame) {
    if (frame % 100 == 99 && targetsLeft != targetsAtStart) {
        std::fprintf(stderr, "play-full scenario: a line exploded\n");
        std::abort();
    }
    for (size_t i = 0; i < fliers.size(); ++i) {
        Piece& piece = *fliers[i];
        if (piece.targetX != kNotFlying) continue;
        piece.x = 448;  // where new pieces appear
        piece.y = 64;
        piece.targetX = mainBoard.CellCentreX(flierCells[i].first);
        piece.targetY = mainBoard.CellCentreY(flierCells[i].second);
    }
}

// Row 3 and column 6 are full but for the cell they share; every other row
// and column has a gap. Frame 1 places a joker there with a real click, frame
// 2 explodes 20 pieces, frames 3 to 127 are the two seconds of fading.
void ExplosionSetUp(Script& script) {
    FreshGame(script);
    StartPlaying(3);
    static const int kOtherRows[] = {0, 1, 2, 4, 5, 6, 7};
    FillBoard(
        script,
        [](int c, int r) {
            if (c == kCrossColumn) return r == kCrossRow;
            const int i = c < kCrossColumn ? c : c - 1;
            return r == kOtherRows[i % 7];
        },
        false);
    PointAtCell(script, kCrossColumn, kCrossRow);
}

int ExplodingPieces() {
    int count = 0;
    for (const PieceRef& piece : pieceList) count += piece->face == kExplodingFace;
    return count;
}

void ExplosionBeforeFrame(Script& script, int frame) {
    // A board that did not explode as planned would make the figures meaningless.
    if (frame == 3 && ExplodingPieces() != 20) {
        std::fprintf(stderr, "explosion scenario: %d pieces exploded, not 20\n", ExplodingPieces());
        std::abort();
    }
    if (frame != 1) return;
    if (!currentPiece) {
        std::fprintf(stderr, "explosion scenario: no current piece to place\n");
        std::abort();
    }
    currentPiece->face = kJokerFace;  // fits anywhere
    script.presses[static_cast<int>(Key::LeftButton)] = 1;
}

void NameEntrySetUp(Script& script) {
    FreshGame(script);
    screen = kNameEntry;
    score = 48250;
    nameInput = "CAB";
}

void HighScoresSetUp(Script& script) {
    FreshGame(script);
    screen = kHighScores;
}

// The Menu has just started a game: level 1 loads and its targets fly in.
void PlayStartSetUp(Script& script) {
    FreshGame(script);
    StartPlaying(1);
    score = 0;
    PointAtCell(script, 6, 1);
}

const std::vector<Scenario> kScenarios = {
    {"title", "Title demonstration", 1, 1250, 0, -1, &TitleSetUp, nullptr},
    {"play-full", "Play, 91 of 104 cells, 8 pieces in flight", 1, 500, 0, -1, &PlayFullSetUp,
     &PlayFullBeforeFrame},
    {"explosion", "Row and column explode, then 2 s of fading", 12, 128, 2, 2, &ExplosionSetUp,
     &ExplosionBeforeFrame},
    {"name-entry", "Name entry", 1, 500, 0, -1, &NameEntrySetUp, nullptr},
    {"high-scores", "High-score table", 1, 500, 0, -1, &HighScoresSetUp, nullptr},
};

const Scenario kPlayStart = {
    "play-start", "Play, level 1 just loaded", 1, 300, 125, -1, &PlayStartSetUp, nullptr};

}  // namespace

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

const std::vector<Scenario>& Scenarios() { return kScenarios; }

const Scenario* FindScenario(const std::string& name) {
    for (const Scenario& scenario : kScenarios)
        if (name == scenario.name) return &scenario;
    return name == kPlayStart.name ? &kPlayStart : nullptr;
}

ScenarioRun RunScenario(const Scenario& scenario, Script& script, int frameLimit) {
    using Clock = std::chrono::steady_clock;
    ScenarioRun run;
    const int frames = frameLimit > 0 ? std::min(frameLimit, scenario.framesPerRepetition)
                                      : scenario.framesPerRepetition;
    for (int rep = 0; rep < scenario.repetitions; ++rep) {
        scenario.setUp(script);
        for (int frame = 0; frame < frames; ++frame) {
            if (scenario.beforeFrame) scenario.beforeFrame(script, frame);
            const bool measured = frame >= scenario.firstMeasuredFrame;
            const DrawCounts before = script.counts;
            const double cpuBefore = measured ? ProcessCpuSeconds() : 0;
            const auto start = Clock::now();
            const bool goesOn = RunFrame();
            const auto end = Clock::now();
            if (measured) run.cpuSeconds += ProcessCpuSeconds() - cpuBefore;
            if (!goesOn) {
                std::fprintf(stderr, "%s: the game ended in frame %d\n", scenario.name, frame);
                std::abort();
            }
            if (!measured) continue;
            FrameSample sample;
            sample.ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
            sample.draws = script.counts.Since(before);
            sample.marked = frame == scenario.markedFrame;
            run.frames.push_back(sample);
        }
    }
    return run;
}

}  // namespace tav::bench
