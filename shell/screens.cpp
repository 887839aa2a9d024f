/*
 * Runs the game's five screens, drawing and handling clicks in the same call once per frame.
 * Handlers read the input globals sampled by the frame loop and change screens by assigning
 * screen, so the next handler first runs a frame later. A game goes from the menu through play and
 * name entry to the high scores and back. The title demonstration and the play screen share
 * currentPiece and pieceList, which is why LeaveTitle and EndGame both empty them.
 */
#include "shell/screens.h"

#include "rules/board.h"
#include "rules/piece.h"
#include "storage/score_table.h"
#include "ui/globals.h"
#include "ui/helpers.h"
#include "ui/key_pointer.h"

namespace tav {

int32_t titleNextStepMs = 0;
int32_t titleRowToggle = 0;
int32_t titleStepCount = 0;
int32_t titleFixedColour = 0;
int32_t titleFixedFace = 0;
bool titleStarted = false;
std::string nameInput;

namespace {

// Positions given as fractions of the window, computed in single precision.
int32_t FractionOfHeight(float f) {
    return static_cast<int32_t>(static_cast<float>(windowHeight) * f);
}
int32_t FractionOfWidth(float f) {
    return static_cast<int32_t>(static_cast<float>(windowWidth) * f);
}
// Keeps the fraction that the integer versions cut off, for pictures and text placed by float.
float DrawnFractionOfHeight(float f) { return static_cast<float>(windowHeight) * f; }

constexpr int32_t kCentreX = windowWidth / 2;  // 448
constexpr int32_t kBottomButtonY = 720;
constexpr float kNewPieceX = 448, kNewPieceY = 64;

void SetBlack() { platform->SetColour(0, 0, 0); }
void SetWhite() { platform->SetColour(255, 255, 255); }
void SetGrey() { platform->SetColour(64, 64, 64); }

// --- Title demonstration -------------------------------------------------

void StartTitleOnce() {
    // The flag survives LeaveTitle, so the two-second opening delay applies once until
    // ResetScreens. On a later visit titleNextStepMs is 0 and the first step is due at once.
    if (titleStarted) return;
    titleStarted = true;
    titleNextStepMs = nowMs + 2000;
    titleFixedColour = platform->RandomInt(0, 5);
    titleFixedFace = platform->RandomInt(0, 15);
}

void LeaveTitle() {
    screen = kMenu;
    titleRowA.Clear();
    titleRowB.Clear();
    Piece::ClearAll();
    titleNextStepMs = 0;
    titleRowToggle = 0;
    titleStepCount = 0;
}

// Creates the next demonstration piece; after a full row, switches rows.
void PrepareTitlePiece() {
    // A waiting piece blocks this function, so titleStepCount rises once per placed piece. Counts
    // 0 to 7 create a piece and become 1 to 8. After the eighth is placed the count goes to 9
    // without a new piece, the row switches, and the next frame creates the first piece of the
    // other row.
    if (currentPiece) return;
    if (titleStepCount < 8) {
        // Row A gets one colour with random faces, row B one face with random colours. Jokers are
        // left out, as the range stops at 15.
        if (titleRowToggle == 0)
            Piece::Create(platform->RandomInt(0, 15), titleFixedColour, kNewPieceX, kNewPieceY,
                          false);
        else
            Piece::Create(titleFixedFace, platform->RandomInt(0, 5), kNewPieceX, kNewPieceY, false);
    }
    titleStepCount += 1;
    if (titleStepCount > 8) {
        titleRowToggle = 1 - titleRowToggle;
        titleStepCount = 0;
        titleFixedColour = platform->RandomInt(0, 5);
        titleFixedFace = platform->RandomInt(0, 15);
    }
}

// Places the current piece into the next cell of the active row with a
// simulated click; the sampled frame input is put back afterwards.
void TitleStep() {
    if (!(titleNextStepMs < nowMs)) return;
    titleNextStepMs = nowMs + 1500;
    const FrameInput sampled = SaveFrameInput();
    leftHit = 1;
    rightHit = 0;
    // The count was already raised when the piece was created, hence the minus 1: piece 1 clicks
    // at x = 222, piece 8 at 7 * 64 + 222 = 670.
    mouseX = (titleStepCount - 1) * 64 + 222;
    mouseY = titleRowToggle == 0 ? 307 : 460;
    (titleRowToggle == 0 ? titleRowA : titleRowB).HandleClick(true);
    // Without this the rest of the frame would see the simulated click and pointer instead of the
    // player's.
    RestoreFrameInput(sampled);
}

// --- Play ----------------------------------------------------------------

void EndGame() {
    mainBoard.Clear();
    Piece::ClearAll();
    // Zero makes the next game's first play frame load a level. The score is kept, because name
    // entry still shows and stores it.
    targetsLeft = 0;
    screen = kNameEntry;
}

// On entry levelCounter is the level to load, so the finished one is one less. A new game enters
// with 1: no bonus, level 1 is loaded. Finishing level 3 enters with 4: 3 * 3 * 100 = 900 points,
// then level 4. Counter 14 loads level 0 and 15 loads level 1 again, while the bonus goes on
// growing. The sum is done in double so that the square cannot overflow an int32_t.
void StartNextLevel() {
    const double finished = static_cast<double>(levelCounter) - 1.0;
    score = SaturateScore(static_cast<double>(score) + finished * finished * 100.0);
    mainBoard.Clear();
    mainBoard.LoadLevel(levelCounter % 14);
    levelCounter += 1;
}

// --- Name entry ----------------------------------------------------------

constexpr size_t kMaxNameLength = 5;

void LetterGrid() {
    const int32_t top = FractionOfHeight(0.45f);         // 345
    const float greyTop = DrawnFractionOfHeight(0.45f);  // 345.6
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            // Tile number, frame and letter coincide: row 1, column 2 is 6, the letter G, at x =
            // 484, y = 417.
            const int32_t letter = 4 * r + c;
            const int32_t x = 340 + 72 * c;
            // Tested anew for each tile, so the limit holds even within one pass; tiles after the
            // fifth letter turn grey at once. The grey stays set until the caller restores white.
            if (nameInput.size() < kMaxNameLength) {
                if (Button(imgTiles, x, top + 72 * r, letter, kNoHoverFrame, kNoSound))
                    nameInput.push_back(static_cast<char>('A' + letter));
            } else {
                SetGrey();
                platform->DrawImage(imgTiles, letter, static_cast<float>(x), greyTop + 72.0f * r);
            }
        }
    }
}

void EnterName() {
    // AddScore puts the entry in front and the sort is stable, so a new score ranks ahead of an
    // equal older one.
    ScoreEntry::AddScore(nameInput, score);
    SortScores();
    nameInput.clear();
    screen = kHighScores;
}

// The name screen's own keys, in the order they were pressed: a letter types its tile,
// Backspace takes the last one back, Enter enters the name as the OK does.
void NameEntryKeys() {
    for (Key key : frameKeys) {
        const int letter = LetterOf(key);
        if (letter >= 0 && nameInput.size() < kMaxNameLength)
            nameInput.push_back(static_cast<char>('A' + letter));
        if (key == Key::Backspace && !nameInput.empty()) nameInput.pop_back();
        if (key == Key::Enter && !nameInput.empty()) {
            PlaySfx(sndClick);
            EnterName();
            // Stops here because the name is cleared and the screen has changed; keys pressed
            // after Enter must not start the next name.
            return;
        }
    }
}

}  // namespace

// RunFrame calls this before the screen handler, so it answers for the screen the frame began
// with.
void KeyHome(int32_t* x, int32_t* y) {
    switch (screen) {
        case kMenu: *x = kCentreX, *y = FractionOfHeight(0.25f); break;
        case kPlay:
            *x = static_cast<int32_t>(mainBoard.CellCentreX(mainBoard.cols / 2));
            *y = static_cast<int32_t>(mainBoard.CellCentreY(mainBoard.rows / 2));
            break;
        case kNameEntry: *x = 340, *y = FractionOfHeight(0.45f); break;
        default: *x = kCentreX, *y = kBottomButtonY; break;  // the title's and the table's OK
    }
}

void TitleScreen() {
    StartTitleOnce();
    platform->DrawImage(imgInstruction, 0, 448.0f, DrawnFractionOfHeight(0.2f));
    if (Button(imgButtons, kCentreX, kBottomButtonY, 2, 3, sndClick)) {
        LeaveTitle();
        // Going on would create a new piece right after LeaveTitle emptied the list.
        return;
    }
    PrepareTitlePiece();
    TitleStep();
    titleRowA.DrawGrid();
    titleRowB.DrawGrid();
    titleRowA.CheckLines();
    titleRowB.CheckLines();
    // Comes last so that the pieces are drawn over both grids.
    Piece::UpdateAll();
}

void MenuScreen() {
    if (Button(imgButtons, kCentreX, FractionOfHeight(0.25f), 2, 3, sndClick)) {
        screen = kPlay;
        score = 0;
        levelCounter = 1;
        // Twenty minutes in whole seconds: a start at 65400 ms gives 65 + 1200 = 1265. The level
        // itself is loaded by the first play frame, when it finds targetsLeft at 0.
        deadlineSec = nowMs / 1000 + 1200;
    }
    if (Button(imgButtons, kCentreX, FractionOfHeight(0.45f), 4, 5, sndClick)) screen = kTitle;
    if (Button(imgButtons, kCentreX, FractionOfHeight(0.65f), 6, 7, sndClick)) screen = kHighScores;
}

void PlayScreen() {
    const int32_t remaining = deadlineSec - nowMs / 1000;
    SetBlack();
    DrawTextCentered(FormatMinSec(remaining), 224, 64);
    DrawTextCentered(std::to_string(score), 672, 64);
    SetWhite();

    // Done before the bin is handled, so TrashCurrent has a piece to discard. The face range
    // includes 16, the joker.
    if (!currentPiece) {
        const int32_t colour = platform->RandomInt(0, 5);
        const int32_t face = platform->RandomInt(0, 16);
        Piece::Create(face, colour, kNewPieceX, kNewPieceY, false);
    }
    // The button comes first in the condition so that it is still drawn and handled on a right
    // click.
    if (Button(imgTrash, kCentreX, kBottomButtonY, 0, 1, kNoSound) || rightHit != 0) {
        PlaySfx(sndTrash);
        Piece::TrashCurrent();
    }
    if (remaining <= 0 || Button(imgButtons, 96, 32, 0, 1, kNoSound)) {
        EndGame();
        // EndGame has set targetsLeft to 0, so without this return StartNextLevel would run and
        // load a level into the finished game.
        return;
    }
    if (targetsLeft == 0) StartNextLevel();
    mainBoard.Update();
    Piece::UpdateAll();
}

void HighScoresScreen() {
    auto entry = scoreList.begin();
    // The list may hold more than five entries, since each finished name adds one, or fewer; both
    // bounds are needed. Rows lie at y = 192, 264, 336, 408 and 480.
    for (int32_t i = 0; i < 5 && entry != scoreList.end(); ++i, ++entry) {
        const int32_t y = 192 + 72 * i;
        SetBlack();
        DrawTextCentered(std::to_string(i + 1) + ".", 224, static_cast<float>(y));
        SetWhite();
        ScoreEntry::DrawTileName(entry->name, kCentreX, y);
        SetBlack();
        DrawTextCentered(std::to_string(entry->points), 672, static_cast<float>(y));
    }
    SetWhite();
    if (Button(imgButtons, kCentreX, kBottomButtonY, 2, 3, sndClick)) screen = kMenu;
}

void NameEntryScreen() {
    const float headingY = DrawnFractionOfHeight(0.12f);  // 92.16
    platform->SetAlpha(PulseAlpha());
    platform->DrawImage(imgGlow, 0, 448.0f, headingY);
    platform->SetAlpha(1.0f);
    platform->DrawImage(imgButtons, 7, 448.0f, headingY);

    SetBlack();
    DrawTextCentered(std::to_string(score), 448.0f, DrawnFractionOfHeight(0.22f));
    SetWhite();
    ScoreEntry::DrawTileName(nameInput, kCentreX, FractionOfHeight(0.3f));

    LetterGrid();

    SetWhite();
    // The button is tested before the name so that it is drawn even with nothing to delete;
    // pop_back on an empty string is undefined.
    if (Button(imgButtons, FractionOfWidth(0.8f), FractionOfHeight(0.59f), 0, 1, kNoSound) &&
        !nameInput.empty())
        nameInput.pop_back();

    if (!nameInput.empty()) {
        if (Button(imgButtons, kCentreX, kBottomButtonY, 2, 3, sndClick)) EnterName();
    } else {
        // With no name the OK is a plain grey picture that takes no click, so an empty name cannot
        // be entered.
        SetGrey();
        platform->DrawImage(imgButtons, 2, 448.0f, static_cast<float>(kBottomButtonY));
        SetWhite();
    }
    // If the OK has just entered the name, this frame's keys must not be typed into the cleared
    // nameInput.
    if (screen == kNameEntry) NameEntryKeys();
}

void ResetScreens() {
    titleNextStepMs = 0;
    titleRowToggle = 0;
    titleStepCount = 0;
    titleFixedColour = 0;
    titleFixedFace = 0;
    titleStarted = false;
    nameInput.clear();
}

}  // namespace tav
