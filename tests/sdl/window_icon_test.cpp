// The window's icon: the bytes the build copied into the program decode to the icon theme's
// 64 x 64 picture, pixel for pixel, in the layout the window is given them (0xAARRGGBB,
// straight alpha).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/decode.h"
#include "platform/sdl/window_icon.h"

namespace tav {
namespace {

// Adjacent literals are joined at compile time, so TAV_SOURCE_DIR must expand to a string literal.
const char* const kThemeIcon =
    TAV_SOURCE_DIR "/packaging/icons/hicolor/64x64/apps/org.tavrimo.Tavrimo.png";

TEST(WindowIcon, IsTheThemesSixtyFourPixelIconPixelForPixel) {
    std::string why;
    const std::vector<uint32_t> pixels = WindowIconPixels(&why);
    // This and the two size assertions below stop the test early, because the loop uses one index
    // for both pictures: at 64 x 64 the last, 4095, reads rgba bytes 16380 to 16383.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWindowIconSize * kWindowIconSize)) << why;

    std::ifstream in(kThemeIcon, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << kThemeIcon;
    // With parentheses instead of braces this would declare a function.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    DecodedImage theme;
    ASSERT_TRUE(DecodePng(bytes, &theme, &why)) << why;
    ASSERT_EQ(theme.width, kWindowIconSize);
    ASSERT_EQ(theme.height, kWindowIconSize);

    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        const uint8_t* want = &theme.rgba[4 * i];
        // Unpacks to the decoder's R, G, B, A byte order, each cast keeping the low eight bits:
        // 0x80FF2010 becomes FF, 20, 10, 80.
        const uint8_t got[4] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)};
        if (std::equal(got, got + 4, want)) continue;
        // Every mismatch is counted but only the first three are printed; index 130 is reported as
        // (2, 2). Widening the bytes to uint32_t prints them as numbers, not characters.
        if (++differing <= 3)
            ADD_FAILURE() << "pixel (" << i % kWindowIconSize << ", " << i / kWindowIconSize
                          << ") is " << std::hex << p << ", the theme's RGBA " << uint32_t{want[0]}
                          << " " << uint32_t{want[1]} << " " << uint32_t{want[2]} << " "
                          << uint32_t{want[3]};
    }
    EXPECT_EQ(differing, 0) << "of " << pixels.size() << " pixels";
}

}  // namespace
}  // namespace tav
