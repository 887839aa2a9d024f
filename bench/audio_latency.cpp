// How long a sound takes from the frame that starts it to the sound server's sink, through
// the game's own audio device (SdlAudio): a short burst is started and committed as a shown
// frame commits it, and a recorder reads the sink's monitor in small pieces. The server says
// how long the audio the recorder has just read waited since the sink played it (the record
// stream's latency), so each sample's time at the sink is known even when the recorder falls
// behind on a busy machine. Also counts gaps: runs of silence inside a long tone that the game
// keeps playing, as a player would hear a stream run dry.
//
//   tav_bench_audio [--period FRAMES] [--buffer-ms MS] [--trials N] [--tone-seconds S]
//
// Run it through bench/audio_latency.sh, which starts a private sound server with a null sink
// "tavsink" and loads the machine.
#include <SDL.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/resource.h>
#include <unistd.h>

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
    double armedAt = 0;  // look for the burst from this time on (0: not looking)
    double heardAt = 0;  // when the burst's first sample reached the recorder
    // Gap counting while the tone plays: the current run of silent frames and the runs
    // longer than 2 ms seen inside the tone.
    bool inTone = false;
    long quietRun = 0;
    long loudFrames = 0;
    std::vector<double> gapsMs;
    static constexpr int channels = 2;
};

// `frames` frames that the sink played, the last of them at `lastAt`.
void Record(Recorder* rec, const int16_t* samples, long frames, double lastAt) {
    const double now = lastAt + 1.0 / kRate;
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
        const int16_t value = sine ? static_cast<int16_t>(kLoud * std::sin(phase + 0.3))
                                   : static_cast<int16_t>(kLoud);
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
    pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 2};
    constexpr long kPiece = 128;  // frames a read: 2.7 ms
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kPiece * 4;
    int error = 0;
    pa_simple* capture =
        pa_simple_new(nullptr, "tav_bench_audio", PA_STREAM_RECORD, "tavsink.monitor", "recorder",
                      &format, nullptr, &attr, &error);
    if (!capture) {
        std::fprintf(stderr, "cannot record tavsink.monitor: %s\n", pa_strerror(error));
        return 1;
    }
    std::atomic<bool> recording{true};
    std::thread recorder([&] {
        // The recorder stands for the speaker: it must not be what falls behind.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -11);
        std::vector<int16_t> piece(kPiece * 2);
        while (recording) {
            if (pa_simple_read(capture, piece.data(), piece.size() * sizeof(int16_t), &error) < 0)
                break;
            const double now = Seconds(Clock::now());
            const pa_usec_t waited = pa_simple_get_latency(capture, &error);
            Record(&rec, piece.data(), kPiece, now - static_cast<double>(waited) / 1e6);
        }
    });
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

    // Gaps: one long tone, as the game keeps sounds going while it draws. The last burst has
    // ended and its silence gone by before the count starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        std::lock_guard<std::mutex> guard(rec.lock);
        rec.inTone = true;
    }
    audio.Play(Burst(audio.Channels(), toneSeconds, true));
    audio.Commit();
    std::this_thread::sleep_for(std::chrono::seconds(toneSeconds));
    recording = false;
    recorder.join();
    pa_simple_free(capture);
    audio.Close();

    const tav::bench::Summary s = tav::bench::Summarise(latencies);
    double worst = 0;
    for (double value : latencies) worst = std::max(worst, value);
    double gapTotal = 0;
    for (double gap : rec.gapsMs) gapTotal += gap;
    std::printf(
        "period %d frames (%.1f ms), server buffer %d ms: latency median %.1f ms, "
        "p99 %.1f ms, worst %.1f ms (%zu trials, %d not heard); %zu gaps in %d s of tone "
        "(%.0f ms)\n",
        period, period * 1000.0 / kRate, bufferMs, s.median, s.p99, worst, s.count, missed,
        rec.gapsMs.size(), toneSeconds, gapTotal);
    return 0;
}
