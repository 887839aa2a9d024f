#include "platform/sdl/sdl_text.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstdlib>

#include "platform/builtin_font.h"

namespace tav {

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kGap = 1;           // free pixels between glyphs in the atlas
constexpr int kTextureRows = 64;  // the texture grows by this many rows at a time

// Sets the first pixel size from pixelSize downwards that the face accepts.
bool SetSize(FT_Face face, int pixelSize) {
    for (int size = pixelSize; size > 0; --size)
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0) return true;
    return false;
}

int Pixels(FT_Pos value26dot6) { return static_cast<int>((value26dot6 + 32) >> 6); }

}  // namespace

SdlText::~SdlText() {
    ReleaseTexture();
    CloseFace();
}

void SdlText::ReleaseTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureRenderer_ = nullptr;
    textureH_ = 0;
}

void SdlText::CloseFace() {
    if (face_) FT_Done_Face(face_);  // its sizes with it
    if (library_) FT_Done_FreeType(library_);
    face_ = nullptr;
    library_ = nullptr;
    layoutSize_ = drawSize_ = nullptr;
}

bool SdlText::OpenTrueType(const std::string& file, int faceIndex, int pixelSize, int density) {
    density = std::max(1, density);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Face(library, file.c_str(), faceIndex, &face) == 0 && SetSize(face, pixelSize);
    // The layout (advances, ascent and line height) at the game's own size; the pictures at
    // the drawn size, in a size of their own, placed on the baseline the layout gives.
    FT_Size layoutSize = ok ? face->size : nullptr;
    FT_Size drawSize = layoutSize;
    if (ok && density > 1) {
        ok = FT_New_Size(face, &drawSize) == 0 && FT_Activate_Size(drawSize) == 0 &&
             SetSize(face, pixelSize * density);
        ok = FT_Activate_Size(layoutSize) == 0 && ok;
    }
    if (!ok) {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }

    CloseFace();
    library_ = library;
    face_ = face;
    layoutSize_ = layoutSize;
    drawSize_ = drawSize;
    glyphs_ = {};
    ascent_ = Pixels(layoutSize->metrics.ascender);
    lineHeight_ = Pixels(layoutSize->metrics.height);
    builtin_ = false;
    density_ = density;
    ResetAtlas();
    return true;
}

void SdlText::UseBuiltin() {
    CloseFace();
    ResetAtlas();
    glyphs_ = {};
    for (Glyph& glyph : glyphs_) glyph.known = true;
    Bitmap bitmap;
    bitmap.w = kBuiltinGlyphWidth;
    bitmap.h = kBuiltinLineHeight;
    bitmap.coverage.resize(kBuiltinGlyphWidth * kBuiltinLineHeight);
    for (int code = kBuiltinFirstCode; code <= kBuiltinLastCode; ++code) {
        const uint8_t* rows = BuiltinGlyph(code);
        Glyph& glyph = glyphs_[code];
        glyph.present = true;
        glyph.advance = kBuiltinGlyphWidth;
        for (int y = 0; y < kBuiltinLineHeight; ++y)
            for (int x = 0; x < kBuiltinGlyphWidth; ++x)
                bitmap.coverage[y * kBuiltinGlyphWidth + x] = (rows[y] >> (7 - x)) & 1 ? 255 : 0;
        Place(bitmap, &glyph);
    }
    ascent_ = kBuiltinLineHeight;
    lineHeight_ = kBuiltinLineHeight;
    builtin_ = true;
    density_ = 1;  // its pixels drawn as blocks: it is made of them
}

const SdlText::Glyph& SdlText::Find(uint8_t code) {
    Glyph& glyph = glyphs_[code];
    if (!glyph.known) {
        glyph.known = true;
        if (face_) Rasterise(code, &glyph);
    }
    return glyph;
}

// Loads a code's glyph at the layout size for its advance, then at the drawn size for its
// picture, which goes into the atlas. A glyph FreeType cannot load or render stays absent.
void SdlText::Rasterise(uint8_t code, Glyph* glyph) {
    const FT_UInt index = FT_Get_Char_Index(face_, static_cast<FT_ULong>(code));
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return;
    const int advance = Pixels(face_->glyph->advance.x);
    if (drawSize_ != layoutSize_) {
        const bool loaded =
            FT_Activate_Size(drawSize_) == 0 && FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) == 0;
        FT_Activate_Size(layoutSize_);
        if (!loaded) return;
    }
    const FT_GlyphSlot slot = face_->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& source = slot->bitmap;
    if (source.pixel_mode != FT_PIXEL_MODE_GRAY && source.rows * source.width != 0) return;

    glyph->present = true;
    glyph->advance = advance;
    glyph->left = slot->bitmap_left;
    glyph->top = ascent_ * density_ - slot->bitmap_top;
    Bitmap bitmap;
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
    Place(bitmap, glyph);
}

void SdlText::ResetAtlas() {
    atlasW_ = kAtlasWidth;
    atlasH_ = 0;
    shelfX_ = shelfY_ = shelfH_ = 0;
    atlas_.clear();
    atlasChanged_ = true;
    ReleaseTexture();
}

// Packs a glyph's bitmap into the atlas row by row: on the current shelf, else on a new one
// below it, the atlas growing to hold it.
void SdlText::Place(const Bitmap& bitmap, Glyph* glyph) {
    if (bitmap.w == 0 || bitmap.h == 0) return;
    const int w = std::min(bitmap.w, kAtlasWidth);
    if (shelfX_ + w > kAtlasWidth) {
        shelfX_ = 0;
        shelfY_ += shelfH_ + kGap;
        shelfH_ = 0;
    }
    glyph->x = shelfX_;
    glyph->y = shelfY_;
    glyph->w = w;
    glyph->h = bitmap.h;
    shelfX_ += w + kGap;
    shelfH_ = std::max(shelfH_, bitmap.h);
    if (shelfY_ + shelfH_ > atlasH_) {
        atlasH_ = shelfY_ + shelfH_;
        atlas_.resize(static_cast<size_t>(atlasW_) * atlasH_, 0);
    }
    for (int row = 0; row < glyph->h; ++row)
        std::copy_n(bitmap.coverage.begin() + static_cast<ptrdiff_t>(row) * bitmap.w, w,
                    atlas_.begin() + static_cast<ptrdiff_t>(glyph->y + row) * atlasW_ + glyph->x);
    atlasChanged_ = true;
}

int SdlText::Advance(uint8_t code) {
    const Glyph& glyph = Find(code);
    return glyph.present ? glyph.advance : -1;
}

int SdlText::Width(const std::string& text) {
    int width = 0;
    for (unsigned char code : text) {
        const Glyph& glyph = Find(code);
        if (glyph.present) width += glyph.advance;
    }
    return width;
}

void SdlText::Draw(SDL_Renderer* renderer, const std::string& text, int x, int y, uint8_t r,
                   uint8_t g, uint8_t b, uint8_t alpha) {
    if (!renderer) return;
    for (unsigned char code : text) Find(code);
    if (texture_ && textureRenderer_ != renderer) ReleaseTexture();
    if (atlasH_ == 0) return;  // no glyph with a picture yet: nothing to draw
    if (!texture_ || atlasChanged_) {
        if (textureH_ < atlasH_) {
            // A texture with room for the atlas and some more: white glyphs whose alpha is
            // the coverage, so that the tint makes their colour.
            ReleaseTexture();
            const int rows = (atlasH_ + kTextureRows - 1) / kTextureRows * kTextureRows;
            texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, atlasW_, rows);
            if (!texture_) return;
            textureRenderer_ = renderer;
            textureH_ = rows;
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        }
        std::vector<uint32_t> pixels(atlas_.size());
        for (size_t i = 0; i < atlas_.size(); ++i)
            pixels[i] = (static_cast<uint32_t>(atlas_[i]) << 24) | 0x00FFFFFFu;
        const SDL_Rect filled{0, 0, atlasW_, atlasH_};
        SDL_UpdateTexture(texture_, &filled, pixels.data(), atlasW_ * 4);
        atlasChanged_ = false;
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
