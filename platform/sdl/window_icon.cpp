#include "platform/sdl/window_icon.h"

#include "platform/decode.h"

namespace tav {

// The icon has an alpha channel of its own, so the decoder leaves its black pixels as they are.
std::vector<uint32_t> WindowIconPixels(std::string* error) {
    DecodedImage picture;
    const std::vector<uint8_t> bytes(kWindowIconPng, kWindowIconPng + kWindowIconPngSize);
    if (!DecodePng(bytes, &picture, error)) return {};
    if (picture.width != kWindowIconSize || picture.height != kWindowIconSize) {
        if (error)
            *error = std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                     " pixels, not " + std::to_string(kWindowIconSize) + " x " +
                     std::to_string(kWindowIconSize);
        return {};
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(kWindowIconSize) * kWindowIconSize);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* rgba = &picture.rgba[4 * i];
        pixels[i] = uint32_t{rgba[3]} << 24 | uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 |
                    uint32_t{rgba[2]};
    }
    return pixels;
}

}  // namespace tav
