// A font's glyphs at one size and density, as the SDL platform's text draws them: each code's
// advance, its picture's coverage and where that picture sits. They come from a GlyphSource:
// on the desktop FreeType rasterises a TrueType font (platform/sdl/freetype_glyphs.cpp); in
// the browser they are read from glyph files that the web build writes with that same code
// (tools/make_glyphs.cpp), so the program carries no font engine.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tav {

struct GlyphImage {
    int advance = 0;        // in game pixels
    int left = 0, top = 0;  // the picture's offset from the pen on the line-box top
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;  // width x height, 0 (none) .. 255 (full), row by row
    // left, top, width and height are in drawn pixels: `density` to a game pixel.

    bool operator==(const GlyphImage&) const = default;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    virtual int Ascent() const = 0;      // in game pixels
    virtual int LineHeight() const = 0;  // in game pixels
    virtual int Density() const = 0;     // drawn pixels to a game pixel
    // A code's glyph; false when the font has none for it (or cannot draw it).
    virtual bool Glyph(uint8_t code, GlyphImage* glyph) = 0;
};

// The glyphs of a font file at a pixel size (in game pixels; a size the font refuses is
// retried one pixel smaller), drawn at `density`; nullptr, and *why said, when there are none.
// Each target has its own (see the top of this file).
std::unique_ptr<GlyphSource> OpenFontGlyphs(const std::string& file, int faceIndex, int pixelSize,
                                            int density, std::string* why);

// Every glyph of a font at one size and density: what a glyph file holds.
struct GlyphSet {
    int pixelSize = 0, density = 1;
    int ascent = 0, lineHeight = 0;
    std::array<std::optional<GlyphImage>, 256> glyphs;

    bool operator==(const GlyphSet&) const = default;
};

// All 256 codes of a source.
GlyphSet CollectGlyphs(GlyphSource& source, int pixelSize);

// The glyph file of a set, and back. Reading checks everything: a file that is not exactly
// a glyph file (short, long, out of order, sizes out of range) is refused, with *why saying
// what is wrong.
std::vector<uint8_t> EncodeGlyphFile(const GlyphSet& set);
bool DecodeGlyphFile(const std::vector<uint8_t>& bytes, GlyphSet* set, std::string* why);

// Where the glyph file of a font at a size and density is: "/fonts/Sans.ttf" at 18 and 2 ->
// "/fonts/Sans-18px-2x.glyphs" (cmake/web.cmake writes them under these names).
std::string GlyphFileOf(const std::string& fontFile, int pixelSize, int density);

// A glyph set as a source.
class StoredGlyphs : public GlyphSource {
public:
    explicit StoredGlyphs(GlyphSet set) : set_(std::move(set)) {}
    int Ascent() const override { return set_.ascent; }
    int LineHeight() const override { return set_.lineHeight; }
    int Density() const override { return set_.density; }
    bool Glyph(uint8_t code, GlyphImage* glyph) override;

private:
    GlyphSet set_;
};

}  // namespace tav
