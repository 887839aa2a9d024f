// tav_bench_bare: the bare SDL program the game is measured against.
//
//   tav_bench_bare start [--audio] [QUADS LINES GLYPHS [WxH:N...]]
//                                    open the window, show one white frame (or one
//                                    with those draws), print phase times (ns after
//                                    TAV_BENCH_T0_NS) and resident memory, end
//   tav_bench_bare idle [--audio] [QUADS LINES GLYPHS [WxH:N...]]
//                                    frames paced by a 16 ms timer until closed
// QUADS counts every quad; WxH:N says that N of them are W x H, not 64 x 64.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bare_sdl.h"

namespace tav::bench {
namespace {

int64_t SinceParentStart(int64_t ns) {
    const char* t0 = std::getenv("TAV_BENCH_T0_NS");
    return t0 ? ns - std::strtoll(t0, nullptr, 10) : ns;
}

long ResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

int Start(bool withAudio, const DrawCounts& draws) {
    const int64_t mainAt = MonotonicNs();
    BareSdl bare;
    std::string error;
    if (!bare.Open(&error)) {
        std::fprintf(stderr, "tav_bench_bare: %s\n", error.c_str());
        return 1;
    }
    const int64_t windowAt = MonotonicNs();
    if (withAudio && !bare.OpenAudio()) std::fprintf(stderr, "tav_bench_bare: no audio device\n");
    const int64_t audioAt = MonotonicNs();
    bare.PumpEvents();
    bare.Frame(draws);
    const int64_t shownAt = MonotonicNs();
    std::printf("main=%lld window=%lld audio=%lld shown=%lld kb_shown=%ld\n",
                static_cast<long long>(SinceParentStart(mainAt)),
                static_cast<long long>(SinceParentStart(windowAt)),
                static_cast<long long>(SinceParentStart(audioAt)),
                static_cast<long long>(SinceParentStart(shownAt)), ResidentKb());
    std::fflush(stdout);
    return 0;
}

int Idle(bool withAudio, const DrawCounts& draws) {
    BareSdl bare;
    std::string error;
    if (!bare.Open(&error)) {
        std::fprintf(stderr, "tav_bench_bare: %s\n", error.c_str());
        return 1;
    }
    if (withAudio) bare.OpenAudio();
    while (bare.PumpEvents()) {
        bare.Frame(draws);
        bare.WaitForTick();
    }
    return 0;
}

}  // namespace
}  // namespace tav::bench

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    bool withAudio = false;
    std::vector<long long> numbers;
    tav::bench::DrawCounts draws;
    size_t sized = 0;
    for (const std::string& arg : args) {
        int w = 0, h = 0;
        long long count = 0;
        if (arg == "--audio") {
            withAudio = true;
        } else if (std::sscanf(arg.c_str(), "%dx%d:%lld", &w, &h, &count) == 3) {
            if (sized < draws.otherSizes.size()) draws.otherSizes[sized++] = {w, h, count};
        } else if (!arg.empty() && arg[0] >= '0' && arg[0] <= '9') {
            numbers.push_back(std::stoll(arg));
        }
    }
    if (numbers.size() == 3) {
        draws.quads = numbers[0];
        draws.lines = numbers[1];
        draws.glyphs = numbers[2];
    }
    if (!args.empty() && args[0] == "start") return tav::bench::Start(withAudio, draws);
    if (!args.empty() && args[0] == "idle") return tav::bench::Idle(withAudio, draws);
    std::fprintf(stderr,
                 "usage: tav_bench_bare start|idle [--audio] [QUADS LINES GLYPHS [WxH:N...]]\n");
    return 2;
}
