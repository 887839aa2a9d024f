// The game's window and the screen it is on: its size for the screen's scale, within the room
// the desktop leaves it; the scale frames are drawn at, which follows a resize or a move to a
// screen of another density; the frame texture drawn into where the window is no whole
// multiple of the drawing area; and the pointer mapped from the window's coordinates to game
// pixels. The platform owns the renderer and hands it in where the view needs it.
#pragma once

#include <functional>
#include <string>

#include "platform/screen_scale.h"

struct SDL_Window;
struct SDL_Rect;
struct SDL_Point;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_WindowEvent;

namespace tav {

class SdlWindow {
public:
    SdlWindow() = default;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Makes the window, with its icon, for a drawing area of width x height game pixels: on
    // the desktop hidden, at the size and place the screen's scale and the desktop's room ask
    // for. False with *error when SDL makes none.
    bool Create(const std::string& title, int width, int height, std::string* error);
    // Once the renderer is made: on the desktop the window is made the screen pixels its scale
    // asks for, shown, and fitted again with the window manager's frame.
    void Show();
    // The frame texture goes before the renderer, the window after it.
    void ReleaseFrame();
    void Destroy();
    SDL_Window* Handle() const { return window_; }

    // Follows the window's size in screen pixels: the scale, the whole scale frames are drawn
    // at, and the frame texture drawn into when the window is not a whole multiple of the
    // drawing area. onNewDrawScale is called at another whole scale, before the frame texture
    // is made for it. False when the renderer cannot tell its size or the texture is not made.
    bool UpdateView(SDL_Renderer* renderer, const std::function<void()>& onNewDrawScale);
    // Whether a resize or a move to another display came since the last call.
    bool TakeViewChange();
    // A frame is drawn into the frame texture when there is one, in game pixels.
    void BeginFrame(SDL_Renderer* renderer);
    // The frame texture drawn into the window: filtered to its size, or into the box of its
    // shape between black margins.
    void EndFrame(SDL_Renderer* renderer);
    double Scale() const { return scale_; }
    int DrawScale() const { return drawScale_; }

    // A window event: a new size or display changes the view; the window manager's frame,
    // told a moment after the window shows, fits the window again.
    void Follow(const SDL_WindowEvent& event);

    // On the desktop, the desktop's full screen (the screen's own mode, no mode change) and
    // back to the window; the frame is shown in its box there as in any window. Elsewhere
    // (the page has its own button) nothing.
    void ToggleFullScreen();
    bool FullScreen() const;

    // The game pixel under a point in window coordinates.
    void ToGamePixels(int windowX, int windowY, int* x, int* y) const;
    bool OnEdge(int x, int y) const;  // on the outermost pixels of the drawing area

private:
    void SetIcon();
    void MatchDensity();
    bool FitIntoRoom(const SDL_Rect& frame, Extent* size, SDL_Point* place) const;
    void FitWindow();

    SDL_Window* window_ = nullptr;
    int gameW_ = 0, gameH_ = 0;     // the drawing area, in game pixels
    bool desktop_ = false;          // the window follows the screen's density
    double wanted_ = 0;             // the scale it was sized for; 0 for SDL's own measure
    double scale_ = 1.0;            // screen pixels per game pixel
    int drawScale_ = 1;             // the whole scale frames are drawn at
    SDL_Texture* frame_ = nullptr;  // drawn into, then shown filtered; null when exact
    Box box_;                       // where the frame goes in the window, in screen pixels
    bool margins_ = false;          // the box leaves margins: the window is of another shape
    bool viewChanged_ = false;
    bool framed_ = false;  // fitted with the window manager's frame
};

}  // namespace tav
