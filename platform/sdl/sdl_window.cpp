#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/desktop_scale.h"
#include "platform/report.h"
#ifdef TAV_WINDOW_ICON
#include "platform/sdl/window_icon.h"
#endif

namespace tav {

namespace {

// The scale the window is sized for: the player's TAVRIMO_SCALE, else what the desktop says
// where SDL does not read it (X11). 0 leaves it to SDL's own measure (Windows' monitor DPI, a
// Wayland output's scale), which shows as more pixels than the window has units.
double WantedScale(const std::string& driver) {
    const double wanted = ParseScale(SDL_getenv("TAVRIMO_SCALE"));
    return wanted > 0 ? wanted : DesktopScale(driver);
}

}  // namespace

bool SdlWindow::Create(const std::string& title, int width, int height, std::string* error) {
    gameW_ = width;
    gameH_ = height;
    desktop_ = WindowFollowsDensity();
    // Created at its size and place where they are known beforehand (X11), so that no
    // window manager has to be asked to move it.
    const char* driver = SDL_GetCurrentVideoDriver();
    wanted_ = desktop_ ? WantedScale(driver ? driver : "") : 0;
    Extent size{width, height};
    if (wanted_ > 0)
        size = {static_cast<int>(std::lround(width * wanted_)),
                static_cast<int>(std::lround(height * wanted_))};
    SDL_Point place{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                    static_cast<int>(SDL_WINDOWPOS_CENTERED)};
    if (desktop_) FitIntoRoom({}, &size, &place);
    // A page's canvas takes its shown size in screen pixels and follows it (SDL's browser
    // driver sizes it so for a window it may resize that asks for the screen's pixels). It is
    // made for OpenGL at once: the browser's one renderer is SDL's OpenGL ES one, which would
    // otherwise make the window anew, sizing the canvas to nothing and back.
    const Uint32 flags = desktop_ ? SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI
                         : WindowSizedByPage()
                             ? SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL
                             : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(title.c_str(), place.x, place.y, size.width, size.height, flags);
    if (!window_) {
        if (error) *error = SDL_GetError();
        return false;
    }
#ifdef TAV_WINDOW_ICON
    SetIcon();
#endif
    return true;
}

void SdlWindow::Show() {
    if (!desktop_) return;
    MatchDensity();
    SDL_ShowWindow(window_);
    FitWindow();  // the title bar is known once the window is shown
}

void SdlWindow::ReleaseFrame() {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
}

void SdlWindow::Destroy() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

#ifdef TAV_WINDOW_ICON
// The icon for the title bar, the task bar and the window switcher. SDL copies the pixels
// and never writes to them. Without it the window shows the desktop's default icon.
void SdlWindow::SetIcon() {
    std::string why;
    std::vector<uint32_t> pixels = WindowIconPixels(&why);
    if (pixels.empty()) {
        Report("no window icon: " + why);
        return;
    }
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSize, kWindowIconSize, 32,
                                           kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}
#endif

// Where the window's units are not screen pixels (Windows' DPI scaling, Wayland), the size a
// scale asks for is in screen pixels: the window is made that many pixels.
void SdlWindow::MatchDensity() {
    int unitsW = 0, unitsH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window_, &unitsW, &unitsH);
    SDL_GetWindowSizeInPixels(window_, &pixelsW, &pixelsH);
    if (wanted_ <= 0 || unitsW <= 0 || pixelsW <= 0 || pixelsW == unitsW) return;
    const double pixelsPerUnit = static_cast<double>(pixelsW) / unitsW;
    Extent size{static_cast<int>(std::lround(gameW_ * wanted_ / pixelsPerUnit)),
                static_cast<int>(std::lround(gameH_ * wanted_ / pixelsPerUnit))};
    SDL_Point place{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                    static_cast<int>(SDL_WINDOWPOS_CENTERED)};
    FitIntoRoom({}, &size, &place);
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, place.x, place.y);
}

// The window with its frame never larger than the room the desktop leaves on the first
// display (its work area, without panels): where it would be, it takes the largest size
// that fits, aspect kept. A window that was resized, or sticks out of the room, is centred
// in it. `place` may be SDL_WINDOWPOS_CENTERED, the display's centre. True when the size or
// the place changed.
bool SdlWindow::FitIntoRoom(const SDL_Rect& frame, Extent* size, SDL_Point* place) const {
    const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    SDL_Rect room{}, bounds{};
    if (SDL_GetDisplayUsableBounds(display, &room) != 0 || room.w <= 0 || room.h <= 0 ||
        SDL_GetDisplayBounds(display, &bounds) != 0)
        return false;
    // frame: x, y the left and top borders, w, h both borders together.
    const Extent space{room.w - frame.w, room.h - frame.h};
    Extent fitted = FitInside(*size, space);
    const bool resized = fitted.width != size->width || fitted.height != size->height;
    // A window shrunk to fit takes the largest size of the drawing area's own shape, not the
    // asked-for size (itself rounded to whole pixels) shrunk and rounded again: twice rounded,
    // it could come out more than a pixel off the shape, and be drawn letterboxed.
    if (resized && gameW_ > 0 && gameH_ > 0) {
        const Box box = FrameBox(space, {gameW_, gameH_});
        fitted = {box.width, box.height};
    }
    SDL_Point at = *place;
    if (SDL_WINDOWPOS_ISCENTERED(at.x)) at.x = bounds.x + (bounds.w - size->width) / 2;
    if (SDL_WINDOWPOS_ISCENTERED(at.y)) at.y = bounds.y + (bounds.h - size->height) / 2;
    const bool inside = at.x - frame.x >= room.x && at.y - frame.y >= room.y &&
                        at.x - frame.x + fitted.width + frame.w <= room.x + room.w &&
                        at.y - frame.y + fitted.height + frame.h <= room.y + room.h;
    if (!resized && inside) return false;
    *size = fitted;
    *place = {room.x + frame.x + (room.w - frame.w - fitted.width) / 2,
              room.y + frame.y + (room.h - frame.h - fitted.height) / 2};
    return true;
}

// Once shown, the window manager's frame is known (where there is one and it says so): the
// window is fitted again with it, once.
void SdlWindow::FitWindow() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
        top + left + bottom + right == 0)
        return;
    framed_ = true;
    Extent size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    SDL_Point place{};
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    if (!FitIntoRoom({left, top, left + right, top + bottom}, &size, &place)) return;
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, place.x, place.y);
}

// The window's size in screen pixels gives the scale. Frames are drawn at the next whole
// scale, pictures texel for pixel; where the window is that exactly, straight into it, else
// into a frame of that size which EndFrame draws into the window: filtered to its size, or,
// where the window manager gave the window a size of another shape, into the largest box of
// the frame's shape, between black margins (texel for pixel where that box is the frame's
// size). A change that leaves the frame's size as it was keeps its texture (every frame is
// drawn on it from a clear one): a new one is new work for the GPU, and in a browser the first
// frame drawn into it waits until the GPU has done all the drawing before.
bool SdlWindow::UpdateView(SDL_Renderer* renderer, const std::function<void()>& onNewDrawScale) {
    SDL_SetRenderTarget(renderer, nullptr);
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0 || gameW_ <= 0 || gameH_ <= 0) {
        ReleaseFrame();
        return false;
    }
    scale_ = std::min(static_cast<double>(outW) / gameW_, static_cast<double>(outH) / gameH_);
    const int drawnBefore = drawScale_;
    drawScale_ = WholeScale(scale_);
    const int frameW = gameW_ * drawScale_, frameH = gameH_ * drawScale_;
    const bool direct = outW == frameW && outH == frameH;
    int keptW = 0, keptH = 0;
    if (frame_ && (direct || SDL_QueryTexture(frame_, nullptr, nullptr, &keptW, &keptH) != 0 ||
                   keptW != frameW || keptH != frameH))
        ReleaseFrame();
    if (drawScale_ != drawnBefore) onNewDrawScale();
    box_ = FrameBox({outW, outH}, {gameW_, gameH_});
    margins_ = box_.width != outW || box_.height != outH;
    if (direct) return true;
    if (!frame_) {
        frame_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   frameW, frameH);
        if (!frame_) return false;
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    const bool exact = box_.width == frameW && box_.height == frameH;
    SDL_SetTextureScaleMode(frame_, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return true;
}

bool SdlWindow::TakeViewChange() {
    const bool changed = viewChanged_;
    viewChanged_ = false;
    return changed;
}

void SdlWindow::BeginFrame(SDL_Renderer* renderer) {
    if (frame_) SDL_SetRenderTarget(renderer, frame_);
    // Everything is drawn in game pixels; the renderer multiplies them out.
    SDL_RenderSetScale(renderer, static_cast<float>(drawScale_), static_cast<float>(drawScale_));
}

void SdlWindow::EndFrame(SDL_Renderer* renderer) {
    if (!frame_ || SDL_GetRenderTarget(renderer) != frame_) return;
    SDL_SetRenderTarget(renderer, nullptr);
    if (!margins_) {
        SDL_RenderCopy(renderer, frame_, nullptr, nullptr);
        return;
    }
    // The margins black, as the page's full screen shows the game: the frame's edge stays
    // where the game's own buttons sit, and the box is placed in screen pixels.
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect place{box_.x, box_.y, box_.width, box_.height};
    SDL_RenderCopy(renderer, frame_, nullptr, &place);
}

void SdlWindow::Follow(const SDL_WindowEvent& event) {
    // Another size or another monitor: drawn at the scale that now fits.
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
        event.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
        viewChanged_ = true;
    // A window manager tells the size of its frame a moment after the window shows. A full
    // screen is no window to fit.
    if (!framed_ && window_ && desktop_ && !FullScreen() &&
        (event.event == SDL_WINDOWEVENT_SHOWN || event.event == SDL_WINDOWEVENT_EXPOSED ||
         event.event == SDL_WINDOWEVENT_MOVED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        FitWindow();
}

void SdlWindow::ToggleFullScreen() {
    if (!window_ || !desktop_) return;
    SDL_SetWindowFullscreen(window_, FullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlWindow::FullScreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Window coordinates are the window's own units (screen pixels, or Windows' and Wayland's
// scaled ones); the pointer is where the centre of that unit falls on the drawing area, through
// the box the frame is shown in. Over a margin it is outside the drawing area.
void SdlWindow::ToGamePixels(int windowX, int windowY, int* x, int* y) const {
    int width = 0, height = 0, pixelsW = 0, pixelsH = 0;
    if (window_) {
        SDL_GetWindowSize(window_, &width, &height);
        SDL_GetWindowSizeInPixels(window_, &pixelsW, &pixelsH);
    }
    if (width <= 0 || height <= 0 || pixelsW <= 0 || pixelsH <= 0 ||
        (width == gameW_ && height == gameH_)) {
        *x = windowX;
        *y = windowY;
        return;
    }
    const Box box = FrameBox({pixelsW, pixelsH}, {gameW_, gameH_});
    *x = GamePixelAt(windowX, width, pixelsW, box.x, box.width, gameW_);
    *y = GamePixelAt(windowY, height, pixelsH, box.y, box.height, gameH_);
}

bool SdlWindow::OnEdge(int x, int y) const {
    return x == 0 || y == 0 || x == gameW_ - 1 || y == gameH_ - 1;
}

}  // namespace tav
