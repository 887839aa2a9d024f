#include "platform/desktop_scale.h"

namespace tav {

// SDL measures the scale itself, through the window's pixel size (the monitor's DPI).
double DesktopScale(const std::string&) { return 0; }

bool WindowFollowsDensity() { return true; }

bool WindowSizedByPage() { return false; }

const char* PreferredVideoDrivers() { return nullptr; }

}  // namespace tav
