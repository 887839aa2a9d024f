// What a frame drew: quads, lines and glyphs. Most quads are 64 x 64 tiles;
// the few larger pictures are counted by size, so that a bare loop can draw
// the same area.
#pragma once

#include <array>
#include <cstdint>

namespace tav::bench {

struct DrawCounts {
    struct Sized {
        int w = 0, h = 0;
        int64_t count = 0;
    };
    static constexpr int kTileSize = 64;

    int64_t quads = 0;  // every quad, whatever its size
    int64_t lines = 0;
    int64_t glyphs = 0;  // characters of drawn text
    // Quads that are not 64 x 64, by size; a size keeps its slot once seen.
    std::array<Sized, 4> otherSizes{};

    void AddQuad(int w, int h) {
        ++quads;
        if (w == kTileSize && h == kTileSize) return;
        for (Sized& sized : otherSizes) {
            if (sized.count == 0 && sized.w == 0) sized.w = w, sized.h = h;
            if (sized.w == w && sized.h == h) {
                ++sized.count;
                return;
            }
        }
    }
    int64_t TileQuads() const {
        int64_t tiles = quads;
        for (const Sized& sized : otherSizes) tiles -= sized.count;
        return tiles;
    }
    // The draws between two readings of running counts.
    DrawCounts Since(const DrawCounts& before) const {
        DrawCounts d = *this;
        d.quads -= before.quads;
        d.lines -= before.lines;
        d.glyphs -= before.glyphs;
        for (size_t i = 0; i < otherSizes.size(); ++i)
            d.otherSizes[i].count -= before.otherSizes[i].count;
        return d;
    }
};

}  // namespace tav::bench
