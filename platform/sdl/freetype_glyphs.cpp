/*
 * Opens a font face with FreeType and turns single character codes into 8-bit coverage pictures.
 * Open prepares one size for the layout and, above density 1, a second for the pictures. Glyph
 * relies on the layout size being active whenever it starts, and switches to the drawn size only
 * for the second load. Both sizes share the face's one glyph slot, so each load overwrites the
 * last.
 */
#include "platform/sdl/freetype_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstddef>

namespace tav {

namespace {

// Sets the first pixel size from pixelSize downwards that the face accepts.
bool SetSize(FT_Face face, int pixelSize) {
    for (int size = pixelSize; size > 0; --size)
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0) return true;
    return false;
}

// Rounds 26.6 fixed point to the nearest pixel: 700 (10.94 px) gives 732 >> 6 = 11.
int Pixels(FT_Pos value26dot6) { return static_cast<int>((value26dot6 + 32) >> 6); }

}  // namespace

std::unique_ptr<FreeTypeGlyphs> FreeTypeGlyphs::Open(const std::string& file, int faceIndex,
                                                     int pixelSize, int density, std::string* why) {
    density = std::max(1, density);
    std::unique_ptr<FreeTypeGlyphs> font(new FreeTypeGlyphs);
    if (FT_Init_FreeType(&font->library_) != 0) {
        if (why) *why = "FreeType did not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    bool ok = FT_New_Face(font->library_, file.c_str(), faceIndex, &face) == 0;
    // Stored even before the checks, so that every early return frees the face through the
    // destructor.
    font->face_ = face;
    ok = ok && SetSize(face, pixelSize);
    // The layout at the game's own size; the pictures at the drawn size, in a size of their own.
    FT_Size layoutSize = ok ? face->size : nullptr;
    FT_Size drawSize = layoutSize;
    if (ok && density > 1) {
        // FT_New_Size does not make the size active, and SetSize changes the active one; without
        // the activation it would overwrite the layout size.
        ok = FT_New_Size(face, &drawSize) == 0 && FT_Activate_Size(drawSize) == 0 &&
             SetSize(face, pixelSize * density);
        // The call stands before "&& ok" so that the layout size comes back even when the drawn
        // size failed.
        ok = FT_Activate_Size(layoutSize) == 0 && ok;
    }
    if (!ok) {
        if (why)
            *why = file + ": no font FreeType can open at " + std::to_string(pixelSize) + " px";
        return nullptr;
    }
    font->layoutSize_ = layoutSize;
    font->drawSize_ = drawSize;
    font->ascent_ = Pixels(layoutSize->metrics.ascender);
    font->lineHeight_ = Pixels(layoutSize->metrics.height);
    font->density_ = density;
    return font;
}

FreeTypeGlyphs::~FreeTypeGlyphs() {
    // The face goes first, since closing the library would destroy it too.
    if (face_) FT_Done_Face(face_);  // its sizes with it
    if (library_) FT_Done_FreeType(library_);
}

// Loads a code's glyph at the layout size for its advance, then at the drawn size for its
// picture. A glyph FreeType cannot load or render is absent.
bool FreeTypeGlyphs::Glyph(uint8_t code, GlyphImage* glyph) {
    const FT_UInt index = FT_Get_Char_Index(face_, static_cast<FT_ULong>(code));
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return false;
    // Read now, because the load at the drawn size replaces the slot's contents.
    const int advance = Pixels(face_->glyph->advance.x);
    if (drawSize_ != layoutSize_) {
        const bool loaded =
            FT_Activate_Size(drawSize_) == 0 && FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) == 0;
        FT_Activate_Size(layoutSize_);
        if (!loaded) return false;
    }
    const FT_GlyphSlot slot = face_->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& source = slot->bitmap;
    // An empty bitmap, such as a space's, passes whatever its mode.
    if (source.pixel_mode != FT_PIXEL_MODE_GRAY && source.rows * source.width != 0) return false;

    glyph->advance = advance;
    glyph->left = slot->bitmap_left;
    // Rows down from the top of the line: ascent 11 at density 2 with bitmap_top 15 gives 7.
    glyph->top = ascent_ * density_ - slot->bitmap_top;
    glyph->width = static_cast<int>(source.width);
    glyph->height = static_cast<int>(source.rows);
    glyph->coverage.resize(static_cast<size_t>(glyph->width) * glyph->height);
    // At least 2, so the division below is never by zero; 256 levels leave values unchanged.
    const int levels = std::max(2, static_cast<int>(source.num_grays));
    for (int y = 0; y < glyph->height; ++y) {
        const unsigned char* row = source.buffer + static_cast<ptrdiff_t>(y) * source.pitch;
        for (int x = 0; x < glyph->width; ++x)
            glyph->coverage[static_cast<size_t>(y) * glyph->width + x] =
                static_cast<uint8_t>(row[x] * 255 / (levels - 1));
    }
    return true;
}

}  // namespace tav
