#include "platform/web/browser_loop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdint>

#include "platform/web/browser_files.h"
#include "platform/web/browser_platform.h"
#include "shell/frame_loop.h"
#include "storage/score_table.h"
#include "ui/globals.h"

namespace {

tav::BrowserPlatform* machine = nullptr;

// Game frames run since the start: what the browser tests steer by, since on a busy machine a
// tile's flight (a fixed number of frames) can take any time.
uint32_t framesRun = 0;

// What the player's files last held: the number of table entries of this run and the volume.
size_t savedEntries = 0;
int32_t savedVolume = 0;

void SaveWhatChanged() {
    bool wrote = false;
    // The table grows only when the player puts a name in it.
    const bool named = tav::scoreList.size() > savedEntries;
    if (tav::scoreList.size() != savedEntries) {
        tav::ScoreEntry::SaveScores();
        savedEntries = tav::scoreList.size();
        wrote = true;
    }
    if (tav::volumeLevel != savedVolume) {
        tav::SaveOptions();
        savedVolume = tav::volumeLevel;
        wrote = true;
    }
    if (wrote) tav::SyncPlayerFiles();
    // The page may ask the browser to keep the player's files from now on (site.js).
    if (named) {
        EM_ASM({
            if (Module["tavNameEntered"]) Module["tavNameEntered"]();
        });
    }
}

void End() {
    tav::RunExitHooks();
    tav::SyncPlayerFiles();
    machine->CloseWindow();
    EM_ASM({
        if (Module["tavEnded"]) Module["tavEnded"]();
    });
}

void Fail() {
    EM_ASM({
        if (Module["tavFailed"]) Module["tavFailed"]();
    });
}

// Animation frames begun since the first game frame was drawn; -1 before it.
int sinceFirstFrame = -1;
// Whether the font is open and the sounds decoded.
bool lateDone = false;

EM_BOOL Frame(double /*time*/, void* /*data*/) {
    // The pictures that came with the late files, before any frame that can draw them.
    if (machine->HasLateFiles() && !machine->LoadLatePictures()) {
        machine->CloseWindow();
        Fail();
        return EM_FALSE;
    }
    // The font is opened and the sounds decoded from the second animation frame after the
    // first game frame on, one piece an animation frame, before anything else: the browser
    // has put the first on the screen by then, also when main() drew it before the first
    // animation frame began, and draws a frame between each two. They are among the late
    // files, so this waits for those too.
    if (sinceFirstFrame >= 0 && sinceFirstFrame < 2) ++sinceFirstFrame;
    if (sinceFirstFrame >= 2 && machine->HasLateFiles() && !lateDone)
        lateDone = !machine->DoLatePiece();
    // A sound asked to play may have had them all decoded before their turn.
    if (!machine->SoundsOk()) {
        machine->CloseWindow();
        Fail();
        return EM_FALSE;
    }
    if (!machine->TickDue()) return EM_TRUE;
    // The title needs none of the late files; every other screen shows text or plays a level.
    // The player's input is held until they are in (BrowserPlatform::PumpEvents), so the game
    // leaves the title only after them; should any screen come before, it waits.
    if (!machine->HasLateFiles() && tav::screen != tav::kTitle) return EM_TRUE;
    if (!tav::RunFrame()) {
        End();
        return EM_FALSE;
    }
    ++framesRun;
    SaveWhatChanged();
    if (sinceFirstFrame < 0) {
        sinceFirstFrame = 0;
        EM_ASM({
            if (Module["tavFirstFrame"]) Module["tavFirstFrame"]();
        });
    }
    return EM_TRUE;
}

// The last part of the start: the player's files, then the first frame at once where its
// tick is due, not at the browser's next animation frame: its drawing reaches the GPU process
// that much sooner. The loop goes on from the next animation frame.
void Begin() {
    tav::LoadPlayerFiles();
    tav::Mark(tav::Step::PlayerFiles);
    savedEntries = tav::scoreList.size();
    savedVolume = tav::volumeLevel;
    if (Frame(emscripten_get_now(), nullptr) == EM_FALSE) return;
    emscripten_request_animation_frame_loop(&Frame, nullptr);
}

// The start is cut into parts, each a task of its own, for the browser to do what it has to
// (the page's drawing, input) between them rather than after one long one: the window; the
// pictures, font and sounds; the player's files and the first frame.
enum class Part { Media, Begin };
Part nextPart = Part::Media;

void InATaskOfItsOwn(Part part) {
    nextPart = part;
    EM_ASM({ Module["tavInATask"](function() { Module["_tav_start_part"](); }); });
}

void LoadMedia() {
    // The window is open; the pictures may still be decoding (platform/web/pre.js), and this
    // part runs again once they are in.
    const bool decoded = EM_ASM_INT(
        { return Module["tavWhenPicturesIn"](function() { Module["_tav_start_part"](); }); });
    if (!decoded) return;
    // Their package has said by now which pictures come with the late files.
    const bool lateIn = EM_ASM_INT(
        { return Module["tavWhenLateFilesIn"](function() { Module["_tav_late_files_in"](); }); });
    if (lateIn) machine->TakeLateFiles();
    if (!tav::LoadGameMedia(*machine)) {
        Fail();
        return;
    }
    const bool read = EM_ASM_INT({
        return Module["tavWhenPlayerFilesRead"](function() { Module["_tav_player_files_read"](); });
    });
    if (read) InATaskOfItsOwn(Part::Begin);
}

}  // namespace

// Exported to the page. This file is compiled into the program itself (cmake/web.cmake), not
// taken from a library, so they are always linked.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t tav_frames_run() { return framesRun; }

// The next part of the start, in a task of its own (platform/web/pre.js).
extern "C" EMSCRIPTEN_KEEPALIVE void tav_start_part() {
    if (nextPart == Part::Media)
        LoadMedia();
    else
        Begin();
}

// Called by platform/web/pre.js once the player's files are in the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void tav_player_files_read() { Begin(); }

// Called by platform/web/pre.js once the late files are in the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void tav_late_files_in() { machine->TakeLateFiles(); }

namespace tav {

int RunInBrowser(BrowserPlatform& browser) {
    machine = &browser;
    if (!OpenGameWindow(browser)) {
        Fail();
        return 1;
    }
    InATaskOfItsOwn(Part::Media);
    return 0;
}

}  // namespace tav
