#include "platform/screen_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tav {

namespace {

constexpr double kMinScale = 0.5, kMaxScale = 4.0;

// A whole decimal number, no trailing words: "1.5" yes, "1.5x" or "" no.
double ReadNumber(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return 0;
    const char* start = text.c_str() + first;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start || std::string(end).find_first_not_of(" \t\r") != std::string::npos) return 0;
    return std::isfinite(value) ? value : 0;
}

}  // namespace

double ParseScale(const char* text) {
    if (!text) return 0;
    const double value = ReadNumber(text);
    return value >= kMinScale && value <= kMaxScale ? value : 0;
}

double ScaleFromResources(const std::string& resources) {
    const std::string key = "Xft.dpi:";
    double scale = 0;
    for (size_t start = 0; start < resources.size();) {
        size_t end = resources.find('\n', start);
        if (end == std::string::npos) end = resources.size();
        const std::string line = resources.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, key.size(), key) != 0) continue;
        const double dpi = ReadNumber(line.substr(key.size()));
        if (dpi > 0) scale = std::clamp(dpi / 96.0, kMinScale, kMaxScale);  // the last one counts
    }
    return scale;
}

int WholeScale(double scale) {
    // A scale a hair above a whole number (2.0001 from 1793 / 896.5) is that number.
    const int whole = static_cast<int>(std::ceil(scale - 1e-3));
    return std::clamp(whole, 1, kMaxWholeScale);
}

std::string DensityPath(const std::string& gamePath, int density) {
    if (density <= 1) return gamePath;
    const std::string folder = "\\gfx\\";
    const size_t at = gamePath.rfind(folder);
    if (at == std::string::npos) return gamePath;
    return gamePath.substr(0, at) + "\\gfx-" + std::to_string(density) + "x\\" +
           gamePath.substr(at + folder.size());
}

Extent FitInside(Extent size, Extent room) {
    if (size.width <= room.width && size.height <= room.height) return size;
    if (size.width <= 0 || size.height <= 0) return {1, 1};
    // The smaller of the two shrink factors, in whole pixels, rounded down so it fits.
    Extent fitted;
    if (static_cast<long long>(room.width) * size.height <=
        static_cast<long long>(room.height) * size.width) {
        fitted.width = room.width;
        fitted.height =
            static_cast<int>(static_cast<long long>(room.width) * size.height / size.width);
    } else {
        fitted.height = room.height;
        fitted.width =
            static_cast<int>(static_cast<long long>(room.height) * size.width / size.height);
    }
    return {std::max(1, fitted.width), std::max(1, fitted.height)};
}

Box FrameBox(Extent output, Extent game) {
    const Box whole{0, 0, output.width, output.height};
    if (output.width <= 0 || output.height <= 0 || game.width <= 0 || game.height <= 0)
        return whole;
    // The side the output is shorter on, relative to the frame, is filled; the other is cut
    // to the aspect, rounded down so that the box fits.
    const long long across = static_cast<long long>(output.width) * game.height;
    const long long down = static_cast<long long>(output.height) * game.width;
    Box box;
    if (across <= down) {
        box.width = output.width;
        box.height = static_cast<int>(across / game.width);
    } else {
        box.height = output.height;
        box.width = static_cast<int>(down / game.height);
    }
    if (output.width - box.width <= 1 && output.height - box.height <= 1) return whole;
    box.x = (output.width - box.width) / 2;
    box.y = (output.height - box.height) / 2;
    return box;
}

int GamePixelAt(int unit, int units, int pixels, int origin, int length, int game) {
    if (units <= 0 || length <= 0) return unit;
    // In whole numbers and halves until the one division, so that a box of the whole window
    // maps exactly as (unit + 0.5) * game / units does.
    const double pixel = (unit + 0.5) * pixels - static_cast<double>(origin) * units;
    return static_cast<int>(std::floor(pixel * game / (static_cast<double>(length) * units)));
}

}  // namespace tav
