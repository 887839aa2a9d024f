/*
 * Drawing, sound and formatting helpers, several of which work on the shared globals. One call to
 * Button registers a key target, tests the mouse, draws the image and reports a click. Hover is
 * tracked in one pair of flags that the buttons share, not per button.
 */
#include "ui/helpers.h"

#include <cmath>

#include "ui/globals.h"
#include "ui/key_pointer.h"

namespace tav {

bool MouseInRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Widened so that rectangles near the 32-bit limits cannot overflow.
    const int64_t right = static_cast<int64_t>(x) + w;
    const int64_t bottom = static_cast<int64_t>(y) + h;
    // The edges themselves do not count: with x = 10 and w = 5, mouseX hits from 11 to 14.
    return mouseX > x && mouseY > y && mouseX < right && mouseY < bottom;
}

bool Button(ImageId image, int32_t x, int32_t y, int32_t frame, int32_t hoverFrame,
            SoundId clickSound) {
    const int32_t w = platform->ImageWidth(image);
    const int32_t h = platform->ImageHeight(image);
    AddKeyTarget(x - w / 2, y - h / 2, w, h,
                 hoverFrame >= 0 ? TargetLook::Hover : TargetLook::Outline);
    if (!MouseInRect(x - w / 2, y - h / 2, w, h)) {
        platform->DrawImage(image, frame, static_cast<float>(x), static_cast<float>(y));
        return false;
    }
    platform->DrawImage(image, hoverFrame >= 0 ? hoverFrame : frame, static_cast<float>(x),
                        static_cast<float>(y));
    hoverNow = true;
    // A hoverPrev that is already set keeps the sound from repeating while the mouse rests on a
    // button.
    if (!hoverPrev) PlaySfx(sndHover);
    if (leftHit != 1) return false;
    if (clickSound != kNoSound) PlaySfx(clickSound);
    return true;
}

void PlaySfx(SoundId sound) {
    if (volumeLevel == 3) return;
    const int channel = platform->PlaySound(sound);
    // Levels 0, 1 and 2 give 1, 0.67 and 0.33; level 3 has already returned, so it starts no
    // sound.
    const float volume = static_cast<float>(1.0 - volumeLevel / 3.0);
    platform->SetChannelVolume(channel, volume);
}

void DrawTextCentered(const std::string& text, float x, float y) {
    constexpr float scaleX = 1.0f, scaleY = 1.0f;  // the game never scales its drawing
    const int hText = platform->TextHeight();
    const int wText = platform->TextWidth(text);
    const float top = y - static_cast<float>(hText) * scaleY / 2.0f;
    const float left = x - static_cast<float>(wText) * scaleX / 2.0f;
    platform->DrawText(text, static_cast<int>(left), static_cast<int>(top));
}

float PulseAlpha() {
    constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
    // Ten milliseconds make one degree, and the absolute sine gives two pulses per 3.6 seconds: 0
    // at 0 ms, 1 at 900 and 0 again at 1800.
    const double theta = (nowMs % 3600) / 10.0;
    return static_cast<float>(std::fabs(std::sin(theta * kDegreesToRadians)));
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; }

std::string FormatMinSec(int32_t seconds) {
    const int32_t minutes = seconds / 60;
    // 125 seconds give 02:05. Minutes are not capped, so 6000 seconds give 100:00.
    const int32_t rest = seconds - 60 * minutes;
    auto pad = [](int32_t value) {
        std::string text = std::to_string(value);
        return text.size() == 1 ? "0" + text : text;
    };
    return pad(minutes) + ":" + pad(rest);
}

}  // namespace tav
