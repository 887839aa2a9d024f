#include "platform/desktop_scale.h"

namespace tav {

// The page sizes the canvas; the browser build keeps one screen pixel per game pixel.
double DesktopScale(const std::string&) { return 0; }

bool WindowFollowsDensity() { return false; }

const char* PreferredVideoDrivers() { return nullptr; }

}  // namespace tav
