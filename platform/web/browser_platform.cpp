/*
 * Puts off the costly parts of the start and does them later through the SDL platform beneath.
 * Loading a font or a sound mostly just queues it, as does loading a picture that is still to
 * come; the frame loop then works through the queues between frames, while a text measured or a
 * sound played earlier forces its own share at once. The arrival of the late files, one flag, also
 * lets the held input through. A late failure comes after its loader has returned, so it is kept
 * in a flag that the loop reads.
 */
#include "platform/web/browser_platform.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <emscripten.h>

#include <cstddef>

#include "platform/files.h"
#include "platform/report.h"
#include "platform/web/page_pictures.h"

namespace tav {

int64_t BrowserNowUs() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

// The names are picked by the step's number, so they have to stay in the order of the Step enum:
// Step::Font is 3 and marks "tav-font".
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

void HandOverDrawing() { glFlush(); }

BrowserPlatform::BrowserPlatform() : SdlPlatform(UnpackSamples) { DrawLinesWithPictureShader(); }

BrowserPlatform::~BrowserPlatform() = default;

bool BrowserPlatform::OpenWindow(const std::string& title, int width, int height,
                                 std::string* error) {
    const bool opened = SdlPlatform::OpenWindow(title, width, height, error);
    // Replaces the schedule begun at construction, so the time spent opening the window makes no
    // tick due; the first comes 16 ms from here.
    ticks_ = TickSchedule(BrowserNowUs());  // the frame timer starts with the window
    Mark(Step::Window);
    if (opened) HandOverDrawing();
    return opened;
}

ImageId BrowserPlatform::LoadImage(const std::string& path, int frames, std::string* error) {
    if (!lateFiles_ && PictureComesLater(path)) {
        latePictures_.push_back({ImageToCome(), path, frames});
        return latePictures_.back().image;
    }
    const ImageId image = SdlPlatform::LoadImage(path, frames, error);
    Mark(Step::Picture);
    if (image >= 0) HandOverDrawing();
    return image;
}

// Cheap to call on every animation frame: with the list empty it only repeats the kept result.
// After one failure the remaining pictures are skipped, and picturesOk_ stays false.
bool BrowserPlatform::LoadLatePictures() {
    for (const LatePicture& late : latePictures_) {
        std::string error;
        if (picturesOk_ && !LoadImageAs(late.image, late.path, late.frames, &error)) {
            Report("cannot load " + late.path + ": " + error);
            picturesOk_ = false;
        }
    }
    if (!latePictures_.empty()) HandOverDrawing();
    latePictures_.clear();
    return picturesOk_;
}

// The page's decoded copy straight into the page's texture, bound as SDL binds it to draw.
bool BrowserPlatform::PutPicture(const std::string& path, const DecodedImage& /*picture*/,
                                 SDL_Texture* page, const SDL_Rect& place, std::string* why) {
    // UploadPicture writes into whichever texture is bound, so the page has to be bound first, and
    // is unbound again whether or not the upload worked.
    if (SDL_GL_BindTexture(page, nullptr, nullptr) != 0) {
        *why = SDL_GetError();
        return false;
    }
    const bool put = UploadPicture(path, place.x, place.y, why);
    SDL_GL_UnbindTexture(page);
    return put;
}

void BrowserPlatform::LoadFont(const std::string& path, int pixelSize) {
    pendingFont_ = path;
    pendingFontSize_ = pixelSize;
    Mark(Step::Font);
}

int BrowserPlatform::TextWidth(const std::string& text) {
    OpenFont();
    return SdlPlatform::TextWidth(text);
}

int BrowserPlatform::TextHeight() {
    OpenFont();
    return SdlPlatform::TextHeight();
}

void BrowserPlatform::DrawText(const std::string& text, int x, int y) {
    OpenFont();
    SdlPlatform::DrawText(text, x, y);
}

// Each text call comes through here, and only the first after a LoadFont does any work. The path
// is cleared even when the font could not be opened, so that is reported once and not tried again.
void BrowserPlatform::OpenFont() {
    if (pendingFont_.empty()) return;
    SdlPlatform::LoadFont(pendingFont_, pendingFontSize_);
    pendingFont_.clear();
    // The site's font is its glyph files: without them the text is the built-in font's.
    if (UsingBuiltinFont()) Report("no font: " + FontError() + "; the text is the built-in font's");
}

namespace {

// "Data\sfx\setz.ogg" -> "Data\sfx\setz.samples": the sound's samples in the site's data.
std::string SamplesPath(const std::string& path) {
    // A dot counts only after the last folder separator: "a.b\setz" becomes "a.b\setz.samples",
    // not "a.samples".
    const size_t dot = path.rfind('.');
    const size_t folder = path.find_last_of("\\/");
    const bool suffixed = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    return (suffixed ? path.substr(0, dot) : path) + ".samples";
}

}  // namespace

SoundId BrowserPlatform::LoadSound(const std::string& path, std::string* error) {
    // A missing file goes to the SDL loader now, so that the caller gets its error, and takes no
    // place in the queue. Before the late files are in there is nothing to check, and the sound is
    // queued unchecked.
    if (lateFiles_ && QueryPath(SamplesPath(path)) != PathKind::File)
        return SdlPlatform::LoadSound(SamplesPath(path), error);
    pendingSounds_.push_back(path);
    Mark(Step::Sound);
    // The number is the place in the queue, so the sounds have to be queued before the queue is
    // emptied.
    return static_cast<SoundId>(pendingSounds_.size()) - 1;
}

int BrowserPlatform::PlaySound(SoundId sound) {
    if (!lateFiles_) return SdlPlatform::PlaySound(-1);  // a channel that plays nothing
    // A failure is not returned here; it stays in soundsOk_, which the frame loop tests.
    DecodeSounds();
    return SdlPlatform::PlaySound(sound);
}

void BrowserPlatform::OpenAudioOnce() {
    if (audioOpened_) return;
    // Set before the opening, so a device that fails to open is not tried again.
    audioOpened_ = true;
    SdlPlatform::OpenAudio();
}

// Needs a sound still pending; both callers test for that.
void BrowserPlatform::DecodeNextSound() {
    const size_t i = soundsDecoded_++;
    std::string error;
    // The game already holds i as this sound's number, so any other number counts as a failure
    // too.
    if (SdlPlatform::LoadSound(SamplesPath(pendingSounds_[i]), &error) != static_cast<SoundId>(i)) {
        Report("cannot load " + pendingSounds_[i] + ": " + error);
        soundsOk_ = false;
    }
    // The first failure drops the rest of the queue, which also ends the loops that empty it.
    if (!soundsOk_ || soundsDecoded_ == pendingSounds_.size()) {
        Mark(Step::SoundsDecoded);
        pendingSounds_.clear();
        soundsDecoded_ = 0;
    }
}

bool BrowserPlatform::DecodeSounds() {
    OpenAudioOnce();
    while (!pendingSounds_.empty()) DecodeNextSound();
    return soundsOk_;
}

// Returns true for the last piece as well: a font, the device and two sounds give true four times,
// then false.
bool BrowserPlatform::DoLatePiece() {
    if (!pendingFont_.empty()) {
        OpenFont();
    } else if (!audioOpened_) {
        OpenAudioOnce();
    } else if (!pendingSounds_.empty()) {
        DecodeNextSound();
    } else {
        return false;
    }
    return true;
}

void BrowserPlatform::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const bool followed = event.type == SDL_MOUSEMOTION || event.type == SDL_WINDOWEVENT ||
                              event.type == SDL_CONTROLLERDEVICEADDED ||
                              event.type == SDL_CONTROLLERDEVICEREMOVED;
        // Once one event is held, everything after it queues behind it, pointer motion included,
        // so a press is not handled after motion that followed it.
        if (held_.empty() && (lateFiles_ || followed))
            HandleEvent(event);
        else
            held_.push_back(event);
    }
    // Up to the next press or key, and no further while the game has not read the last one.
    size_t handled = 0;
    while (lateFiles_ && handled < held_.size() && !InputWaiting()) HandleEvent(held_[handled++]);
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(handled));
}

void BrowserPlatform::WaitForTick() {
    PumpEvents();
    // Does not sleep. The count is dropped, so 50 ms after the start the ticks at 16, 32 and 48 go
    // to one frame and the next is due at 64.
    ticks_.Consume(BrowserNowUs());
}

}  // namespace tav
