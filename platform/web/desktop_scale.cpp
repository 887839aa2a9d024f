#include "platform/desktop_scale.h"

namespace tav {

// The page sizes the canvas, and the browser says its density: nothing to read here.
double DesktopScale(const std::string&) { return 0; }

bool WindowFollowsDensity() { return false; }

bool WindowSizedByPage() { return true; }

const char* PreferredVideoDrivers() { return nullptr; }

}  // namespace tav
