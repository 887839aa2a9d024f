/*
 * Measures and draws strings of one-byte codes with glyph bitmaps packed into a single coverage
 * atlas in memory. Width, Advance and Draw reach glyphs through Find, which has Place add a bitmap
 * to the atlas on a code's first use; the built-in font places its glyphs up front. Draw uploads
 * the atlas to a texture when that is missing or out of date, then copies one rectangle per glyph.
 * Switching fonts empties glyph table, atlas and texture together, since glyph positions hold only
 * for the atlas they were packed into.
 */
#include "platform/sdl/sdl_text.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/builtin_font.h"

namespace tav {

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kGap = 1;           // free pixels between glyphs in the atlas
constexpr int kTextureRows = 64;  // the texture grows by this many rows at a time

}  // namespace

SdlText::~SdlText() { ReleaseTexture(); }

void SdlText::ReleaseTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureRenderer_ = nullptr;
    // The atlas itself stays in memory: with a height of 0 here, the next Draw makes a texture
    // again and refills it without asking the source for glyphs.
    textureH_ = 0;
}

bool SdlText::OpenTrueType(const std::string& file, int faceIndex, int pixelSize, int density,
                           std::string* why) {
    // The density is held to at least 1 because Draw divides by the one the source reports.
    std::unique_ptr<GlyphSource> source =
        OpenFontGlyphs(file, faceIndex, pixelSize, std::max(1, density), why);
    if (!source) return false;
    Use(std::move(source));
    return true;
}

// The source must not be null, as its metrics are read at once.
void SdlText::Use(std::unique_ptr<GlyphSource> source) {
    source_ = std::move(source);
    glyphs_ = {};
    ascent_ = source_->Ascent();
    lineHeight_ = source_->LineHeight();
    builtin_ = false;
    density_ = source_->Density();
    ResetAtlas();
}

void SdlText::UseBuiltin() {
    source_.reset();
    // Comes before the loop, which packs into the emptied atlas.
    ResetAtlas();
    glyphs_ = {};
    // Codes outside the built-in range are thereby known but not present, so Find returns them as
    // lacking.
    for (Glyph& glyph : glyphs_) glyph.known = true;
    GlyphImage image;
    image.width = kBuiltinGlyphWidth;
    image.height = kBuiltinLineHeight;
    image.coverage.resize(kBuiltinGlyphWidth * kBuiltinLineHeight);
    for (int code = kBuiltinFirstCode; code <= kBuiltinLastCode; ++code) {
        const uint8_t* rows = BuiltinGlyph(code);
        Glyph& glyph = glyphs_[code];
        glyph.present = true;
        glyph.advance = kBuiltinGlyphWidth;
        // The highest bit is the leftmost pixel: a row of 0x81 gives 255 in columns 0 and 7, and 0
        // between.
        for (int y = 0; y < kBuiltinLineHeight; ++y)
            for (int x = 0; x < kBuiltinGlyphWidth; ++x)
                image.coverage[y * kBuiltinGlyphWidth + x] = (rows[y] >> (7 - x)) & 1 ? 255 : 0;
        Place(image, &glyph);
    }
    ascent_ = kBuiltinLineHeight;
    lineHeight_ = kBuiltinLineHeight;
    builtin_ = true;
    density_ = 1;  // its pixels drawn as blocks: it is made of them
}

// A code's glyph, from the source the first time; its picture goes into the atlas.
const SdlText::Glyph& SdlText::Find(uint8_t code) {
    Glyph& glyph = glyphs_[code];
    if (!glyph.known) {
        // Set before the lookup, so a code the source lacks is asked for only once.
        glyph.known = true;
        GlyphImage image;
        if (source_ && source_->Glyph(code, &image)) {
            glyph.present = true;
            glyph.advance = image.advance;
            glyph.left = image.left;
            glyph.top = image.top;
            Place(image, &glyph);
        }
    }
    return glyph;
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
void SdlText::Place(const GlyphImage& image, Glyph* glyph) {
    // A glyph without a bitmap keeps w and h at 0: Draw moves the pen by its advance and copies
    // nothing.
    if (image.width == 0 || image.height == 0) return;
    const int w = std::min(image.width, kAtlasWidth);
    // Glyphs 8 wide and 16 high take 9 columns each: the 57th starts at 504 and just fits, the
    // 58th opens a shelf at y = 17.
    if (shelfX_ + w > kAtlasWidth) {
        shelfX_ = 0;
        shelfY_ += shelfH_ + kGap;
        shelfH_ = 0;
    }
    glyph->x = shelfX_;
    glyph->y = shelfY_;
    glyph->w = w;
    glyph->h = image.height;
    shelfX_ += w + kGap;
    shelfH_ = std::max(shelfH_, image.height);
    if (shelfY_ + shelfH_ > atlasH_) {
        atlasH_ = shelfY_ + shelfH_;
        // The width is fixed, so growing only appends zeroed rows and placed glyphs keep their
        // positions.
        atlas_.resize(static_cast<size_t>(atlasW_) * atlasH_, 0);
    }
    // Source rows are image.width apart even where w was cut to the atlas width.
    for (int row = 0; row < glyph->h; ++row)
        std::copy_n(image.coverage.begin() + static_cast<ptrdiff_t>(row) * image.width, w,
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
    // Every glyph is placed before the upload, so one upload covers the whole string.
    for (unsigned char code : text) Find(code);
    if (texture_ && textureRenderer_ != renderer) ReleaseTexture();
    if (atlasH_ == 0) return;  // no glyph with a picture yet: nothing to draw
    if (!texture_ || atlasChanged_) {
        if (textureH_ < atlasH_) {
            // A texture with room for the atlas and some more: white glyphs whose alpha is
            // the coverage, so that the tint makes their colour.
            ReleaseTexture();
            // Rounded up to whole steps, 70 rows giving 128, so that not every new shelf needs a
            // new texture.
            const int rows = (atlasH_ + kTextureRows - 1) / kTextureRows * kTextureRows;
            texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, atlasW_, rows);
            // atlasChanged_ and the zero height are left as they are, so the next Draw tries
            // again.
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
    // At density 2 a bitmap 14 wide covers 7 game pixels; advances are in game pixels already.
    const float perPixel = 1.0f / static_cast<float>(density_);
    SDL_SetTextureColorMod(texture_, r, g, b);
    SDL_SetTextureAlphaMod(texture_, alpha);
    int pen = x;
    // The code indexes glyphs_ directly, so it must be unsigned; the first loop has looked each
    // one up.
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
