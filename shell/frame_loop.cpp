/*
 * Starts the game, runs single frames and saves on the way out. StartUp opens the window, loads
 * the media and then the player's files, stopping at the first failure of window or media.
 * OpenGameWindow has to come first, because it sets platform and its reset empties exitHooks,
 * which LoadPlayerFiles fills. RunFrame puts the clock and input into shared globals before the
 * buttons and the current screen run, and returns false when the game is to end. RunExitHooks then
 * carries out the queued saves.
 */
#include "shell/frame_loop.h"

#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/report.h"
#include "rules/board.h"
#include "rules/piece.h"
#include "shell/screens.h"
#include "storage/score_table.h"
#include "ui/globals.h"
#include "ui/helpers.h"
#include "ui/key_pointer.h"

namespace tav {

namespace {

struct ImageToLoad {
    ImageId* handle;
    const char* path;
    int frames;
};

struct SoundToLoad {
    SoundId* handle;
    const char* path;
};

const ImageToLoad kImages[] = {
    {&imgInstruction, "Data\\gfx\\Steuerung.png", 1},
    {&imgExit, "Data\\gfx\\Exit.png", 2},
    {&imgTrash, "Data\\gfx\\Trash.png", 2},
    {&imgButtons, "Data\\gfx\\XOk.png", 8},
    {&imgTiles, "Data\\gfx\\TileSet.png", 16},
    {&imgColours, "Data\\gfx\\colors6x64.png", 6},
    {&imgSpecial, "Data\\gfx\\Spezial.png", 1},
    {&imgGlow, "Data\\gfx\\Schein.png", 1},
    {&imgVolume, "Data\\gfx\\snd.png", 8},
};

const SoundToLoad kSounds[] = {
    {&sndClick, "Data\\sfx\\ButtonHit.ogg"}, {&sndHover, "Data\\sfx\\ButtonPit.ogg"},
    {&sndLine, "Data\\sfx\\erease.ogg"},     {&sndTrash, "Data\\sfx\\trash.ogg"},
    {&sndRefusal, "Data\\sfx\\mhmh.ogg"},    {&sndPlace, "Data\\sfx\\setz.ogg"},
};

std::vector<void (*)()> exitHooks;

bool ReportStartFailure(const std::string& what, const std::string& why) {
    Report(what + ": " + why);
    return false;
}

void DispatchScreen() {
    switch (screen) {
        case kTitle: TitleScreen(); break;
        case kMenu: MenuScreen(); break;
        case kPlay: PlayScreen(); break;
        case kHighScores: HighScoresScreen(); break;
        case kNameEntry: NameEntryScreen(); break;
        default: break;
    }
}

}  // namespace

std::string FontPath() {
    const char* windir = std::getenv("windir");
    // An unset windir gives \fonts\Arial.ttf; building a string from a null pointer would be
    // undefined.
    return std::string(windir ? windir : "") + "\\fonts\\" + "Arial.ttf";
}

void ResetAllGlobals() {
    ResetUiGlobals();
    ResetPieces();
    ResetBoards();
    ResetScores();
    ResetScreens();
    ResetKeyPointer();
    exitHooks.clear();
}

bool OpenGame(Platform& machine) { return OpenGameWindow(machine) && LoadGameMedia(machine); }

bool OpenGameWindow(Platform& machine) {
    platform = &machine;
    ResetAllGlobals();

    std::string error;
    // The media paths are relative, so the folder is settled before LoadGameMedia opens them.
    if (!machine.ChangeToProgramFolder(&error))
        return ReportStartFailure("cannot find the game's files", error);
    if (!machine.OpenWindow("Tavrimo", windowWidth, windowHeight, &error))
        return ReportStartFailure("cannot open the window", error);
    return true;
}

bool LoadGameMedia(Platform& machine) {
    std::string error;
    for (const auto& image : kImages) {
        *image.handle = machine.LoadImage(image.path, image.frames, &error);
        if (*image.handle < 0)
            return ReportStartFailure(std::string("cannot load ") + image.path, error);
    }
    // Nothing is checked here, so unlike a missing image or sound, a missing font is not reported
    // as a failed start.
    machine.LoadFont(FontPath(), 18);
    for (const auto& sound : kSounds) {
        *sound.handle = machine.LoadSound(sound.path, &error);
        if (*sound.handle < 0)
            return ReportStartFailure(std::string("cannot load ") + sound.path, error);
    }
    return true;
}

void LoadPlayerFiles() {
    RemoveLeftoverSaves(kOptionsPath);
    RemoveLeftoverSaves(kScorePath);
    LoadOptions();
    ScoreEntry::LoadScores();
    // Queued only after both files are read, so if OpenGame fails, RunExitHooks has nothing to
    // write over them. Hooks run last to first: options, then scores.
    exitHooks.push_back(&ScoreEntry::SaveScores);
    exitHooks.push_back(&SaveOptions);
}

bool StartUp(Platform& machine) {
    if (!OpenGame(machine)) return false;
    LoadPlayerFiles();
    return true;
}

bool RunFrame() {
    platform->Clear();
    platform->PumpEvents();
    nowMs = platform->Millis();
    mouseX = platform->PointerX();
    mouseY = platform->PointerY();
    leftHit = platform->ReadPresses(Key::LeftButton);
    rightHit = platform->ReadPresses(Key::RightButton);
    int32_t homeX = 0, homeY = 0;
    KeyHome(&homeX, &homeY);
    TakeKeys(platform->ReadKeys(), mouseX, mouseY, leftHit + rightHit, homeX, homeY);
    // Shifted before any button runs, so hoverPrev holds how the last frame ended and hoverNow
    // starts afresh.
    hoverPrev = hoverNow;
    hoverNow = false;

    // Leaving here skips the screen, FinishKeyFrame and Show, while Escape and a close request are
    // looked at only once the frame has been shown.
    if (Button(imgExit, 32, 32, 0, 1, kNoSound)) return false;
    // At level 3 the two frame arguments are 3 and 7, and a click wraps the level to 0.
    if (Button(imgVolume, windowWidth - 32, 32, volumeLevel, (volumeLevel + 4) % 8, sndClick))
        volumeLevel = (volumeLevel + 1) % 4;

    DispatchScreen();
    FinishKeyFrame();

    platform->Show();
    platform->WaitForTick();
    if (platform->ReadPresses(Key::Escape) > 0) return false;
    if (platform->ReadCloseRequest()) return false;
    return true;
}

void RunExitHooks() {
    for (auto it = exitHooks.rbegin(); it != exitHooks.rend(); ++it) (*it)();
    // With the list emptied, a second call saves nothing.
    exitHooks.clear();
}

}  // namespace tav
