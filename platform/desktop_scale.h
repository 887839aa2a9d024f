// What the desktop says about its scale, where SDL does not read it itself.
#pragma once

#include <string>

namespace tav {

// Screen pixels per game pixel the desktop asks for, beyond what SDL measures
// through the window (Windows' monitor DPI, a Wayland output's scale), for the
// given SDL video driver. On X11: Xft.dpi / 96 from the X resources, else
// GDK_SCALE. 0 when the desktop says nothing.
double DesktopScale(const std::string& videoDriver);

// Whether the window asks for the screen's own pixels (SDL_WINDOW_ALLOW_HIGHDPI)
// where the desktop is scaled. The browser build leaves that to its page.
bool WindowFollowsDensity();

// Whether the page sizes the window (the browser build): the canvas is as large as the page
// shows it, with as many pixels as the screen gives it there (devicePixelRatio), and follows
// the page's resizes, zoom and screen.
bool WindowSizedByPage();

// The SDL video drivers to try, in order, where SDL's own order does not suit the desktop
// (SDL 2.26 tries X11 before Wayland, so a Wayland session would get Xwayland's stretched
// window); null to leave SDL's order.
const char* PreferredVideoDrivers();

}  // namespace tav
