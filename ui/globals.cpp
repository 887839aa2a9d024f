/*
 * Holds the state shared by screens and rules, with helpers that copy, reset or add to it. Saving
 * and restoring the frame input covers the mouse position and both hit values, not the clock or
 * the hover flags. AddToScore works in double and leaves the limits to SaturateScore.
 */
#include "ui/globals.h"

#include <cmath>
#include <limits>

namespace tav {

Platform* platform = nullptr;

int32_t screen = kTitle;
int32_t volumeLevel = 1;
int32_t nowMs = 0;
int32_t mouseX = 0;
int32_t mouseY = 0;
int32_t leftHit = 0;
int32_t rightHit = 0;
bool hoverNow = false;
bool hoverPrev = false;

int32_t score = 0;
int32_t levelCounter = 0;
int32_t targetsLeft = 0;
int32_t deadlineSec = 0;

ImageId imgInstruction = -1, imgExit = -1, imgTrash = -1, imgButtons = -1, imgTiles = -1,
        imgColours = -1, imgSpecial = -1, imgGlow = -1, imgVolume = -1;
SoundId sndClick = -1, sndHover = -1, sndLine = -1, sndTrash = -1, sndRefusal = -1, sndPlace = -1;

FrameInput SaveFrameInput() { return {mouseX, mouseY, leftHit, rightHit}; }

void RestoreFrameInput(const FrameInput& input) {
    mouseX = input.mouseX;
    mouseY = input.mouseY;
    leftHit = input.leftHit;
    rightHit = input.rightHit;
}

int32_t SaturateScore(double value) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    if (value <= lo) return std::numeric_limits<int32_t>::min();
    if (value >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(value));
}

void AddToScore(int64_t delta) {
    // The sum cannot wrap in double: 2147483000 + 1000 ends at 2147483647.
    score = SaturateScore(static_cast<double>(score) + static_cast<double>(delta));
}

void ResetUiGlobals() {
    screen = kTitle;
    volumeLevel = 1;
    nowMs = 0;
    mouseX = mouseY = leftHit = rightHit = 0;
    hoverNow = hoverPrev = false;
    score = levelCounter = targetsLeft = deadlineSec = 0;
}

}  // namespace tav
