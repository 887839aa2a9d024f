#include "platform/sdl/sdl_text.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

#include "platform/builtin_font.h"

namespace tav {

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kGap = 1;  // free pixels between glyphs in the atlas

// Sets the first pixel size from pixelSize downwards that the face accepts.
bool SetSize(FT_Face face, int pixelSize) {
    for (int size = pixelSize; size > 0; --size)
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0) return true;
    return false;
}

int Pixels(FT_Pos value26dot6) { return static_cast<int>((value26dot6 + 32) >> 6); }

}  // namespace

SdlText::~SdlText() { ReleaseTexture(); }

void SdlText::ReleaseTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureRenderer_ = nullptr;
}

bool SdlText::OpenTrueType(const std::string& file, int faceIndex, int pixelSize, int density) {
    density = std::max(1, density);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Face(library, file.c_str(), faceIndex, &face) == 0 && SetSize(face, pixelSize);
    std::array<Glyph, 256> glyphs{};
    std::array<Bitmap, 256> bitmaps{};
    if (ok) {
        // The layout: advances, ascent and line height at the game's own size.
        for (int code = 0; code < 256; ++code) {
            const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
            if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
            glyphs[code].present = true;
            glyphs[code].advance = Pixels(face->glyph->advance.x);
        }
        ascent_ = Pixels(face->size->metrics.ascender);
        lineHeight_ = Pixels(face->size->metrics.height);
        // The pictures: at the drawn size, placed on the baseline the layout gives.
        ok = density == 1 || SetSize(face, pixelSize * density);
    }
    for (int code = 0; ok && code < 256; ++code) {
        Glyph& glyph = glyphs[code];
        if (!glyph.present) continue;
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        glyph.present = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
                        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& source = slot->bitmap;
        if (glyph.present && source.pixel_mode != FT_PIXEL_MODE_GRAY &&
            source.rows * source.width != 0)
            glyph.present = false;
        if (!glyph.present) continue;
        glyph.left = slot->bitmap_left;
        glyph.top = ascent_ * density - slot->bitmap_top;
        Bitmap& bitmap = bitmaps[code];
        bitmap.w = static_cast<int>(source.width);
        bitmap.h = static_cast<int>(source.rows);
        bitmap.coverage.resize(static_cast<size_t>(bitmap.w) * bitmap.h);
        const int levels = std::max(2, static_cast<int>(source.num_grays));
        for (int y = 0; y < bitmap.h; ++y) {
            const unsigned char* row = source.buffer + static_cast<ptrdiff_t>(y) * source.pitch;
            for (int x = 0; x < bitmap.w; ++x)
                bitmap.coverage[static_cast<size_t>(y) * bitmap.w + x] =
                    static_cast<uint8_t>(row[x] * 255 / (levels - 1));
        }
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) return false;

    glyphs_ = glyphs;
    builtin_ = false;
    density_ = density;
    BuildAtlas(bitmaps);
    return true;
}

void SdlText::UseBuiltin() {
    std::array<Bitmap, 256> bitmaps{};
    glyphs_ = {};
    for (int code = kBuiltinFirstCode; code <= kBuiltinLastCode; ++code) {
        const uint8_t* rows = BuiltinGlyph(code);
        Glyph& glyph = glyphs_[code];
        glyph.present = true;
        glyph.advance = kBuiltinGlyphWidth;
        Bitmap& bitmap = bitmaps[code];
        bitmap.w = kBuiltinGlyphWidth;
        bitmap.h = kBuiltinLineHeight;
        bitmap.coverage.resize(kBuiltinGlyphWidth * kBuiltinLineHeight);
        for (int y = 0; y < kBuiltinLineHeight; ++y)
            for (int x = 0; x < kBuiltinGlyphWidth; ++x)
                bitmap.coverage[y * kBuiltinGlyphWidth + x] = (rows[y] >> (7 - x)) & 1 ? 255 : 0;
    }
    ascent_ = kBuiltinLineHeight;
    lineHeight_ = kBuiltinLineHeight;
    builtin_ = true;
    density_ = 1;  // its pixels drawn as blocks: it is made of them
    BuildAtlas(bitmaps);
}

// Packs the glyph bitmaps row by row into one coverage picture.
void SdlText::BuildAtlas(const std::array<Bitmap, 256>& bitmaps) {
    int x = 0, y = 0, shelf = 0;
    for (int code = 0; code < 256; ++code) {
        const Bitmap& bitmap = bitmaps[code];
        if (bitmap.w == 0 || bitmap.h == 0) continue;
        if (x + bitmap.w > kAtlasWidth) {
            x = 0;
            y += shelf + kGap;
            shelf = 0;
        }
        Glyph& glyph = glyphs_[code];
        glyph.x = x;
        glyph.y = y;
        glyph.w = std::min(bitmap.w, kAtlasWidth);
        glyph.h = bitmap.h;
        x += glyph.w + kGap;
        shelf = std::max(shelf, bitmap.h);
    }
    atlasW_ = kAtlasWidth;
    atlasH_ = std::max(1, y + shelf);
    atlas_.assign(static_cast<size_t>(atlasW_) * atlasH_, 0);
    for (int code = 0; code < 256; ++code) {
        const Glyph& glyph = glyphs_[code];
        for (int row = 0; row < glyph.h; ++row)
            std::copy_n(
                bitmaps[code].coverage.begin() + static_cast<ptrdiff_t>(row) * bitmaps[code].w,
                glyph.w,
                atlas_.begin() + static_cast<ptrdiff_t>(glyph.y + row) * atlasW_ + glyph.x);
    }
    ReleaseTexture();
}

int SdlText::Advance(uint8_t code) const {
    return glyphs_[code].present ? glyphs_[code].advance : -1;
}

int SdlText::Width(const std::string& text) const {
    int width = 0;
    for (unsigned char code : text)
        if (glyphs_[code].present) width += glyphs_[code].advance;
    return width;
}

void SdlText::Draw(SDL_Renderer* renderer, const std::string& text, int x, int y, uint8_t r,
                   uint8_t g, uint8_t b, uint8_t alpha) {
    if (!renderer) return;
    if (texture_ && textureRenderer_ != renderer) ReleaseTexture();
    if (!texture_) {
        // White glyphs whose alpha is the coverage: the tint makes their colour.
        std::vector<uint32_t> pixels(atlas_.size());
        for (size_t i = 0; i < atlas_.size(); ++i)
            pixels[i] = (static_cast<uint32_t>(atlas_[i]) << 24) | 0x00FFFFFFu;
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     atlasW_, atlasH_);
        if (!texture_) return;
        textureRenderer_ = renderer;
        SDL_UpdateTexture(texture_, nullptr, pixels.data(), atlasW_ * 4);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    }
    const float perPixel = 1.0f / static_cast<float>(density_);
    SDL_SetTextureColorMod(texture_, r, g, b);
    SDL_SetTextureAlphaMod(texture_, alpha);
    int pen = x;
    for (unsigned char code : text) {
        const Glyph& glyph = glyphs_[code];
        if (!glyph.present) continue;
        if (glyph.w > 0 && glyph.h > 0) {
            const SDL_Rect source{glyph.x, glyph.y, glyph.w, glyph.h};
            const SDL_FRect dest{static_cast<float>(pen) + glyph.left * perPixel,
                                 static_cast<float>(y) + glyph.top * perPixel, glyph.w * perPixel,
                                 glyph.h * perPixel};
            SDL_RenderCopyF(renderer, texture_, &source, &dest);
        }
        pen += glyph.advance;
    }
}

}  // namespace tav
