/*
 * Draws frames of counted quads, lines and glyphs straight through SDL, with textures computed
 * here instead of loaded. Open comes first: it fixes scale_, the renderer and the textures that
 * the drawing calls share. A caller then alternates PumpEvents and Frame, with WaitForTick between
 * frames for pacing, or FinishEachFrame once beforehand to have the GPU's work in the timing.
 * Target positions are in game pixels and enlarged by the renderer, while source rectangles are in
 * texels and must be multiplied by scale_.
 */
#include "bench/bare_sdl.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "platform/screen_scale.h"

namespace tav::bench {

namespace {

constexpr int kWidth = 896, kHeight = 768;
constexpr int kCell = 64;
constexpr int kGlyphW = 10, kGlyphH = 18, kGlyphsInTexture = 48;
constexpr int64_t kTickUs = 16000;

// 4 x 4 cells of 64 x 64. Cells 0-7: an opaque coloured square with a soft
// transparent rim, as most tiles are; cells 8-15: the same at half opacity,
// as the game's colour overlays mostly are.
std::vector<uint32_t> TilePixels() {
    std::vector<uint32_t> pixels(256 * 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Row times four plus column: x = 130, y = 70 lies in column 2 of row 1, so in cell 6.
            const int cell = (y / kCell) * 4 + x / kCell;
            const int dx = x % kCell, dy = y % kCell;
            const int rim = std::min(std::min(dx, dy), std::min(63 - dx, 63 - dy));
            const uint32_t body = cell < 8 ? 255 : 128;
            // rim is the distance to the nearest cell edge, so alpha climbs over four texels
            // before the body: 0, 63, 127, 191, then 255 for an opaque cell.
            const uint32_t alpha = rim >= 4 ? body : rim * body / 4;
            const uint32_t red = (cell * 53) & 255, green = (cell * 97 + dx * 2) & 255,
                           blue = (cell * 151 + dy * 2) & 255;
            pixels[y * 256 + x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    return pixels;
}

// A 1024 x 512 picture for the quads larger than a tile.
std::vector<uint32_t> PicturePixels() {
    std::vector<uint32_t> pixels(1024 * 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x) {
            const uint32_t alpha = (x / 8 + y / 8) % 3 == 0 ? 0 : 255;
            pixels[y * 1024 + x] =
                (alpha << 24) | ((x * 3) & 255) << 16 | ((y * 5) & 255) << 8 | 96;
        }
    return pixels;
}

// White glyph-sized boxes whose alpha is a made-up coverage pattern.
std::vector<uint32_t> GlyphPixels() {
    const int w = kGlyphW * kGlyphsInTexture;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * kGlyphH);
    for (int y = 0; y < kGlyphH; ++y)
        for (int x = 0; x < w; ++x) {
            // Five levels, 0 to 252 in steps of 63. At y = 0, x = 0 gives 0 and x = 10, the next
            // box, gives 99 % 5 = 4, hence 252.
            const uint32_t coverage = ((x * 7 + y * 13 + (x / kGlyphW) * 29) % 5) * 63;
            pixels[y * w + x] = (coverage << 24) | 0x00FFFFFFu;
        }
    return pixels;
}

// The texels of a picture made for `scale` screen pixels per game pixel: each one
// repeated scale x scale times.
std::vector<uint32_t> Denser(const std::vector<uint32_t>& pixels, int w, int h, int scale) {
    std::vector<uint32_t> dense(pixels.size() * scale * scale);
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x)
            dense[static_cast<size_t>(y) * w * scale + x] = pixels[(y / scale) * w + x / scale];
    return dense;
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, const std::vector<uint32_t>& texels, int w, int h,
                         int scale) {
    const std::vector<uint32_t> pixels = scale > 1 ? Denser(texels, w, h, scale) : texels;
    // Only after Denser, which takes the unscaled size; the texture's size and its pitch need the
    // scaled one.
    w *= scale;
    h *= scale;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Source rectangles are as large in texels as their targets are in screen pixels, so nearest
    // sampling copies texels unmixed.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

void Silence(void*, Uint8* stream, int length) { SDL_memset(stream, 0, length); }

int64_t MonotonicUs() { return MonotonicNs() / 1000; }

}  // namespace

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool BareSdl::Open(std::string* error) {
    // The hint is read when a renderer is created, so it has to be set before that.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = SDL_GetError();
        return false;
    }
    scale_ = WholeScale(ParseScale(SDL_getenv("TAVRIMO_SCALE")));
    window_ = SDL_CreateWindow("Tavrimo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kWidth * scale_, kHeight * scale_, SDL_WINDOW_SHOWN);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    // Without a window neither attempt to make a renderer runs, so this one test covers a failed
    // window too.
    if (!renderer_) {
        *error = SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetScale(renderer_, static_cast<float>(scale_), static_cast<float>(scale_));
    const char* overlays = SDL_getenv("TAV_BENCH_OVERLAYS");
    overlays_ = overlays && *overlays == '1';
    MakeTextures();
    startUs_ = MonotonicUs();
    ticksUsed_ = 0;
    return true;
}

void BareSdl::MakeTextures() {
    tiles_ = MakeTexture(renderer_, TilePixels(), 256, 256, scale_);
    glyphs_ = MakeTexture(renderer_, GlyphPixels(), kGlyphW * kGlyphsInTexture, kGlyphH, scale_);
    picture_ = MakeTexture(renderer_, PicturePixels(), 1024, 512, scale_);
}

bool BareSdl::OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Silence;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_ == 0) return false;
    SDL_PauseAudioDevice(audio_, 0);
    return true;
}

// Textures go before their renderer and that before its window, because SDL_DestroyRenderer frees
// its textures itself and would leave these pointers dangling. Each handle is cleared, so the
// destructor finds nothing to do after an explicit Close.
void BareSdl::Close() {
    if (audio_ != 0) {
        SDL_CloseAudioDevice(audio_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    audio_ = 0;
    if (tiles_) SDL_DestroyTexture(tiles_);
    if (glyphs_) SDL_DestroyTexture(glyphs_);
    if (picture_) SDL_DestroyTexture(picture_);
    tiles_ = glyphs_ = picture_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    window_ = nullptr;
}

bool BareSdl::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) quit_ = true;
    return !quit_;
}

// Tiles on the 13 x 8 board grid, larger quads centred in the window.
void BareSdl::DrawQuads(const DrawCounts& draws) {
    const int64_t tiles = draws.TileQuads();
    for (int64_t i = 0; i < tiles; ++i) {
        // With overlays, odd quads move to the half-transparent cells: i = 3 takes cell 11, column
        // 3 of row 2, while i = 2 keeps cell 2.
        const int cell = static_cast<int>(i % 8) + (overlays_ && i % 2 == 1 ? 8 : 0);
        const SDL_Rect source{(cell % 4) * kCell * scale_, (cell / 4) * kCell * scale_,
                              kCell * scale_, kCell * scale_};
        // i = 15 lands in column 2 of row 1, at (160, 192). After 104 tiles the board is full and
        // the next ones stack on it from the start.
        const SDL_Rect dest{32 + kCell * static_cast<int>(i % 13),
                            128 + kCell * static_cast<int>((i / 13) % 8), kCell, kCell};
        SDL_RenderCopy(renderer_, tiles_, &source, &dest);
    }
    for (const DrawCounts::Sized& sized : draws.otherSizes) {
        // Clamped to the picture's size. 760 x 232 goes to (68, 268), and all its copies are drawn
        // on that same spot.
        const int w = std::min(sized.w, 1024), h = std::min(sized.h, 512);
        const SDL_Rect source{0, 0, w * scale_, h * scale_};
        const SDL_Rect dest{kWidth / 2 - w / 2, kHeight / 2 - h / 2, w, h};
        for (int64_t i = 0; i < sized.count; ++i)
            SDL_RenderCopy(renderer_, picture_, &source, &dest);
    }
}

// Lines across the board, glyphs in rows of 40.
void BareSdl::Frame(const DrawCounts& draws) {
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    SDL_RenderClear(renderer_);
    DrawQuads(draws);
    SDL_SetRenderDrawColor(renderer_, 136, 136, 136, 255);
    for (int64_t i = 0; i < draws.lines; ++i) {
        // Even i are vertical, odd i horizontal, and k counts within each direction, wrapping at
        // the 14 or 9 lines of the grid: i = 5 gives k = 2, a horizontal at y = 256.
        const int k = static_cast<int>(i / 2);
        const int x = 32 + kCell * (k % 14), y = 128 + kCell * (k % 9);
        // Above 1x a line is a game pixel wide, as the game draws it.
        if (scale_ > 1) {
            // SDL_RenderDrawLine includes both end points, so the same span as a rectangle is one
            // longer: 128 to 640 is 513 pixels, 32 to 864 is 833.
            const SDL_Rect line = i % 2 == 0 ? SDL_Rect{x, 128, 1, 513} : SDL_Rect{32, y, 833, 1};
            SDL_RenderFillRect(renderer_, &line);
        } else if (i % 2 == 0) {
            SDL_RenderDrawLine(renderer_, x, 128, x, 640);
        } else {
            SDL_RenderDrawLine(renderer_, 32, y, 864, y);
        }
    }
    for (int64_t i = 0; i < draws.glyphs; ++i) {
        const int n = static_cast<int>(i % 40);
        const SDL_Rect source{kGlyphW * static_cast<int>(i % kGlyphsInTexture) * scale_, 0,
                              kGlyphW * scale_, kGlyphH * scale_};
        const SDL_Rect dest{200 + 12 * n, 40 + 24 * static_cast<int>((i / 40) % 4), kGlyphW,
                            kGlyphH};
        SDL_RenderCopy(renderer_, glyphs_, &source, &dest);
    }
    SDL_RenderPresent(renderer_);
    if (finish_) finish_();
}

void BareSdl::FinishEachFrame() {
    // A prefix test, which takes in "opengl" as well as "opengles2". It needs the renderer from
    // Open; if glFinish isn't found, finish_ is null and Frame skips the wait.
    if (std::string(RendererName()).rfind("opengl", 0) == 0)
        finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
}

// Deadlines on the grid start + k * 16 ms; ticks missed by a long frame are
// dropped, and between frames the thread sleeps in the event queue.
void BareSdl::WaitForTick() {
    for (;;) {
        const int64_t now = MonotonicUs();
        // Whole ticks since the start, so a late call takes the newest one: 50 ms in with no tick
        // used, reached is 3, ticks 1 and 2 are dropped and the next deadline is 64 ms.
        const int64_t reached = (now - startUs_) / kTickUs;
        if (reached > ticksUsed_) {
            ticksUsed_ = reached;
            return;
        }
        const int64_t wake = startUs_ + (ticksUsed_ + 1) * kTickUs;
        // Rounded up to whole milliseconds, 1500 µs to 2 ms, since rounding down would wake before
        // the deadline and go round the loop again.
        const int waitMs = static_cast<int>(std::max<int64_t>(1, (wake - now + 999) / 1000));
        SDL_Event event;
        // The wait takes the event off the queue, so PumpEvents won't see it and a quit has to be
        // noted here. Another event just ends the wait early, and the loop sleeps again.
        if (SDL_WaitEventTimeout(&event, waitMs) && event.type == SDL_QUIT) quit_ = true;
    }
}

const char* BareSdl::RendererName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name;
}

std::string BareSdl::GlRenderer() const {
    if (std::string(RendererName()).rfind("opengl", 0) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace tav::bench
