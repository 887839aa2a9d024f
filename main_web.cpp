// Tavrimo in a browser. The page owns the loop: the browser calls Frame once per animation
// frame, and a game frame runs only when the 16 ms timer has ticked since the previous one,
// as the desktop's wait does (every tick that passed is used up, none is caught up), so the
// game keeps its pace on 60, 120 or 144 Hz screens.
//
// A page has no reliable end: the tab may simply be closed. So here the table is saved as soon
// as a name enters it and the options byte as soon as the volume changes, each copied to the
// browser's storage at once, besides the saves at the end that every target makes.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/tick_schedule.h"
#include "platform/web/browser_files.h"
#include "shell/frame_loop.h"
#include "storage/score_table.h"
#include "ui/globals.h"

namespace {

int64_t BrowserNowUs() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

// The start-up's steps, marked on the page's timeline (performance.mark) as each one ends;
// bench/web/run.js reads them. A step of several calls leaves one mark a call; the last counts.
enum class Step { Main, Window, Picture, Font, Sound, PlayerFiles, SoundsDecoded };
void Mark(Step step) {
    EM_ASM(
        {
            performance.mark([
                "tav-main", "tav-window", "tav-pictures", "tav-font", "tav-sounds",
                "tav-player-files", "tav-sounds-decoded"
            ][$0]);
        },
        static_cast<int>(step));
}

// Hands the drawing commands given so far (the renderer's shaders, the pictures' uploads) to
// the browser's GPU process now. Start-up is one long task, in which the browser keeps them
// until the program first needs an answer from the GPU process (at the first frame), and that
// answer then waits for all of the work at once; handed over as each step ends, it is done
// while the program goes on with the next.
void HandOverDrawing() { glFlush(); }

// The desktop platform, with the timer wait moved out of the frame: the frame's own wait only
// handles what arrived and uses up the ticks that have passed; the time between ticks is spent
// in the browser, between animation frames.
class BrowserPlatform : public tav::SdlPlatform {
public:
    // In the browser the first draw with each shader program waits for the GPU process to
    // answer whether it linked; the title's first frame draws its grid's lines with the
    // pictures' one, and so waits once instead of twice.
    BrowserPlatform() { DrawLinesWithPictureShader(); }
    bool OpenWindow(const std::string& title, int width, int height, std::string* error) override {
        const bool opened = SdlPlatform::OpenWindow(title, width, height, error);
        ticks_ = tav::TickSchedule(BrowserNowUs());  // the frame timer starts with the window
        Mark(Step::Window);
        if (opened) HandOverDrawing();
        return opened;
    }
    tav::ImageId LoadImage(const std::string& path, int frames, std::string* error) override {
        const tav::ImageId image = SdlPlatform::LoadImage(path, frames, error);
        Mark(Step::Picture);
        if (image >= 0) HandOverDrawing();
        return image;
    }
    // The font is read and opened after the first frame too, with the sounds (the title
    // shows no text), or as soon as a text is measured or drawn before then.
    void LoadFont(const std::string& path, int pixelSize) override {
        pendingFont_ = path;
        pendingFontSize_ = pixelSize;
        Mark(Step::Font);
    }
    int TextWidth(const std::string& text) override {
        OpenFont();
        return SdlPlatform::TextWidth(text);
    }
    int TextHeight() override {
        OpenFont();
        return SdlPlatform::TextHeight();
    }
    void DrawText(const std::string& text, int x, int y) override {
        OpenFont();
        SdlPlatform::DrawText(text, x, y);
    }
    void OpenFont() {
        if (pendingFont_.empty()) return;
        SdlPlatform::LoadFont(pendingFont_, pendingFontSize_);
        pendingFont_.clear();
    }
    // The sounds are decoded after the first frame shows (none can be heard before the
    // player's first click anyway); here a sound is only checked to be there and given its
    // number, the one decoding it in the same order gives. A sound asked to play before then
    // has them all decoded at that moment. The audio device is opened then too, just before
    // them (they are converted to its format): the browser's audio takes a while to start.
    tav::SoundId LoadSound(const std::string& path, std::string* error) override {
        if (tav::QueryPath(path) != tav::PathKind::File) return SdlPlatform::LoadSound(path, error);
        pendingSounds_.push_back(path);
        Mark(Step::Sound);
        return static_cast<tav::SoundId>(pendingSounds_.size()) - 1;
    }
    int PlaySound(tav::SoundId sound) override {
        DecodeSounds();
        return SdlPlatform::PlaySound(sound);
    }
    void OpenAudio() override {}
    // False when a sound could not be decoded (said on standard error, as at start-up).
    bool DecodeSounds() {
        if (!audioOpened_) {
            audioOpened_ = true;
            SdlPlatform::OpenAudio();
        }
        for (size_t i = 0; i < pendingSounds_.size() && soundsOk_; i++) {
            std::string error;
            const tav::SoundId sound = SdlPlatform::LoadSound(pendingSounds_[i], &error);
            if (sound != static_cast<tav::SoundId>(i)) {
                std::cerr << "Tavrimo: cannot load " << pendingSounds_[i] << ": " << error << "\n";
                soundsOk_ = false;
            }
        }
        if (!pendingSounds_.empty()) Mark(Step::SoundsDecoded);
        pendingSounds_.clear();
        return soundsOk_;
    }
    void WaitForTick() override {
        PumpEvents();
        ticks_.Consume(BrowserNowUs());
    }
    bool TickDue() const { return ticks_.Due(BrowserNowUs()); }

private:
    tav::TickSchedule ticks_{BrowserNowUs()};
    std::string pendingFont_;  // empty once opened (a font's path never is)
    int pendingFontSize_ = 0;
    std::vector<std::string> pendingSounds_;
    bool soundsOk_ = true;
    bool audioOpened_ = false;
};

BrowserPlatform* machine = nullptr;

// Game frames run since the start: what the browser tests steer by, since on a busy machine a
// tile's flight (a fixed number of frames) can take any time.
uint32_t framesRun = 0;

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

void Fail() {
    EM_ASM({
        if (Module["tavFailed"]) Module["tavFailed"]();
    });
}

// Animation frames begun since the first game frame was drawn; -1 before it.
int sinceFirstFrame = -1;

EM_BOOL Frame(double /*time*/, void* /*data*/) {
    // The font is opened and the sounds decoded at the second animation frame after the first
    // game frame, before anything else: the browser has put the first on the screen by then,
    // also when main() drew it before the first animation frame began.
    if (sinceFirstFrame >= 0 && sinceFirstFrame < 2) ++sinceFirstFrame;
    if (sinceFirstFrame >= 2) {
        machine->OpenFont();
        if (!machine->DecodeSounds()) {
            machine->CloseWindow();
            Fail();
            return EM_FALSE;
        }
    }
    if (!machine->TickDue()) return EM_TRUE;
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

// The second part of the start: the player's files, then the first frame at once where its
// tick is due (the window has been open a while by now), not at the browser's next animation
// frame: its drawing reaches the GPU process that much sooner. The loop goes on from the next
// animation frame.
void Begin() {
    tav::LoadPlayerFiles();
    Mark(Step::PlayerFiles);
    savedEntries = tav::scoreList.size();
    savedVolume = tav::volumeLevel;
    if (Frame(emscripten_get_now(), nullptr) == EM_FALSE) return;
    emscripten_request_animation_frame_loop(&Frame, nullptr);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE uint32_t tav_frames_run() { return framesRun; }

// Called by platform/web/pre.js once the player's files are in the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void tav_player_files_read() { Begin(); }

// The player's files come from the browser's storage, which the page began to read as it
// loaded; on a new browser profile that read can answer well after the program could start.
// So main() opens the game (window, pictures, font, sounds) meanwhile, and the rest of the
// start waits for the files only if they are not there by then.
int main() {
    Mark(Step::Main);
    setenv("XDG_DATA_HOME", tav::kPlayerRoot, 1);
    static BrowserPlatform browser;
    machine = &browser;
    if (!tav::OpenGame(browser)) {
        Fail();
        return 1;
    }
    const bool read = EM_ASM_INT({
        return Module["tavWhenPlayerFilesRead"](function() { Module["_tav_player_files_read"](); });
    });
    if (read) Begin();
    return 0;
}
