// The desktop's glyphs: FreeType's, from the font file itself.
#include "platform/glyphs.h"
#include "platform/sdl/freetype_glyphs.h"

namespace tav {

std::unique_ptr<GlyphSource> OpenFontGlyphs(const std::string& file, int faceIndex, int pixelSize,
                                            int density, std::string* why) {
    return FreeTypeGlyphs::Open(file, faceIndex, pixelSize, density, why);
}

}  // namespace tav
