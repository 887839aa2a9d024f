// The application icon the window carries, for its title bar, the task bar and the window
// switcher: the same picture as the installed 64 x 64 icon, written into the program by
// the asset generator (tools/icon.cpp), so no file is read for it.
#pragma once

#include <cstdint>

namespace tav {

constexpr int kWindowIconSize = 64;

// Rows top to bottom; each pixel 0xAARRGGBB with straight (not premultiplied) alpha.
extern const uint32_t kWindowIcon[kWindowIconSize * kWindowIconSize];

}  // namespace tav
