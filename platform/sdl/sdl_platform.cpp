#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "platform/decode.h"
#include "platform/files.h"
#include "platform/font_lookup.h"
#include "platform/layout.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/window_icon.h"

namespace tav {

namespace {

constexpr int kCell = 64;  // frames of multi-frame images are 64 x 64 cells

// How the desktop knows the window as the installed game's: the X11 window class is the
// desktop entry's StartupWMClass, the Wayland application id the entry's own name.
constexpr const char* kWindowClass = "tavrimo";
constexpr const char* kApplicationId = "org.tavrimo.Tavrimo";

int64_t SteadyUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::mt19937 SeededGenerator() {
    std::random_device device;
    const uint64_t clock =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), static_cast<uint32_t>(clock),
                       static_cast<uint32_t>(clock >> 32)};
    return std::mt19937(seed);
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// A failed load: the reason in *error, the handle -1.
int NoHandle(std::string* error, const std::string& why) {
    Fail(error, why);
    return -1;
}

// Without a display SDL falls back to drivers that show nothing, and the game
// would run on unseen for ever. Only a run that asks for one by name (the
// tests, through SDL_VIDEODRIVER) may use them. Empty when the driver shows.
std::string WhyNothingShows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!name.empty() && name != "offscreen" && name != "dummy") return "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!name.empty() && asked && std::string(asked).find(name) != std::string::npos) return "";
    return "no display to show it on (SDL offers only its \"" + name + "\" video driver)";
}

// The target's own order of renderers (the build's TAV_RENDER_DRIVERS, comma-separated SDL
// names; on Windows Direct3D 9, then OpenGL, then software), each tried by name; then SDL's
// own choice, accelerated first. A renderer asked for through SDL_RENDER_DRIVER comes first.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    std::string order = TAV_RENDER_DRIVERS;
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) order.clear();
    size_t start = 0;
    while (start < order.size()) {
        const size_t comma = std::min(order.find(',', start), order.size());
        const std::string name = order.substr(start, comma - start);
        start = comma + 1;
        for (int index = 0; index < SDL_GetNumRenderDrivers(); ++index) {
            SDL_RendererInfo info{};
            if (SDL_GetRenderDriverInfo(index, &info) != 0 || name != info.name) continue;
            if (SDL_Renderer* renderer = SDL_CreateRenderer(window, index, 0)) return renderer;
        }
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

// "Data\fonts\Arial.ttf" -> "Arial": the family a font file is named after.
std::string FamilyOf(const std::string& path) {
    return std::filesystem::path(MapPath(path)).stem().string();
}

}  // namespace

SdlPlatform::SdlPlatform()
    : text_(std::make_unique<SdlText>()),
      audio_(std::make_unique<SdlAudio>()),
      startTicks_(SDL_GetTicks64()),
      ticks_(SteadyUs()),
      random_(SeededGenerator()) {}

SdlPlatform::~SdlPlatform() { CloseWindow(); }

void SdlPlatform::CloseWindow() {
    for (Image& image : images_) image.texture = nullptr;
    for (SDL_Texture* page : pages_) SDL_DestroyTexture(page);
    pages_.clear();
    text_->ReleaseTexture();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    audio_->Close();
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
    SDL_Quit();
}

// --- Process and window -------------------------------------------------------

// SDL finds the program file's real folder (on Linux through /proc/self/exe).
bool SdlPlatform::ChangeToProgramFolder(std::string* error) {
    std::string folder;
    if (char* base = SDL_GetBasePath()) {
        folder = base;
        SDL_free(base);
    }
    return SettleLayout(folder, error);
}

bool SdlPlatform::OpenWindow(const std::string& title, int width, int height, std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // While a button is held the pointer is followed outside the window.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // SDL reads these when the video subsystem starts; otherwise it would name the window
    // after the program file. A value the player has set is kept.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId, 0);
    if (!videoUp_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return Fail(error, SDL_GetError());
        videoUp_ = true;
    }
    if (const std::string why = WhyNothingShows(); !why.empty()) return Fail(error, why);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_SHOWN);
    if (!window_) return Fail(error, SDL_GetError());
    SetWindowIcon();
    renderer_ = CreateRenderer(window_);
    if (!renderer_) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return Fail(error, why);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    audio_->Open();
    ticks_ = TickSchedule(SteadyUs());  // the frame timer starts with the window
    return true;
}

// The icon for the title bar, the task bar and the window switcher. SDL copies the pixels
// and never writes to them. Without it the window shows the desktop's default icon.
void SdlPlatform::SetWindowIcon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 32,
        kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void SdlPlatform::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

void SdlPlatform::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: closeRequest_ = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeRequest_ = true;
            // As the pointer leaves, SDL reports it one last time pushed back
            // onto the window's edge, and then the leaving. Unless a button is
            // held (then the pointer is followed outside), the last position
            // inside stays: the one before that motion onto the edge.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && lastEventWasMotion_ &&
                lastMotionButtons_ == 0 && OnEdge(pointerX_, pointerY_)) {
                pointerX_ = beforeMotionX_;
                pointerY_ = beforeMotionY_;
            }
            // A press that switched windows is not meant for the game.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                std::fill(std::begin(presses_), std::end(presses_), 0);
            break;
        case SDL_MOUSEMOTION:
            beforeMotionX_ = pointerX_;
            beforeMotionY_ = pointerY_;
            pointerX_ = event.motion.x;
            pointerY_ = event.motion.y;
            lastMotionButtons_ = event.motion.state;
            break;
        case SDL_MOUSEBUTTONDOWN:
            pointerX_ = event.button.x;
            pointerY_ = event.button.y;
            if (event.button.button == SDL_BUTTON_LEFT)
                ++presses_[static_cast<int>(Key::LeftButton)];
            if (event.button.button == SDL_BUTTON_RIGHT)
                ++presses_[static_cast<int>(Key::RightButton)];
            break;
        case SDL_KEYDOWN:
            if (!event.key.repeat && event.key.keysym.sym == SDLK_ESCAPE)
                ++presses_[static_cast<int>(Key::Escape)];
            break;
        default: break;
    }
    lastEventWasMotion_ = event.type == SDL_MOUSEMOTION;
}

bool SdlPlatform::OnEdge(int x, int y) const {
    int width = 0, height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
    return x == 0 || y == 0 || x == width - 1 || y == height - 1;
}

int SdlPlatform::ReadPresses(Key key) {
    int& count = presses_[static_cast<int>(key)];
    const int value = count;
    count = 0;
    return value;
}

bool SdlPlatform::ReadCloseRequest() {
    const bool value = closeRequest_;
    closeRequest_ = false;
    return value;
}

// --- Time and randomness --------------------------------------------------------

int32_t SdlPlatform::Millis() {
    return static_cast<int32_t>(static_cast<uint32_t>(SDL_GetTicks64() - startTicks_));
}

int64_t SdlPlatform::NowUs() const { return SteadyUs(); }

// Sleeps in the event queue until the next tick, handling whatever arrives,
// so presses and close requests made meanwhile are counted.
void SdlPlatform::WaitForTick() {
    for (;;) {
        const int64_t now = NowUs();
        if (ticks_.Consume(now) > 0) return;
        const int64_t waitMs = std::max<int64_t>(1, (ticks_.NextWake() - now + 999) / 1000);
        SDL_Event event;
        if (videoUp_ && SDL_WaitEventTimeout(&event, static_cast<int>(waitMs))) {
            HandleEvent(event);
            PumpEvents();
        } else if (!videoUp_) {
            SDL_Delay(static_cast<Uint32>(waitMs));
        }
    }
}

int SdlPlatform::RandomInt(int a, int b) {
    std::uniform_int_distribution<int> range(std::min(a, b), std::max(a, b));
    return range(random_);
}

// --- Drawing ------------------------------------------------------------------------

void SdlPlatform::Clear() {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    SDL_RenderClear(renderer_);
}

void SdlPlatform::Show() {
    audio_->Commit();  // the sounds of this frame start together
    if (renderer_) SDL_RenderPresent(renderer_);
}

void SdlPlatform::SetColour(int r, int g, int b) {
    red_ = static_cast<uint8_t>(std::clamp(r, 0, 255));
    green_ = static_cast<uint8_t>(std::clamp(g, 0, 255));
    blue_ = static_cast<uint8_t>(std::clamp(b, 0, 255));
}

void SdlPlatform::SetAlpha(float a) {
    const float clamped = std::isnan(a) ? 1.0f : std::clamp(a, 0.0f, 1.0f);
    alpha_ = static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

ImageId SdlPlatform::LoadImage(const std::string& path, int frames, std::string* error) {
    if (!renderer_) return NoHandle(error, "no window to draw in");
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return NoHandle(error, "cannot read " + MapPath(path));
    DecodedImage picture;
    std::string why;
    if (!DecodePng(*bytes, &picture, &why)) return NoHandle(error, MapPath(path) + ": " + why);

    Image image;
    image.frames = std::max(1, frames);
    image.frameW = image.frames > 1 ? kCell : picture.width;
    image.frameH = image.frames > 1 ? kCell : picture.height;
    image.columns = std::max(1, picture.width / image.frameW);
    const int cells = image.columns * (picture.height / image.frameH);
    if (cells < image.frames)
        return NoHandle(error, MapPath(path) + ": " + std::to_string(picture.width) + " x " +
                                   std::to_string(picture.height) + " holds fewer than " +
                                   std::to_string(image.frames) + " frames of 64 x 64");
    image.texture = PlaceOnPage(picture.width, picture.height, &image.originX, &image.originY);
    if (!image.texture) return NoHandle(error, MapPath(path) + ": " + SDL_GetError());
    const SDL_Rect place{image.originX, image.originY, picture.width, picture.height};
    SDL_UpdateTexture(image.texture, &place, picture.rgba.data(), picture.width * 4);
    images_.push_back(image);
    return static_cast<ImageId>(images_.size()) - 1;
}

// The page and place for a picture: on the current shelf, on a new shelf
// below it, or on a new page (as large as the picture when it is larger).
SDL_Texture* SdlPlatform::PlaceOnPage(int width, int height, int* x, int* y) {
    constexpr int kPageSize = 1024;
    if (shelfX_ + width > kPageSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + height > kPageSize || shelfX_ + width > kPageSize) {
        SDL_Texture* page =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                              std::max(kPageSize, width), std::max(kPageSize, height));
        if (!page) return nullptr;
        SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(page, SDL_ScaleModeNearest);
        pages_.push_back(page);
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    *x = shelfX_;
    *y = shelfY_;
    shelfX_ += width;
    shelfHeight_ = std::max(shelfHeight_, height);
    return pages_.back();
}

const SdlPlatform::Image* SdlPlatform::FindImage(ImageId image) const {
    if (image < 0 || static_cast<size_t>(image) >= images_.size()) return nullptr;
    return images_[image].texture ? &images_[image] : nullptr;
}

int SdlPlatform::ImageWidth(ImageId image) {
    const Image* found = FindImage(image);
    return found ? found->frameW : 0;
}

int SdlPlatform::ImageHeight(ImageId image) {
    const Image* found = FindImage(image);
    return found ? found->frameH : 0;
}

// The frame's centre goes on (x, y). The corner is snapped to the nearest
// whole pixel so that every renderer puts each texel on exactly one pixel.
void SdlPlatform::DrawImage(ImageId image, int frame, float x, float y) {
    const Image* found = FindImage(image);
    if (!found || !renderer_ || frame < 0 || frame >= found->frames) return;
    const SDL_Rect source{found->originX + (frame % found->columns) * found->frameW,
                          found->originY + (frame / found->columns) * found->frameH, found->frameW,
                          found->frameH};
    const SDL_Rect dest{static_cast<int>(std::floor(x - found->frameW * 0.5f + 0.5f)),
                        static_cast<int>(std::floor(y - found->frameH * 0.5f + 0.5f)),
                        found->frameW, found->frameH};
    SDL_SetTextureColorMod(found->texture, red_, green_, blue_);
    SDL_SetTextureAlphaMod(found->texture, alpha_);
    SDL_RenderCopy(renderer_, found->texture, &source, &dest);
}

void SdlPlatform::DrawLine(int x1, int y1, int x2, int y2) {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, red_, green_, blue_, alpha_);
    SDL_RenderDrawLine(renderer_, x1, y1, x2, y2);  // draws both end pixels
}

bool SdlPlatform::TryFont(const std::string& file, int faceIndex, int pixelSize) {
    if (file.empty() || !text_->OpenTrueType(file, faceIndex, pixelSize)) return false;
    fontFile_ = file;
    return true;
}

// The given file; else the system's best match for the family it is named
// after (on systems without that file); else the built-in font.
void SdlPlatform::LoadFont(const std::string& path, int pixelSize) {
    if (TryFont(MapPath(path), 0, pixelSize)) return;
    int faceIndex = 0;
    const std::string match = FindSystemFont(FamilyOf(path), &faceIndex);
    if (TryFont(match, faceIndex, pixelSize)) return;
    text_->UseBuiltin();
    fontFile_.clear();
}

int SdlPlatform::TextWidth(const std::string& text) { return text_->Width(text); }

int SdlPlatform::TextHeight() { return text_->LineHeight(); }

void SdlPlatform::DrawText(const std::string& text, int x, int y) {
    text_->Draw(renderer_, text, x, y, red_, green_, blue_, alpha_);
}

// --- Audio ------------------------------------------------------------------------------

SoundId SdlPlatform::LoadSound(const std::string& path, std::string* error) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return NoHandle(error, "cannot read " + MapPath(path));
    DecodedSound sound;
    std::string why;
    if (!DecodeOgg(*bytes, &sound, &why)) return NoHandle(error, MapPath(path) + ": " + why);
    sounds_.push_back(audio_->Convert(sound));
    return static_cast<SoundId>(sounds_.size()) - 1;
}

int SdlPlatform::PlaySound(SoundId sound) {
    if (sound < 0 || static_cast<size_t>(sound) >= sounds_.size()) return audio_->Play(nullptr);
    return audio_->Play(sounds_[sound]);
}

void SdlPlatform::SetChannelVolume(int channel, float volume) {
    audio_->SetVolume(channel, volume);
}

// --- For tests ----------------------------------------------------------------------

bool SdlPlatform::ReadPixels(std::vector<uint32_t>* pixels, int* width, int* height) {
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, width, height) != 0) return false;
    pixels->assign(static_cast<size_t>(*width) * *height, 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(),
                                *width * 4) == 0;
}

bool SdlPlatform::UsingBuiltinFont() const { return text_->IsBuiltin(); }

int SdlPlatform::CharAdvance(uint8_t code) const { return text_->Advance(code); }

bool SdlPlatform::HasAudioDevice() const { return audio_->HasDevice(); }

size_t SdlPlatform::PlayingVoices() { return audio_->VoiceCount(); }

const char* SdlPlatform::RendererName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name;
}

}  // namespace tav
