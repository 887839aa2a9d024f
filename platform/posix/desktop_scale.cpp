#include "platform/desktop_scale.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/screen_scale.h"

namespace tav {

namespace {

// The desktop's X resources (what xrdb -query prints), read through the X
// library SDL itself uses, opened at run time so the game needs no X library
// where there is none. Empty when there is no X server or library.
std::string ReadXResources() {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return "";
    using OpenDisplay = void* (*)(const char*);
    using ResourceString = char* (*)(void*);
    using CloseDisplay = int (*)(void*);
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
    const auto resources =
        reinterpret_cast<ResourceString>(dlsym(library, "XResourceManagerString"));
    const auto close = reinterpret_cast<CloseDisplay>(dlsym(library, "XCloseDisplay"));
    std::string text;
    if (open && resources && close) {
        if (void* display = open(nullptr)) {
            if (const char* found = resources(display)) text = found;
            close(display);
        }
    }
    dlclose(library);
    return text;
}

}  // namespace

double DesktopScale(const std::string& videoDriver) {
    if (videoDriver != "x11") return 0;  // Wayland's output scale reaches SDL itself
    if (const double scale = ScaleFromResources(ReadXResources()); scale > 0) return scale;
    const double gdk = ParseScale(std::getenv("GDK_SCALE"));
    return gdk >= 1 ? gdk : 0;
}

bool WindowFollowsDensity() { return true; }

bool WindowSizedByPage() { return false; }

// In a Wayland session, the compositor's own protocol, which reports each output's scale;
// Xwayland when SDL cannot use it.
const char* PreferredVideoDrivers() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (session && std::strcmp(session, "wayland") == 0 && display && *display)
        return "wayland,x11";
    return nullptr;
}

}  // namespace tav
