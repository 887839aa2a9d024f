// The browser's glyphs: the site carries no font engine, only each font's glyphs at the size
// and densities the game draws them, rasterised by the desktop's FreeType code when the site
// is built (cmake/web.cmake, tools/make_glyphs.cpp). A font is its glyph files.
#include "platform/files.h"
#include "platform/glyphs.h"

namespace tav {

std::unique_ptr<GlyphSource> OpenFontGlyphs(const std::string& file, int /*faceIndex*/,
                                            int pixelSize, int density, std::string* why) {
    const std::string path = GlyphFileOf(file, pixelSize, density);
    auto refuse = [&](const std::string& wrong) -> std::unique_ptr<GlyphSource> {
        if (why) *why = path + ": " + wrong;
        return nullptr;
    };
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return refuse("cannot read it");
    GlyphSet set;
    std::string wrong;
    if (!DecodeGlyphFile(*bytes, &set, &wrong)) return refuse(wrong);
    if (set.pixelSize != pixelSize || set.density != density)
        return refuse("its glyphs are " + std::to_string(set.pixelSize) + " px at " +
                      std::to_string(set.density) + "x");
    return std::make_unique<StoredGlyphs>(std::move(set));
}

}  // namespace tav
