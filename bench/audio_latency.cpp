// The listening half of the sound latency measurement (bench/audio_latency.sh): records the
// monitor of the sound server's sink "tavsink" in small pieces until it is stopped (SIGTERM or
// SIGINT) and dates every sample by the wall clock at the sink: the server says how long the
// audio the recorder has just read waited since the sink played it (the record stream's
// latency), so the dates hold even when the recorder falls behind on a busy machine.
// Prints, in time order:
//   onset T          a sound starting after at least 50 ms without one
//   quiet T0 T1      a run of exact zeros longer than 2 ms after a sound (between bursts, or
//                    a gap where a stream ran dry: a sine at this level never has two zero
//                    samples in a row)
//
//   tav_bench_audio   (the player, bench/audio_player.cpp, plays what is heard)
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/audio_signal.h"

namespace {

std::atomic<bool> stopped{false};

void Stop(int) { stopped = true; }

}  // namespace

int main() {
    using tav::bench::kAudioHeard;
    using tav::bench::kAudioRate;
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    // The recorder stands for the speaker: it must not be what falls behind.
    setpriority(PRIO_PROCESS, 0, -11);

    constexpr int kChannels = 2;
    pa_sample_spec format{PA_SAMPLE_S16NE, kAudioRate, kChannels};
    constexpr long kPiece = 128;  // frames a read: 2.7 ms
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kPiece * kChannels * 2;
    int error = 0;
    pa_simple* capture =
        pa_simple_new(nullptr, "tav_bench_audio", PA_STREAM_RECORD, "tavsink.monitor", "recorder",
                      &format, nullptr, &attr, &error);
    if (!capture) {
        std::fprintf(stderr, "cannot record tavsink.monitor: %s\n", pa_strerror(error));
        return 1;
    }
    std::printf("recording\n");
    std::fflush(stdout);

    constexpr long kOnsetSilence = kAudioRate / 20;  // 50 ms
    constexpr long kGapFrames = kAudioRate / 500;    // 2 ms
    std::vector<int16_t> piece(kPiece * kChannels);
    long sinceLoud = kOnsetSilence;  // frames since the last loud sample
    long zeros = 0;                  // the current run of exact zeros
    bool heardAny = false;
    double zerosFrom = 0;
    while (!stopped) {
        if (pa_simple_read(capture, piece.data(), piece.size() * sizeof(int16_t), &error) < 0)
            break;
        const double now = tav::bench::WallSeconds();
        const pa_usec_t waited = pa_simple_get_latency(capture, &error);
        const double lastAt = now - static_cast<double>(waited) / 1e6;
        for (long f = 0; f < kPiece; ++f) {
            const double at = lastAt - static_cast<double>(kPiece - 1 - f) / kAudioRate;
            const int value = std::abs(static_cast<int>(piece[f * kChannels]));
            if (value == 0) {
                if (zeros++ == 0) zerosFrom = at;
            } else {
                if (heardAny && zeros > kGapFrames) std::printf("quiet %.6f %.6f\n", zerosFrom, at);
                zeros = 0;
            }
            if (value > kAudioHeard) {
                if (sinceLoud >= kOnsetSilence) std::printf("onset %.6f\n", at);
                sinceLoud = 0;
                heardAny = true;
            } else {
                ++sinceLoud;
            }
        }
    }
    pa_simple_free(capture);
    return 0;
}
