// A TrueType font's glyphs rasterised by FreeType, each as it is first asked for: the desktop's
// text, and the web build's tool that writes the browser's glyph files (tools/make_glyphs.cpp),
// so both draw the same pixels. The layout (advances, ascent, line height) is taken at the
// game's own size and the pictures at density times it, placed on the baseline the layout gives.
#pragma once

#include <memory>
#include <string>

#include "platform/glyphs.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_SizeRec_;

namespace tav {

class FreeTypeGlyphs : public GlyphSource {
public:
    // nullptr, and *why said, when the file is no font FreeType can open at that size.
    static std::unique_ptr<FreeTypeGlyphs> Open(const std::string& file, int faceIndex,
                                                int pixelSize, int density, std::string* why);
    ~FreeTypeGlyphs() override;
    FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
    FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

    int Ascent() const override { return ascent_; }
    int LineHeight() const override { return lineHeight_; }
    int Density() const override { return density_; }
    bool Glyph(uint8_t code, GlyphImage* glyph) override;

private:
    FreeTypeGlyphs() = default;

    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    FT_SizeRec_* layoutSize_ = nullptr;  // the game's own size: advances and metrics
    FT_SizeRec_* drawSize_ = nullptr;    // density times that: the glyphs' pictures
    int ascent_ = 0, lineHeight_ = 0, density_ = 1;
};

}  // namespace tav
