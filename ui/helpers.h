// Small helpers the screens and the rules share: image buttons, sound at the
// chosen volume, centred text, range helpers and the clock format.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tav {

inline constexpr SoundId kNoSound = -1;
inline constexpr int32_t kNoHoverFrame = -1;

// Draws the button centred on (x, y); plays the hover sound when the pointer
// comes onto a button, and the click sound (if any) on exactly one left press.
// Returns whether it was clicked.
bool Button(ImageId image, int32_t x, int32_t y, int32_t frame, int32_t hoverFrame,
            SoundId clickSound);

// Strict: a pointer on an edge is outside.
bool MouseInRect(int32_t x, int32_t y, int32_t w, int32_t h);

// Plays a sound at the volume of volumeLevel; nothing at level 3.
void PlaySfx(SoundId sound);

// Draws text with its line box centred on (x, y), corner truncated toward zero.
void DrawTextCentered(const std::string& text, float x, float y);

// The pulse of glowing things: |sin(theta)| with theta = (nowMs mod 3600) / 10
// degrees, so the glow swells twice every 3.6 seconds.
float PulseAlpha();

int32_t Clamp(int32_t v, int32_t lo, int32_t hi);
bool InRange(int32_t v, int32_t lo, int32_t hi);

// "mm:ss" with each part at least two characters; see the table in the tests.
std::string FormatMinSec(int32_t seconds);

}  // namespace tav
