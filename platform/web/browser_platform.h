// The platform in a browser: the desktop's SDL one with the start-up's steps marked on the
// page's timeline, the drawing handed to the GPU process after each step, the font and the
// sounds left until the first frame has shown and the late files are in, the player's input
// held until then, and the frame timer's wait taken out of the frame
// (platform/web/browser_loop.cpp runs a game frame only when its tick is due).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/tick_schedule.h"

namespace tav {

// The page's clock (performance.now()), in microseconds.
int64_t BrowserNowUs();

// The start-up's steps, marked on the page's timeline (performance.mark) as each one ends;
// bench/web/run.js reads them. A step of several calls leaves one mark a call; the last counts.
enum class Step { Main, Window, Picture, Font, Sound, PlayerFiles, SoundsDecoded };
void Mark(Step step);

// Hands the drawing commands given so far (the renderer's shaders, the pictures' uploads) to
// the browser's GPU process now. Within a task the browser keeps them until the program first
// needs an answer from the GPU process (at the first frame), and that answer then waits for
// all of the work at once; handed over as each step ends, it is done while the program goes on
// with the next.
void HandOverDrawing();

// The desktop platform, with the timer wait moved out of the frame: the frame's own wait only
// handles what arrived and uses up the ticks that have passed; the time between ticks is spent
// in the browser, between animation frames.
class BrowserPlatform : public SdlPlatform {
public:
    // In the browser the first draw with each shader program waits for the GPU process to
    // answer whether it linked; the title's first frame draws its grid's lines with the
    // pictures' one, and so waits once instead of twice.
    // Its sounds are the samples the build decoded from the game's .ogg files, beside them in
    // the site's data (x.ogg as x.samples, platform/decode.h).
    BrowserPlatform();
    ~BrowserPlatform() override;
    bool OpenWindow(const std::string& title, int width, int height, std::string* error) override;
    // The pictures come from the page, which had the browser decode them; those the title
    // never draws come with the late files (platform/web/pre.js). Such a picture loaded before
    // they are in is given its number at once and loaded by LoadLatePictures, before the
    // first frame that can draw it (any but the title's: platform/web/browser_loop.cpp).
    ImageId LoadImage(const std::string& path, int frames, std::string* error) override;
    // False when one could not be loaded (said on standard error, as at start-up).
    bool LoadLatePictures();
    // The font is read and opened after the first frame too, with the sounds (the title
    // shows no text), or as soon as a text is measured or drawn before then.
    void LoadFont(const std::string& path, int pixelSize) override;
    int TextWidth(const std::string& text) override;
    int TextHeight() override;
    void DrawText(const std::string& text, int x, int y) override;
    void OpenFont();
    // The sounds are decoded after the first frame shows (none can be heard before the
    // player's first click anyway); here a sound is only checked to be there (once the late
    // files are in) and given its number, the one decoding it in the same order gives. A
    // sound asked to play before then has them all decoded at that moment; one asked for
    // before the late files are in plays nothing. The audio device is opened then too, just
    // before them (they are converted to its format): the browser's audio takes a while to
    // start.
    SoundId LoadSound(const std::string& path, std::string* error) override;
    int PlaySound(SoundId sound) override;
    void OpenAudio() override {}
    // Each picture is uploaded from the page's decoded copy straight into its texture.
    bool PutPicture(const std::string& path, const DecodedImage& picture, SDL_Texture* page,
                    const SDL_Rect& place, std::string* why) override;
    // False when a sound could not be decoded (said on standard error, as at start-up).
    bool DecodeSounds();
    // The next piece of what waits for the first frame, in order: the font, the audio device,
    // then each sound, one at a time, so that the browser draws its frames between them.
    // False once nothing is left.
    bool DoLatePiece();
    bool SoundsOk() const { return soundsOk_; }
    void WaitForTick() override;
    bool TickDue() const { return ticks_.Due(BrowserNowUs()); }

    // The late files (the font, the sounds, the levels: platform/web/pre.js) come after the
    // first frame. Until they are in, the pointer's motion and the window's changes are
    // followed, but from the first other event on (a press, a key, a controller's button)
    // every event is held, so that the game stays on its title; once they are in, the held
    // events are handled in order, a press or a key a frame, each as it would have been.
    void PumpEvents() override;
    void TakeLateFiles() { lateFiles_ = true; }
    bool HasLateFiles() const { return lateFiles_; }

private:
    void OpenAudioOnce();
    void DecodeNextSound();

    TickSchedule ticks_{BrowserNowUs()};
    std::string pendingFont_;  // empty once opened (a font's path never is)
    int pendingFontSize_ = 0;
    std::vector<std::string> pendingSounds_;
    struct LatePicture {
        ImageId image;
        std::string path;
        int frames;
    };
    std::vector<LatePicture> latePictures_;
    bool picturesOk_ = true;
    size_t soundsDecoded_ = 0;  // of pendingSounds_, in order
    bool soundsOk_ = true;
    bool audioOpened_ = false;
    bool lateFiles_ = false;
    std::vector<SDL_Event> held_;  // oldest first
};

}  // namespace tav
