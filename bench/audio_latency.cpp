// How long a sound takes from the frame that starts it to the sound server's sink, through
// the game's own audio device (SdlAudio): a short burst is started and committed as a shown
// frame commits it, and a second device records the sink's monitor in small buffers. The
// time of the burst's first sample in the recording, less the samples that came after it in
// the same buffer, is when the recorder had it; the recorder's own buffering only adds, so
// each figure is an upper bound on reaching the sink. Also counts gaps: runs of silence
// inside a long tone that the game keeps playing, as a player would hear a stream run dry.
//
//   tav_bench_audio [--period FRAMES] [--buffer-ms MS] [--trials N] [--tone-seconds S]
//
// Run it through bench/audio_latency.sh, which starts a private sound server (PULSE_SOURCE
// names the sink's monitor) and loads the machine.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/stats.h"
#include "platform/sdl/sdl_audio.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

constexpr int kRate = 48000;
constexpr int kLoud = 8000;   // the burst's and the tone's amplitude (16-bit units)
constexpr int kHeard = 2000;  // a sample louder than this is the burst

// What the recorder saw, shared with its audio thread.
struct Recorder {
    std::mutex lock;
    double armedAt = 0;   // look for the burst from this time on (0: not looking)
    double heardAt = 0;   // when the burst's first sample reached the recorder
    // Gap counting while the tone plays: the current run of silent frames and the runs
    // longer than 2 ms seen inside the tone.
    bool inTone = false;
    long quietRun = 0;
    long loudFrames = 0;
    std::vector<double> gapsMs;
    int channels = 2;
};

void Record(void* user, Uint8* stream, int length) {
    auto* rec = static_cast<Recorder*>(user);
    const double now = Seconds(Clock::now());
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    const long frames = length / static_cast<long>(sizeof(int16_t)) / rec->channels;
    std::lock_guard<std::mutex> guard(rec->lock);
    for (long f = 0; f < frames; ++f) {
        const int value = std::abs(static_cast<int>(samples[f * rec->channels]));
        if (rec->armedAt > 0 && rec->heardAt == 0 && value > kHeard)
            rec->heardAt = now - static_cast<double>(frames - f) / kRate;
        if (!rec->inTone) continue;
        if (value == 0) {
            ++rec->quietRun;
            continue;
        }
        // A run of zeros between loud stretches: the stream ran dry. A sine never has two
        // zero samples in a row at this amplitude.
        if (rec->loudFrames > 0 && rec->quietRun * 1000 > 2 * kRate)
            rec->gapsMs.push_back(rec->quietRun * 1000.0 / kRate);
        rec->quietRun = 0;
        ++rec->loudFrames;
    }
}

std::shared_ptr<tav::SampleBuffer> Burst(int channels, double seconds, bool sine) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    auto out = std::make_shared<tav::SampleBuffer>(frames * channels);
    for (size_t f = 0; f < frames; ++f) {
        const double phase = 2 * M_PI * 440.0 * static_cast<double>(f) / kRate;
        const int16_t value =
            sine ? static_cast<int16_t>(kLoud * std::sin(phase + 0.3)) : static_cast<int16_t>(kLoud);
        for (int c = 0; c < channels; ++c) (*out)[f * channels + c] = value;
    }
    return out;
}

int Arg(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int period = Arg(argc, argv, "--period", tav::SdlAudio::kPeriodFrames);
    const int bufferMs = Arg(argc, argv, "--buffer-ms", tav::SdlAudio::kServerBufferMs);
    const int trials = Arg(argc, argv, "--trials", 40);
    const int toneSeconds = Arg(argc, argv, "--tone-seconds", 20);

    tav::SdlAudio audio;
    audio.Open(period, bufferMs);
    if (!audio.HasDevice() || audio.Rate() != kRate) {
        std::fprintf(stderr, "no 48 kHz output device: %s\n", SDL_GetError());
        return 1;
    }

    Recorder rec;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 2.7 ms by default: the recorder's share of the figure stays small.
    want.samples = static_cast<Uint16>(Arg(argc, argv, "--record-period", 128));
    want.callback = &Record;
    want.userdata = &rec;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID capture = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (capture == 0) {
        std::fprintf(stderr, "no capture device: %s\n", SDL_GetError());
        return 1;
    }
    rec.channels = have.channels;
    SDL_PauseAudioDevice(capture, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Latency: a 20 ms burst at a random moment of the period, then quiet again. The first
    // few only settle the streams.
    constexpr int kWarmUp = 3;
    std::mt19937 random(7);
    std::vector<double> latencies;
    int missed = 0;  // bursts not heard within 2 s
    for (int trial = -kWarmUp; trial < trials; ++trial) {
        std::this_thread::sleep_for(std::chrono::microseconds(200000 + random() % 50000));
        {
            std::lock_guard<std::mutex> guard(rec.lock);
            rec.heardAt = 0;
            rec.armedAt = Seconds(Clock::now());
        }
        audio.Play(Burst(audio.Channels(), 0.02, false));
        audio.Commit();
        const double shown = Seconds(Clock::now());
        double heard = 0;
        for (int wait = 0; wait < 2000 && heard == 0; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard<std::mutex> guard(rec.lock);
            heard = rec.heardAt;
            if (heard) rec.armedAt = 0;
        }
        if (trial < 0) continue;
        if (heard == 0) {
            ++missed;
            continue;
        }
        latencies.push_back((heard - shown) * 1000.0);
    }

    // Gaps: one long tone, as the game keeps sounds going while it draws.
    {
        std::lock_guard<std::mutex> guard(rec.lock);
        rec.inTone = true;
    }
    audio.Play(Burst(audio.Channels(), toneSeconds, true));
    audio.Commit();
    std::this_thread::sleep_for(std::chrono::seconds(toneSeconds));
    SDL_PauseAudioDevice(capture, 1);
    SDL_CloseAudioDevice(capture);
    audio.Close();

    const tav::bench::Summary s = tav::bench::Summarise(latencies);
    double worst = 0;
    for (double value : latencies) worst = std::max(worst, value);
    double gapTotal = 0;
    for (double gap : rec.gapsMs) gapTotal += gap;
    std::printf("period %d frames (%.1f ms), server buffer %d ms: latency median %.1f ms, "
                "p99 %.1f ms, worst %.1f ms (%zu trials, %d not heard); %zu gaps in %d s of tone "
                "(%.0f ms)\n",
                period, period * 1000.0 / kRate, bufferMs, s.median, s.p99, worst, s.count, missed,
                rec.gapsMs.size(), toneSeconds, gapTotal);
    return 0;
}
