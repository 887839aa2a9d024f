// Tavrimo in a browser. The page owns the loop: the browser calls Frame once per animation
// frame, and a game frame runs only when the 16 ms timer has ticked since the previous one,
// as the desktop's wait does (every tick that passed is used up, none is caught up), so the
// game keeps its pace on 60, 120 or 144 Hz screens.
//
// A page has no reliable end: the tab may simply be closed. So here the table is saved as soon
// as a name enters it and the options byte as soon as the volume changes, each copied to the
// browser's storage at once, besides the saves at the end that every target makes.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdlib>

#include "platform/sdl/sdl_platform.h"
#include "platform/tick_schedule.h"
#include "platform/web/browser_files.h"
#include "shell/frame_loop.h"
#include "storage/score_table.h"
#include "ui/globals.h"

namespace {

int64_t BrowserNowUs() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

// The desktop platform, with the timer wait moved out of the frame: the frame's own wait only
// handles what arrived and uses up the ticks that have passed; the time between ticks is spent
// in the browser, between animation frames.
class BrowserPlatform : public tav::SdlPlatform {
public:
    bool OpenWindow(const std::string& title, int width, int height, std::string* error) override {
        const bool opened = SdlPlatform::OpenWindow(title, width, height, error);
        ticks_ = tav::TickSchedule(BrowserNowUs());  // the frame timer starts with the window
        return opened;
    }
    void WaitForTick() override {
        PumpEvents();
        ticks_.Consume(BrowserNowUs());
    }
    bool TickDue() const { return ticks_.Due(BrowserNowUs()); }

private:
    tav::TickSchedule ticks_{BrowserNowUs()};
};

BrowserPlatform* machine = nullptr;

// What the player's files last held: the number of table entries of this run and the volume.
size_t savedEntries = 0;
int32_t savedVolume = 0;

void SaveWhatChanged() {
    bool wrote = false;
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
}

void End() {
    tav::RunExitHooks();
    tav::SyncPlayerFiles();
    machine->CloseWindow();
    EM_ASM({
        if (Module["tavEnded"]) Module["tavEnded"]();
    });
}

EM_BOOL Frame(double /*time*/, void* /*data*/) {
    if (!machine->TickDue()) return EM_TRUE;
    if (!tav::RunFrame()) {
        End();
        return EM_FALSE;
    }
    SaveWhatChanged();
    static bool firstShown = false;
    if (!firstShown) {
        firstShown = true;
        EM_ASM({
            if (Module["tavFirstFrame"]) Module["tavFirstFrame"]();
        });
    }
    return EM_TRUE;
}

}  // namespace

int main() {
    setenv("XDG_DATA_HOME", tav::kPlayerRoot, 1);
    static BrowserPlatform browser;
    machine = &browser;
    if (!tav::StartUp(browser)) {
        EM_ASM({
            if (Module["tavFailed"]) Module["tavFailed"]();
        });
        return 1;
    }
    savedEntries = tav::scoreList.size();
    savedVolume = tav::volumeLevel;
    emscripten_request_animation_frame_loop(&Frame, nullptr);
    return 0;
}
