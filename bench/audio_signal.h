// What the sound latency measurement plays and listens for (bench/audio_player.cpp plays it
// through the game's SdlAudio, bench/audio_latency.cpp records it from the sound server), and
// the clock both sides date it by. The two run as separate programs so that the player can be
// the Windows build under Wine while the recorder speaks to the server directly; both read the
// wall clock (CLOCK_REALTIME, which Wine's precise system time is), so their times compare.
#pragma once

#include <chrono>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tav::bench {

constexpr int kAudioRate = 48000;
constexpr int kAudioLoud = 8000;   // the bursts' and the tone's amplitude (16-bit units)
constexpr int kAudioHeard = 2000;  // a sample louder than this is part of a burst or the tone

// Seconds since 1970 on the machine's wall clock, to the microsecond.
inline double WallSeconds() {
#ifdef _WIN32
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks - 116444736000000000ULL) / 1e7;  // from 1601, in 100 ns
#else
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
#endif
}

// The integer after `name` on the command line, or `fallback`.
inline int IntArg(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

}  // namespace tav::bench
