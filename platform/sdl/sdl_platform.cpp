#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/decode.h"
#include "platform/desktop_scale.h"
#include "platform/files.h"
#include "platform/font_lookup.h"
#include "platform/layout.h"
#include "platform/picture_files.h"
#include "platform/screen_scale.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_text.h"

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

// "Data\fonts\Arial.ttf" -> "Arial": the family a font file is named after, its name
// without the last extension.
std::string FamilyOf(const std::string& path) {
    const std::string mapped = MapPath(path);
    const std::string name = mapped.substr(mapped.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    if (name == ".." || dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

}  // namespace

SdlPlatform::SdlPlatform(SoundDecoder decodeSound)
    : text_(std::make_unique<SdlText>()),
      audio_(std::make_unique<SdlAudio>()),
      decodeSound_(decodeSound),
      startTicks_(SDL_GetTicks64()),
      ticks_(SteadyUs()),
      random_(SeededGenerator()) {}

SdlPlatform::~SdlPlatform() { CloseWindow(); }

void SdlPlatform::CloseWindow() {
    window_.ReleaseFrame();
    for (Image& image : images_) image.texture = nullptr;
    for (SDL_Texture* page : pages_) SDL_DestroyTexture(page);
    pages_.clear();
    if (whiteTexel_) SDL_DestroyTexture(whiteTexel_);
    whiteTexel_ = nullptr;
    text_->ReleaseTexture();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    window_.Destroy();
    audio_->Close();
    controllers_.CloseAll();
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
    // On Windows the window is measured in the desktop's units and drawn in the monitor's own
    // pixels, whatever its DPI, and follows it to a monitor of another DPI.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    // The player's SDL_VIDEODRIVER comes first.
    if (const char* drivers = PreferredVideoDrivers(); drivers && !SDL_getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    if (!videoUp_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return Fail(error, SDL_GetError());
        videoUp_ = true;
    }
    // Without SDL's controller support the game is played with the keyboard and the mouse.
    controllers_.Start();
    if (const std::string why = WhyNothingShows(); !why.empty()) return Fail(error, why);
    if (!window_.Create(title, width, height, error)) return false;
    // The renderer first, while the window is hidden: an OpenGL one makes SDL replace the
    // window with one of its own kind, which the player would see come and go.
    renderer_ = CreateRenderer(window_.Handle());
    if (renderer_) window_.Show();
    if (!renderer_ || !UpdateView()) {
        const std::string why = SDL_GetError();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        window_.Destroy();
        return Fail(error, why);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (linesAsTexel_) MakeWhiteTexel();
    OpenAudio();
    ticks_ = TickSchedule(SteadyUs());  // the frame timer starts with the window
    return true;
}

// The window's view follows its size; at another whole scale the pictures and glyphs are
// made again for it before the frame texture is.
bool SdlPlatform::UpdateView() {
    return window_.UpdateView(renderer_, [this] { FollowDrawScale(); });
}

// At another whole scale (a window moved to another screen, a page zoomed): every picture is
// read again for it, onto new pages, and the glyphs are rasterised again at the new size.
// Should a picture no longer read, all keep the density they have, filtered where it does
// not divide the new scale.
void SdlPlatform::FollowDrawScale() {
    std::vector<SDL_Texture*> oldPages;
    oldPages.swap(pages_);
    const int oldX = shelfX_, oldY = shelfY_, oldHeight = shelfHeight_;
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    std::vector<Image> again = images_;
    bool ok = true;
    for (Image& image : again)
        if (ok && image.texture) ok = ReadImage(image.path, image.frames, &image, nullptr);
    if (ok) {
        for (SDL_Texture* page : oldPages) SDL_DestroyTexture(page);
        images_.swap(again);
    } else {
        for (SDL_Texture* page : pages_) SDL_DestroyTexture(page);
        pages_.swap(oldPages);
        shelfX_ = oldX, shelfY_ = oldY, shelfHeight_ = oldHeight;
        for (const Image& image : images_) FilterForDrawScale(image);
    }
    if (!fontFile_.empty()) TryFont(fontFile_, fontFace_, fontSize_);
}

// Pictures of a density that does not divide the frame's (2x ones at 3x or 1x) are filtered.
// The setting is the picture's page's: on one screen its pictures share their density.
void SdlPlatform::FilterForDrawScale(const Image& image) {
    SDL_SetTextureScaleMode(image.texture, DrawScale() % image.density != 0 ? SDL_ScaleModeLinear
                                                                            : SDL_ScaleModeNearest);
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
            window_.Follow(event.window);
            // As the pointer leaves, SDL reports it one last time pushed back
            // onto the window's edge, and then the leaving. Unless a button is
            // held (then the pointer is followed outside), the last position
            // inside stays: the one before that motion onto the edge.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && lastEventWasMotion_ &&
                lastMotionButtons_ == 0 && window_.OnEdge(pointerX_, pointerY_)) {
                pointerX_ = beforeMotionX_;
                pointerY_ = beforeMotionY_;
            }
            // A press that switched windows is not meant for the game.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                std::fill(std::begin(presses_), std::end(presses_), 0);
                keys_.clear();
            }
            break;
        case SDL_MOUSEMOTION:
            beforeMotionX_ = pointerX_;
            beforeMotionY_ = pointerY_;
            window_.ToGamePixels(event.motion.x, event.motion.y, &pointerX_, &pointerY_);
            lastMotionButtons_ = event.motion.state;
            break;
        case SDL_MOUSEBUTTONDOWN:
            window_.ToGamePixels(event.button.x, event.button.y, &pointerX_, &pointerY_);
            if (event.button.button == SDL_BUTTON_LEFT)
                ++presses_[static_cast<int>(Key::LeftButton)];
            if (event.button.button == SDL_BUTTON_RIGHT)
                ++presses_[static_cast<int>(Key::RightButton)];
            break;
        case SDL_KEYDOWN:
            if (!event.key.repeat && event.key.keysym.sym == SDLK_ESCAPE)
                ++presses_[static_cast<int>(Key::Escape)];
            // F11 is the window's own: full screen and back, no press the game counts.
            if (!event.key.repeat && event.key.keysym.sym == SDLK_F11) window_.ToggleFullScreen();
            break;
        default: break;
    }
    controllers_.Follow(event, &keys_);
    lastEventWasMotion_ = event.type == SDL_MOUSEMOTION;
}

int SdlPlatform::ReadPresses(Key key) {
    if (static_cast<size_t>(key) >= std::size(presses_)) return 0;
    int& count = presses_[static_cast<int>(key)];
    const int value = count;
    count = 0;
    return value;
}

std::vector<Key> SdlPlatform::ReadKeys() {
    std::vector<Key> keys;
    keys.swap(keys_);
    return keys;
}

bool SdlPlatform::InputWaiting() const {
    return !keys_.empty() || std::any_of(std::begin(presses_), std::end(presses_),
                                         [](int count) { return count > 0; });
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
    if (window_.TakeViewChange()) UpdateView();
    window_.BeginFrame(renderer_);
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    SDL_RenderClear(renderer_);
}

void SdlPlatform::Show() {
    audio_->Commit();  // the sounds of this frame start together
    if (!renderer_) return;
    window_.EndFrame(renderer_);
    SDL_RenderPresent(renderer_);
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

// The picture drawn for the density frames are drawn at (Data\gfx-2x\ beside Data\gfx\,
// the same name), else for the next lower density there is, else the game's own, else a
// denser one (a browser on a dense screen is given its 2x pictures alone); one of another
// density is drawn scaled.
ImageId SdlPlatform::LoadImage(const std::string& path, int frames, std::string* error) {
    const ImageId image = ImageToCome();
    if (LoadImageAs(image, path, frames, error)) return image;
    images_.pop_back();
    return -1;
}

ImageId SdlPlatform::ImageToCome() {
    images_.emplace_back();
    return static_cast<ImageId>(images_.size()) - 1;
}

bool SdlPlatform::LoadImageAs(ImageId image, const std::string& path, int frames,
                              std::string* error) {
    if (!renderer_) return Fail(error, "no window to draw in");
    Image read;
    if (!ReadImage(path, frames, &read, error)) return false;
    images_[image] = read;
    return true;
}

bool SdlPlatform::ReadImage(const std::string& path, int frames, Image* image, std::string* error) {
    DecodedImage picture;
    int density = 0;
    std::string read;  // the path of the density read
    std::string why;   // why the game's own picture cannot be used
    // Denser ones only in the browser, which downloads one density; on the desktop a picture
    // missing or damaged at 1x stays a fault even where its 2x one is there.
    const int densities = WindowSizedByPage() ? kMaxWholeScale : DrawScale();
    for (int tried = 0; tried < densities && density == 0; ++tried) {
        const int d = tried < DrawScale() ? DrawScale() - tried : tried + 1;
        read = DensityPath(path, d);
        const PictureRead result = ReadPicture(read, &picture, d == 1 ? &why : nullptr);
        if (d == 1) {
            if (result == PictureRead::Decoded)
                density = 1;
            else if (result == PictureRead::Unreadable)
                why = "cannot read " + MapPath(path);
            else
                why = MapPath(path) + ": " + why;
        } else if (result == PictureRead::Decoded && picture.width % d == 0 &&
                   picture.height % d == 0) {
            density = d;
        }
    }
    if (density == 0) return Fail(error, why);

    image->path = path;
    image->density = density;
    image->frames = std::max(1, frames);
    image->frameW = image->frames > 1 ? kCell : picture.width / density;
    image->frameH = image->frames > 1 ? kCell : picture.height / density;
    image->columns = std::max(1, picture.width / (image->frameW * density));
    const int cells = image->columns * (picture.height / (image->frameH * density));
    if (cells < image->frames)
        return Fail(error, MapPath(path) + ": " + std::to_string(picture.width) + " x " +
                               std::to_string(picture.height) + " holds fewer than " +
                               std::to_string(image->frames) + " frames of 64 x 64");
    image->texture = PlaceOnPage(picture.width, picture.height, &image->originX, &image->originY);
    if (!image->texture) return Fail(error, MapPath(path) + ": " + SDL_GetError());
    const SDL_Rect place{image->originX, image->originY, picture.width, picture.height};
    if (!PutPicture(read, picture, image->texture, place, &why))
        return Fail(error, MapPath(read) + ": " + why);
    if (DrawScale() % density != 0) FilterForDrawScale(*image);
    return true;
}

bool SdlPlatform::PutPicture(const std::string& /*path*/, const DecodedImage& picture,
                             SDL_Texture* page, const SDL_Rect& place, std::string* why) {
    if (SDL_UpdateTexture(page, &place, picture.rgba.data(), picture.width * 4) == 0) return true;
    *why = SDL_GetError();
    return false;
}

// The page and place for a picture: on the current shelf, on a new shelf
// below it, or on a new page (as large as the picture when it is larger).
SDL_Texture* SdlPlatform::PlaceOnPage(int width, int height, int* x, int* y) {
    // Four times the room for the pictures of a denser screen.
    const int kPageSize = 1024 * std::min(DrawScale(), 2);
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
    const int d = found->density;
    const SDL_Rect source{found->originX + (frame % found->columns) * found->frameW * d,
                          found->originY + (frame / found->columns) * found->frameH * d,
                          found->frameW * d, found->frameH * d};
    const SDL_Rect dest{static_cast<int>(std::floor(x - found->frameW * 0.5f + 0.5f)),
                        static_cast<int>(std::floor(y - found->frameH * 0.5f + 0.5f)),
                        found->frameW, found->frameH};
    CopyInColour(found->texture, &source, dest);
}

// A part of a texture (all of it for null) drawn onto dest in the current colour and alpha.
void SdlPlatform::CopyInColour(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& dest) {
    SDL_SetTextureColorMod(texture, red_, green_, blue_);
    SDL_SetTextureAlphaMod(texture, alpha_);
    SDL_RenderCopy(renderer_, texture, source, &dest);
}

// A white texel times the colour is the colour itself, blended as the renderer's solid
// colours are; the texture is not filtered. Without it, lines are drawn in solid colour.
void SdlPlatform::MakeWhiteTexel() {
    whiteTexel_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const uint8_t white[4] = {255, 255, 255, 255};
    if (whiteTexel_ && SDL_UpdateTexture(whiteTexel_, nullptr, white, 4) == 0 &&
        SDL_SetTextureBlendMode(whiteTexel_, SDL_BLENDMODE_BLEND) == 0 &&
        SDL_SetTextureScaleMode(whiteTexel_, SDL_ScaleModeNearest) == 0)
        return;
    if (whiteTexel_) SDL_DestroyTexture(whiteTexel_);
    whiteTexel_ = nullptr;
}

void SdlPlatform::DrawLine(int x1, int y1, int x2, int y2) {
    if (!renderer_) return;
    // A straight line as its rectangle: a game pixel wide on the screen, both end pixels
    // included.
    const bool straight = x1 == x2 || y1 == y2;
    const SDL_Rect line{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                        std::abs(y2 - y1) + 1};
    if (straight && whiteTexel_) {
        CopyInColour(whiteTexel_, nullptr, line);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, red_, green_, blue_, alpha_);
    if (straight && DrawScale() > 1) {
        SDL_RenderFillRect(renderer_, &line);
        return;
    }
    SDL_RenderDrawLine(renderer_, x1, y1, x2, y2);  // draws both end pixels
}

bool SdlPlatform::TryFont(const std::string& file, int faceIndex, int pixelSize) {
    if (file.empty()) {
        fontError_ = "no font file";
        return false;
    }
    if (!text_->OpenTrueType(file, faceIndex, pixelSize, DrawScale(), &fontError_)) return false;
    fontError_.clear();
    fontFile_ = file;
    fontFace_ = faceIndex;
    fontSize_ = pixelSize;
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

void SdlPlatform::OpenAudio() { audio_->Open(); }

SoundId SdlPlatform::LoadSound(const std::string& path, std::string* error) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return NoHandle(error, "cannot read " + MapPath(path));
    DecodedSound sound;
    std::string why;
    if (!decodeSound_(*bytes, &sound, &why)) return NoHandle(error, MapPath(path) + ": " + why);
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
