// The browser's text comes from glyph files (tools/make_glyphs.cpp writes them with FreeType,
// platform/web/font_glyphs.cpp reads them): text drawn from such a file, written and read
// back, must be the very pixels FreeType's own glyphs give, at the game's size and on denser
// screens. Drawn with SDL's software renderer into a surface.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/glyphs.h"
#include "platform/sdl/freetype_glyphs.h"
#include "platform/sdl/sdl_text.h"

namespace tav {
namespace {

const char* kFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Every code, in lines of 32, drawn in black on white at a density; the pixels read back.
std::vector<uint32_t> DrawAllCodes(SdlText& text, int density) {
    const int w = 640 * density, h = 260 * density;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    EXPECT_TRUE(renderer) << SDL_GetError();
    SDL_RenderSetScale(renderer, static_cast<float>(density), static_cast<float>(density));
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    for (int first = 0; first < 256; first += 32) {
        std::string line;
        for (int code = first; code < first + 32; ++code) line += static_cast<char>(code);
        text.Draw(renderer, line, 4, 4 + first, 0, 0, 0, 255);
    }
    SDL_RenderPresent(renderer);
    const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
    std::vector<uint32_t> out(pixels, pixels + static_cast<size_t>(w) * h);
    text.ReleaseTexture();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return out;
}

TEST(SdlText, TextFromAGlyphFileIsFreeTypesPixelForPixel) {
    ASSERT_TRUE(std::filesystem::exists(kFont))
        << "fonts-liberation is not installed (scripts/setup.sh)";
    for (const int density : {1, 2, 3}) {
        SdlText freeType;
        ASSERT_TRUE(freeType.OpenTrueType(kFont, 0, 18, density));

        std::string why;
        auto source = FreeTypeGlyphs::Open(kFont, 0, 18, density, &why);
        ASSERT_TRUE(source) << why;
        GlyphSet read;
        ASSERT_TRUE(DecodeGlyphFile(EncodeGlyphFile(CollectGlyphs(*source, 18)), &read, &why))
            << why;
        SdlText stored;
        stored.Use(std::make_unique<StoredGlyphs>(std::move(read)));

        EXPECT_EQ(stored.LineHeight(), freeType.LineHeight());
        EXPECT_EQ(stored.Ascent(), freeType.Ascent());
        const std::string all = [] {
            std::string codes;
            for (int code = 0; code < 256; ++code) codes += static_cast<char>(code);
            return codes;
        }();
        EXPECT_EQ(stored.Width(all), freeType.Width(all)) << "at " << density << "x";
        const std::vector<uint32_t> a = DrawAllCodes(freeType, density);
        const std::vector<uint32_t> b = DrawAllCodes(stored, density);
        size_t inked = 0, differ = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            inked += (a[i] & 0xFFFFFF) != 0xFFFFFF;
            differ += a[i] != b[i];
        }
        EXPECT_GT(inked, 5000u * density * density) << "text drawn at " << density << "x";
        EXPECT_EQ(differ, 0u) << "pixels that differ at " << density << "x";
    }
}

}  // namespace
}  // namespace tav
