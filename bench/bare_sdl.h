// A bare SDL2 program with none of the game's code: the same window and
// renderer as the game, a tile texture of 64 x 64 cells, a glyph texture and
// a larger picture, and a frame that clears, draws a given number of quads
// (of given sizes), lines and glyphs, and presents. The yardstick for the game's frames, start-up,
// memory and idle cost.
#pragma once

#include <cstdint>
#include <string>

#include "bench/draw_counts.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace tav::bench {

class BareSdl {
public:
    BareSdl() = default;
    ~BareSdl() { Close(); }
    BareSdl(const BareSdl&) = delete;
    BareSdl& operator=(const BareSdl&) = delete;

    // Window 896 x 768 centred, accelerated renderer (software if none), no
    // vsync, alpha blending: as the game asks for them. With TAVRIMO_SCALE set,
    // as the game at that scale draws: a window and textures of the next whole
    // scale, the quads placed in game pixels.
    bool Open(std::string* error);
    // A 48 kHz stereo 16-bit device with a callback that writes silence.
    bool OpenAudio();
    void Close();

    // Handles pending events; false once a quit was asked for.
    bool PumpEvents();
    void Frame(const DrawCounts& draws);
    // Each Frame then also waits until an OpenGL renderer has drawn it.
    void FinishEachFrame();
    // Sleeps (in the event queue) until the next 16 ms tick.
    void WaitForTick();

    const char* RendererName() const;
    int Scale() const { return scale_; }
    std::string GlRenderer() const;  // empty when the renderer is not OpenGL

private:
    void MakeTextures();
    void DrawQuads(const DrawCounts& draws);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* tiles_ = nullptr;
    SDL_Texture* glyphs_ = nullptr;
    SDL_Texture* picture_ = nullptr;  // for quads larger than a tile
    uint32_t audio_ = 0;
    void (*finish_)() = nullptr;
    bool quit_ = false;
    // TAV_BENCH_OVERLAYS=1: every second tile quad is half transparent, like
    // a piece's colour over its tile; otherwise all are opaque tiles.
    bool overlays_ = false;
    int scale_ = 1;  // screen pixels per game pixel, whole
    int64_t startUs_ = 0;
    int64_t ticksUsed_ = 0;
};

// CLOCK_MONOTONIC in nanoseconds: comparable between processes.
int64_t MonotonicNs();

}  // namespace tav::bench
