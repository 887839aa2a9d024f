#include "tools/sounds.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace tav::assets {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kSampleRate;

using Signal = std::vector<float>;

Signal Silence(double seconds) { return Signal(static_cast<size_t>(seconds * kRate), 0.0f); }
double TimeOf(size_t i) { return i / kRate; }

// Deterministic white noise in -1 .. 1 (xorshift), so every run writes the same files.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ / 2147483648.0 - 1.0);
    }

private:
    uint32_t state_;
};

// Adds a tone whose frequency and amplitude follow functions of time, starting at `start`.
void AddTone(Signal& s, double start, double length, const std::function<double(double)>& freq,
             const std::function<double(double)>& amp) {
    double phase = 0;
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
        const double t = TimeOf(i);
        phase += 2 * kPi * freq(t) / kRate;
        s[from + i] += static_cast<float>(amp(t) * std::sin(phase));
    }
}

// A bell-like frequency-modulated tone: the brightness (index) fades faster than the level.
void AddBell(Signal& s, double start, double freq, double ratio, double index, double decay,
             double level) {
    const size_t from = static_cast<size_t>(start * kRate);
    for (size_t i = 0; from + i < s.size(); ++i) {
        const double t = TimeOf(i);
        const double attack = std::min(1.0, t / 0.002);
        const double env = attack * std::exp(-t / decay);
        if (env < 1e-4 && t > 0.01) break;
        const double mod =
            index * std::exp(-t / (decay * 0.35)) * std::sin(2 * kPi * freq * ratio * t);
        s[from + i] += static_cast<float>(level * env * std::sin(2 * kPi * freq * t + mod));
    }
}

// Two-pole band-pass (constant peak gain) with a centre frequency that may move.
class BandPass {
public:
    explicit BandPass(double q) : q_(q) {}
    float Process(float x, double centre) {
        const double w = 2 * kPi * centre / kRate;
        const double alpha = std::sin(w) / (2 * q_);
        const double a0 = 1 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0;
        const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
        const double y = b0 * x + b2 * x2_ - a1 * y1_ - a2 * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return static_cast<float>(y);
    }

private:
    double q_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds noise through a band-pass whose centre and level follow functions of time.
void AddNoise(Signal& s, double start, double length, uint32_t seed, double q,
              const std::function<double(double)>& centre,
              const std::function<double(double)>& amp) {
    Noise noise(seed);
    BandPass filter(q);
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
        const double t = TimeOf(i);
        s[from + i] += static_cast<float>(amp(t) * filter.Process(noise.Next(), centre(t)));
    }
}

std::function<double(double)> Constant(double v) {
    return [v](double) { return v; };
}

// A frequency that starts at `from` and moves by `perSecond` each second.
std::function<double(double)> Sweep(double from, double perSecond) {
    return [=](double t) { return from + perSecond * t; };
}

// Rises over `attack` seconds, then falls away exponentially with time constant `decay`.
std::function<double(double)> Strike(double attack, double decay, double level = 1) {
    return [=](double t) { return level * std::min(1.0, t / attack) * std::exp(-t / decay); };
}

// Raised-cosine fades at both ends so that no sound starts or stops with a click.
void Fade(Signal& s, double in, double out) {
    const size_t nIn = static_cast<size_t>(in * kRate), nOut = static_cast<size_t>(out * kRate);
    for (size_t i = 0; i < nIn && i < s.size(); ++i)
        s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / nIn));
    for (size_t i = 0; i < nOut && i < s.size(); ++i)
        s[s.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / nOut));
}

double PeakOf(const Signal& s) {
    double peak = 0;
    for (float v : s) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

double RmsOf(const Signal& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / s.size());
}

double Db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

// The level of the loudest 50 ms: short sounds are heard by their strongest moment, so
// this, not the average over the whole sound, is what the sounds are matched by.
double MomentaryOf(const Signal& s) {
    const size_t window = static_cast<size_t>(0.05 * kRate);
    double sum = 0, best = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += static_cast<double>(s[i]) * s[i];
        if (i >= window) sum -= static_cast<double>(s[i - window]) * s[i - window];
        best = std::max(best, sum);
    }
    return std::sqrt(best / window);
}

// Brings the sound's loudest moment to targetDb, but never its peak above ceilingDb.
void Level(Signal& s, double targetDb, double ceilingDb = -4.0) {
    const double gain = std::min(std::pow(10.0, targetDb / 20) / MomentaryOf(s),
                                 std::pow(10.0, ceilingDb / 20) / PeakOf(s));
    for (float& v : s) v = static_cast<float>(v * gain);
}

// --- The six sounds ---------------------------------------------------------------------

// A crisp, short click: a noise snap on a quickly falling tone.
Signal ButtonHit() {
    Signal s = Silence(0.09);
    AddNoise(s, 0, 0.02, 11, 1.2, Constant(3800), Strike(0.0005, 0.0025));
    AddTone(s, 0, 0.09, Sweep(1250, -2500), Strike(0.001, 0.014, 0.9));
    AddTone(s, 0, 0.05, Constant(2900), Strike(0.0005, 0.006, 0.35));
    Fade(s, 0.0005, 0.01);
    Level(s, -17.0);
    return s;
}

// A soft, high tick for the pointer touching a button.
Signal ButtonPit() {
    Signal s = Silence(0.05);
    AddTone(s, 0, 0.05, Constant(2350), Strike(0.0015, 0.007));
    AddNoise(s, 0, 0.02, 12, 2.0, Constant(5200), Strike(0.0005, 0.003, 0.4));
    Fade(s, 0.001, 0.01);
    Level(s, -24.0);
    return s;
}

// A line clearing: a soft thump, then a rising major arpeggio of glassy bells over a
// shimmer of noise sweeping upwards.
Signal Erease() {
    Signal s = Silence(1.2);
    AddTone(s, 0, 0.2, Sweep(190, -250), Strike(0.003, 0.05, 0.7));
    const double notes[] = {783.99, 987.77, 1174.66, 1567.98, 1975.53};  // G5 B5 D6 G6 B6
    for (int i = 0; i < 5; ++i)
        AddBell(s, 0.015 + 0.065 * i, notes[i], 2.0, 1.6, i == 4 ? 0.32 : 0.2, i == 4 ? 0.5 : 0.38);
    AddNoise(
        s, 0.02, 0.7, 13, 3.0, [](double t) { return 1800 + 7000 * t; },
        [](double t) { return 0.22 * std::min(1.0, t / 0.12) * std::exp(-t / 0.18); });
    Fade(s, 0.001, 0.15);
    Level(s, -15.0);
    return s;
}

// A tile thrown away: a falling whoosh into the bin, closed by a dull thud.
Signal Trash() {
    Signal s = Silence(0.5);
    AddNoise(
        s, 0, 0.32, 14, 1.6, [](double t) { return 2600 * std::exp(-t / 0.12) + 350; },
        [](double t) { return std::min(1.0, t / 0.05) * std::exp(-t / 0.12); });
    AddTone(s, 0.24, 0.26, Sweep(120, -120), Strike(0.002, 0.045, 1.2));
    AddNoise(s, 0.24, 0.1, 15, 0.8, Constant(900), Strike(0.001, 0.012, 0.7));
    Fade(s, 0.002, 0.05);
    Level(s, -15.0);
    return s;
}

// A hummed tone: a harmonic series shaped like a closed-mouth "mm", low formant strong.
void AddHum(Signal& s, double start, double length, double f0, double bend) {
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
        const double t = TimeOf(i);
        const double f = f0 * (1 + bend * t / length) * (1 + 0.008 * std::sin(2 * kPi * 5.5 * t));
        phase += 2 * kPi * f / kRate;
        double v = 0;
        for (int h = 1; h <= 14; ++h) {
            const double fh = f * h;
            const double formant = 1.0 / (1 + std::pow((fh - 260) / 160, 2)) +
                                   0.12 / (1 + std::pow((fh - 2300) / 400, 2));
            v += formant / h * std::sin(h * phase);
        }
        const double env = std::min(1.0, t / 0.03) * std::min(1.0, (length - t) / 0.06);
        s[from + i] += static_cast<float>(env * v);
    }
}

// "Uh-uh": two short hummed tones, the second lower, as a gentle refusal.
Signal Mhmh() {
    Signal s = Silence(0.5);
    AddHum(s, 0.0, 0.17, 240, -0.04);
    AddHum(s, 0.23, 0.24, 180, -0.1);
    Fade(s, 0.002, 0.02);
    Level(s, -15.0);
    return s;
}

// A tile set down on the board: a short wooden knock.
Signal Setz() {
    Signal s = Silence(0.16);
    AddTone(
        s, 0, 0.16, [](double t) { return 560 + 260 * std::exp(-t / 0.006); },
        Strike(0.0008, 0.022));
    AddTone(s, 0, 0.16, Constant(1430), Strike(0.0005, 0.009, 0.4));
    AddTone(s, 0, 0.16, Constant(190), Strike(0.002, 0.035, 0.55));
    AddNoise(s, 0, 0.02, 16, 1.0, Constant(2500), Strike(0.0003, 0.002, 0.8));
    Fade(s, 0.0003, 0.03);
    Level(s, -16.0);
    return s;
}

// --- Ogg Vorbis output -----------------------------------------------------------------

void WritePages(ogg_stream_state* stream, FILE* file, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, file);
        std::fwrite(page.body, 1, page.body_len, file);
    }
}

void WriteOgg(const std::string& path, const Signal& s, int serial) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kSampleRate, 0.6f) != 0)
        throw std::runtime_error("vorbis encoder refused the settings");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);  // a fixed serial number keeps the output identical

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    WritePages(&stream, file, true);

    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                WritePages(&stream, file, false);
            }
        }
    };
    constexpr size_t kChunk = 1024;
    for (size_t at = 0; at < s.size(); at += kChunk) {
        const size_t n = std::min(kChunk, s.size() - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        std::copy(s.begin() + at, s.begin() + at + n, buffer[0]);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end of the sound
    drain();
    WritePages(&stream, file, true);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::vector<SoundStats> WriteSounds(const std::string& sfxDir) {
    struct Recipe {
        const char* name;
        Signal (*make)();
    };
    const Recipe recipes[] = {{"ButtonHit", ButtonHit}, {"ButtonPit", ButtonPit},
                              {"erease", Erease},       {"trash", Trash},
                              {"mhmh", Mhmh},           {"setz", Setz}};
    std::vector<SoundStats> stats;
    int serial = 0x7a51;
    for (const Recipe& r : recipes) {
        const Signal s = r.make();
        WriteOgg(sfxDir + "/" + r.name + ".ogg", s, serial++);
        stats.push_back(
            {r.name, s.size() / kRate, Db(PeakOf(s)), Db(RmsOf(s)), Db(MomentaryOf(s))});
    }
    return stats;
}

}  // namespace tav::assets
