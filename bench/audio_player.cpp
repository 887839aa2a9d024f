// The playing half of the sound latency measurement (bench/audio_latency.sh): short bursts
// started through the game's own audio device (SdlAudio, Play and Commit as a shown frame
// does) at random moments, then one long tone in which the recorder counts gaps. Prints the
// wall-clock time of each burst's Commit ("shown T") and the tone's ("tone T SECONDS").
// Builds for Linux and for Windows (run under Wine).
//
//   tav_bench_audio_play [--period FRAMES] [--buffer-ms MS] [--trials N] [--tone-seconds S]
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

#include "bench/audio_signal.h"
#include "platform/sdl/sdl_audio.h"

namespace {

using tav::bench::kAudioLoud;
using tav::bench::kAudioRate;
constexpr double kPi = 3.14159265358979323846;

// `seconds` of a constant level (a burst) or of a 440 Hz sine (the tone).
std::shared_ptr<tav::SampleBuffer> Signal(int channels, double seconds, bool sine) {
    const size_t frames = static_cast<size_t>(seconds * kAudioRate);
    auto out = std::make_shared<tav::SampleBuffer>(frames * channels);
    for (size_t f = 0; f < frames; ++f) {
        const double phase = 2 * kPi * 440.0 * static_cast<double>(f) / kAudioRate;
        const int16_t value = sine ? static_cast<int16_t>(kAudioLoud * std::sin(phase + 0.3))
                                   : static_cast<int16_t>(kAudioLoud);
        for (int c = 0; c < channels; ++c) (*out)[f * channels + c] = value;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    using tav::bench::IntArg;
    const int period = IntArg(argc, argv, "--period", tav::SdlAudio::kPeriodFrames);
    const int bufferMs = IntArg(argc, argv, "--buffer-ms", tav::SdlAudio::kServerBufferMs);
    const int trials = IntArg(argc, argv, "--trials", 40);
    const int toneSeconds = IntArg(argc, argv, "--tone-seconds", 20);

    SDL_SetMainReady();
    tav::SdlAudio audio;
    audio.Open(period, bufferMs);
    if (!audio.HasDevice() || audio.Rate() != kAudioRate) {
        std::fprintf(stderr, "no 48 kHz output device: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("driver %s\n", SDL_GetCurrentAudioDriver());
    const auto burst = Signal(audio.Channels(), 0.02, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The first three bursts only settle the streams: the recorder's pairing drops them.
    std::mt19937 random(7);
    for (int trial = -3; trial < trials; ++trial) {
        std::this_thread::sleep_for(std::chrono::microseconds(200000 + random() % 50000));
        audio.Play(burst);
        audio.Commit();
        std::printf("shown %.6f%s\n", tav::bench::WallSeconds(), trial < 0 ? " warm-up" : "");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio.Play(Signal(audio.Channels(), toneSeconds, true));
    audio.Commit();
    std::printf("tone %.6f %d\n", tav::bench::WallSeconds(), toneSeconds);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(toneSeconds) + std::chrono::milliseconds(500));
    audio.Close();
    return 0;
}
