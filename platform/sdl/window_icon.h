// The application icon the window carries, for its title bar, the task bar and the window
// switcher: the icon theme's 64 x 64 PNG (packaging/icons/), whose bytes the build writes into
// the program (window_icon_png.cpp in the build folder), so no file is read for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tav {

constexpr int kWindowIconSize = 64;

// The PNG's bytes as the build copied them.
extern const uint8_t kWindowIconPng[];
extern const size_t kWindowIconPngSize;

// The icon decoded: rows top to bottom, each pixel 0xAARRGGBB with straight (not
// premultiplied) alpha. Empty, with the reason in *error, when the bytes do not decode to
// kWindowIconSize x kWindowIconSize.
std::vector<uint32_t> WindowIconPixels(std::string* error);

}  // namespace tav
