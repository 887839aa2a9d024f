// What the benchmarks play instead of the machine: a clock that moves 16 ms
// per frame, a pointer and presses set by the scenario, a fixed random
// sequence (so every run plays the same game), and a count of the draws.
#pragma once

#include <cstdint>
#include <random>

#include "bench/draw_counts.h"
#include "platform/platform.h"

namespace tav::bench {

inline constexpr int32_t kFrameMs = 16;

struct Script {
    int32_t clockMs = 0;
    int pointerX = 0, pointerY = 0;
    int presses[3] = {0, 0, 0};  // indexed by Key
    std::mt19937 random{20261215u};
    DrawCounts counts;

    int TakePresses(Key key) {
        int& count = presses[static_cast<int>(key)];
        const int value = count;
        count = 0;
        return value;
    }
    int RandomInt(int a, int b) {
        std::uniform_int_distribution<int> range(a < b ? a : b, a < b ? b : a);
        return range(random);
    }
};

}  // namespace tav::bench
