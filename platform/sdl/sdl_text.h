// Text for the SDL platform: a font's glyphs (platform/glyphs.h: FreeType's on the
// desktop, the build's glyph files in the browser) put into a glyph atlas as each
// is first measured or drawn (the title has no text, so opening the font costs the
// start-up little), or the built-in 8 x 16 font. On a denser screen the glyphs are
// drawn at `density` times the size, and laid out with the metrics of the game's
// own size, so that no text moves. Each byte of a string is one character code
// (0..255, Latin-1); codes the font lacks are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/glyphs.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tav {

class SdlText {
public:
    SdlText() { UseBuiltin(); }
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // Opens a font file at a pixel size (in game pixels; the glyphs drawn at
    // density screen pixels per game pixel); a size the face refuses is retried
    // one pixel smaller. False (and nothing changes, *why said) when the file is no font.
    bool OpenTrueType(const std::string& file, int faceIndex, int pixelSize, int density = 1,
                      std::string* why = nullptr);
    // Switches to the glyphs of a source.
    void Use(std::unique_ptr<GlyphSource> source);
    // Switches to the built-in 8 x 16 font.
    void UseBuiltin();

    int Width(const std::string& text);
    int LineHeight() const { return lineHeight_; }
    int Ascent() const { return ascent_; }
    bool IsBuiltin() const { return builtin_; }
    // Whole-pixel advance of a code, or -1 when the font lacks it.
    int Advance(uint8_t code);

    // Draws with the top-left of the line box at (x, y), tinted and faded, in
    // game pixels (the renderer's scale maps them to the screen's).
    // The atlas texture is made on the first draw with a renderer, and brought up
    // to date on a draw with glyphs new since.
    void Draw(SDL_Renderer* renderer, const std::string& text, int x, int y, uint8_t r, uint8_t g,
              uint8_t b, uint8_t alpha);
    // Frees the atlas texture (before its renderer goes).
    void ReleaseTexture();

private:
    struct Glyph {
        bool known = false;  // looked up in the font (each code once)
        bool present = false;
        int advance = 0;                 // in game pixels
        int left = 0, top = 0;           // bitmap offset from the pen on the line-box top
        int x = 0, y = 0, w = 0, h = 0;  // place in the atlas
        // left, top, w and h are in the atlas's pixels: density_ to a game pixel.
    };
    // The glyph of a code, looked up and put into the atlas on first use.
    const Glyph& Find(uint8_t code);
    void Place(const GlyphImage& image, Glyph* glyph);
    void ResetAtlas();

    std::unique_ptr<GlyphSource> source_;  // none for the built-in font
    std::array<Glyph, 256> glyphs_;
    int lineHeight_ = 0;
    int ascent_ = 0;
    bool builtin_ = true;
    int density_ = 1;
    int atlasW_ = 0, atlasH_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;  // where the next glyph goes
    std::vector<uint8_t> atlas_;                // coverage, atlasW_ x atlasH_
    bool atlasChanged_ = false;                 // glyphs placed since the texture was filled
    SDL_Texture* texture_ = nullptr;
    int textureH_ = 0;  // rows of the texture; the atlas's are filled
    SDL_Renderer* textureRenderer_ = nullptr;
};

}  // namespace tav
