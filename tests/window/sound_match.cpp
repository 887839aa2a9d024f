// Finds known sounds in a recording of what the game played and says how loud
// each one was and how faithfully it came out.
//
//   tav_sound_match <recording> <rate> <channels> [--peak FROM TO]... [--onsets]
//                   [NAME=REFERENCE]...
//
// The recording is raw interleaved signed 16-bit little-endian samples; its
// channels are averaged. Each reference is a sound file decoded and resampled
// to the recording's rate, as raw 32-bit float mono samples in -1..1.
//
// Every reference is cross-correlated with the recording (through an FFT).
// Where the normalised correlation has a peak above 0.5 the sound is taken to
// start. All the sounds found are then fitted together by least squares, so a
// sound that overlaps another is measured with the other taken out. Output,
// after the peaks and onsets asked for (below), one line per sound found, in
// order of time:
//
//   sound NAME TIME_S GAIN_DB RESIDUAL_DB CORRELATION GAP_MS
//
// GAIN_DB is the fitted gain over the reference (0 dB: played at full scale);
// RESIDUAL_DB is the energy left over the sound's span once every fitted sound
// is subtracted, against the sound's own energy there; GAP_MS the longest run
// of exact zeros in the recording where the fitted sounds are not silent (a
// stream that ran dry). Then
//
//   unexplained PEAK TIME_S
//
// the largest sample (in 16-bit units) left after subtracting every fitted
// sound, and where it is. For each --peak FROM TO (seconds), first, the
// largest recorded sample in that stretch:
//
//   peak FROM TO PEAK
//
// and with --onsets, every start of a sound after at least 10 ms of exact
// silence (cheap: while the game runs, the test waits for sounds with it):
//
//   onset TIME_S

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

constexpr double kThreshold = 0.5;  // normalised correlation of a match

struct Reference {
    std::string name;
    std::vector<double> samples;
};

struct Match {
    size_t reference;
    size_t start;
    double correlation;
    double gain = 0;
    double residualDb = 0;
    double gapMs = 0;
};

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In-place iterative radix-2 FFT; the size is a power of two.
void Fft(std::vector<Complex>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k];
                const Complex v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse)
        for (Complex& c : a) c /= static_cast<double>(n);
}

// Sum of x[k + i] * r[i] over i, for every start k.
std::vector<double> CrossCorrelate(const std::vector<Complex>& xSpectrum,
                                   const std::vector<double>& r, size_t count) {
    std::vector<Complex> rs(xSpectrum.size());
    for (size_t i = 0; i < r.size(); ++i) rs[i] = r[i];
    Fft(rs, false);
    for (size_t i = 0; i < rs.size(); ++i) rs[i] = xSpectrum[i] * std::conj(rs[i]);
    Fft(rs, true);
    std::vector<double> c(count);
    for (size_t k = 0; k < count; ++k) c[k] = rs[k].real();
    return c;
}

// Solves a x = b (n x n, row-major) by Gaussian elimination with pivoting.
std::vector<double> Solve(std::vector<double> a, std::vector<double> b) {
    const size_t n = b.size();
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < n; ++row)
            if (std::abs(a[row * n + col]) > std::abs(a[pivot * n + col])) pivot = row;
        for (size_t k = 0; k < n; ++k) std::swap(a[col * n + k], a[pivot * n + k]);
        std::swap(b[col], b[pivot]);
        for (size_t row = col + 1; row < n; ++row) {
            const double f = a[row * n + col] / a[col * n + col];
            for (size_t k = col; k < n; ++k) a[row * n + k] -= f * a[col * n + k];
            b[row] -= f * b[col];
        }
    }
    std::vector<double> x(n);
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t k = i + 1; k < n; ++k) s -= a[i * n + k] * x[k];
        x[i] = s / a[i * n + i];
    }
    return x;
}

double Db(double ratio) { return ratio > 0 ? 10 * std::log10(ratio) : -999; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s RECORDING RATE CHANNELS [--peak FROM TO]... [--onsets] "
                     "[NAME=REFERENCE]...\n",
                     argv[0]);
        return 2;
    }
    const double rate = std::atof(argv[2]);
    const size_t channels = static_cast<size_t>(std::atoi(argv[3]));
    if (rate <= 0 || channels == 0) return 2;

    std::vector<Reference> references;
    std::vector<std::pair<double, double>> peaks;
    bool onsets = false;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--onsets") {
            onsets = true;
            continue;
        }
        if (arg == "--peak" && i + 2 < argc) {
            peaks.emplace_back(std::atof(argv[i + 1]), std::atof(argv[i + 2]));
            i += 2;
            continue;
        }
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) return 2;
        const std::vector<char> bytes = ReadAll(arg.substr(eq + 1));
        Reference ref{arg.substr(0, eq), {}};
        for (size_t k = 0; k + 4 <= bytes.size(); k += 4) {
            float f;
            std::copy_n(bytes.data() + k, 4, reinterpret_cast<char*>(&f));
            ref.samples.push_back(f * 32768.0);  // in the recording's 16-bit units
        }
        if (ref.samples.empty()) return 2;
        references.push_back(std::move(ref));
    }

    // The recording, its channels averaged.
    const std::vector<char> bytes = ReadAll(argv[1]);
    const size_t frames = bytes.size() / (2 * channels);
    std::vector<double> x(frames);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (size_t c = 0; c < channels; ++c) {
            const size_t at = 2 * (f * channels + c);
            const auto lo = static_cast<unsigned char>(bytes[at]);
            const auto hi = static_cast<unsigned char>(bytes[at + 1]);
            sum += static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
        }
        x[f] = sum / static_cast<double>(channels);
    }

    for (const auto& [from, to] : peaks) {
        double peak = 0;
        const auto a = static_cast<size_t>(std::max(0.0, from * rate));
        const auto b = std::min(frames, static_cast<size_t>(std::max(0.0, to * rate)));
        for (size_t t = a; t < b; ++t) peak = std::max(peak, std::abs(x[t]));
        std::printf("peak %.3f %.3f %.1f\n", from, to, peak);
    }
    if (onsets) {
        const auto gap = static_cast<size_t>(rate / 100);
        size_t zeros = gap;
        for (size_t t = 0; t < frames; ++t) {
            if (x[t] == 0) {
                ++zeros;
                continue;
            }
            if (zeros >= gap) std::printf("onset %.4f\n", static_cast<double>(t) / rate);
            zeros = 0;
        }
    }
    if (references.empty()) return 0;

    size_t longest = 0;
    for (const Reference& r : references) longest = std::max(longest, r.samples.size());
    size_t size = 1;
    while (size < frames + longest) size <<= 1;
    std::vector<Complex> xSpectrum(size);
    for (size_t i = 0; i < frames; ++i) xSpectrum[i] = x[i];
    Fft(xSpectrum, false);

    // Running energy of the recording, for the normalisation.
    std::vector<double> energy(frames + 1, 0.0);
    for (size_t i = 0; i < frames; ++i) energy[i + 1] = energy[i] + x[i] * x[i];

    std::vector<Match> matches;
    for (size_t ri = 0; ri < references.size(); ++ri) {
        const std::vector<double>& r = references[ri].samples;
        if (r.size() > frames) continue;
        double rEnergy = 0;
        for (double v : r) rEnergy += v * v;
        const size_t starts = frames - r.size() + 1;
        const std::vector<double> c = CrossCorrelate(xSpectrum, r, starts);
        std::vector<double> ncc(starts, 0.0);
        for (size_t k = 0; k < starts; ++k) {
            const double e = energy[k + r.size()] - energy[k];
            if (e > 1e-3 * rEnergy) ncc[k] = c[k] / std::sqrt(e * rEnergy);
        }
        // Peaks: the best start within half the sound's length either side.
        const size_t half = r.size() / 2;
        for (size_t k = 0; k < starts; ++k) {
            if (ncc[k] < kThreshold) continue;
            const size_t from = k > half ? k - half : 0;
            const size_t to = std::min(starts, k + half + 1);
            bool best = true;
            for (size_t j = from; j < to && best; ++j)
                if (ncc[j] > ncc[k] || (ncc[j] == ncc[k] && j < k)) best = false;
            if (best) matches.push_back({ri, k, ncc[k]});
        }
    }
    std::sort(matches.begin(), matches.end(),
              [](const Match& a, const Match& b) { return a.start < b.start; });

    // Least squares over each group of sounds that overlap one another.
    auto end = [&](const Match& m) { return m.start + references[m.reference].samples.size(); };
    auto sample = [&](const Match& m, size_t t) {
        const std::vector<double>& r = references[m.reference].samples;
        return t >= m.start && t < m.start + r.size() ? r[t - m.start] : 0.0;
    };
    for (size_t first = 0; first < matches.size();) {
        size_t last = first + 1;
        size_t groupEnd = end(matches[first]);
        while (last < matches.size() && matches[last].start < groupEnd) {
            groupEnd = std::max(groupEnd, end(matches[last]));
            ++last;
        }
        const size_t n = last - first;
        std::vector<double> a(n * n, 0.0), b(n, 0.0);
        for (size_t i = 0; i < n; ++i) {
            const Match& mi = matches[first + i];
            for (size_t t = mi.start; t < end(mi); ++t) {
                const double ri = sample(mi, t);
                b[i] += ri * x[t];
                for (size_t j = 0; j < n; ++j) a[i * n + j] += ri * sample(matches[first + j], t);
            }
        }
        const std::vector<double> gains = Solve(a, b);
        for (size_t i = 0; i < n; ++i) matches[first + i].gain = gains[i];
        first = last;
    }

    // What is left once every fitted sound is taken out.
    std::vector<double> residual = x;
    for (const Match& m : matches)
        for (size_t t = m.start; t < end(m); ++t) residual[t] -= m.gain * sample(m, t);
    for (Match& m : matches) {
        double signal = 0, left = 0;
        for (size_t t = m.start; t < end(m); ++t) {
            const double s = m.gain * sample(m, t);
            signal += s * s;
            left += residual[t] * residual[t];
        }
        m.residualDb = Db(left / signal);
        // A run of exact zeros in the recording with the fitted sounds loud in
        // it: the stream ran dry and the server played nothing for a moment.
        // The last 20 ms are left out: the game's copy of a sound may end a
        // little earlier than the reference's resampled tail.
        const auto tail = static_cast<size_t>(rate / 50);
        size_t run = 0, loud = 0, longest = 0;
        for (size_t t = m.start; t + tail < end(m); ++t) {
            if (x[t] != 0) {
                run = loud = 0;
                continue;
            }
            ++run;
            if (std::abs(x[t] - residual[t]) >= 16) ++loud;
            if (loud >= 10) longest = std::max(longest, run);
        }
        m.gapMs = 1000.0 * static_cast<double>(longest) / rate;
    }

    for (const Match& m : matches)
        std::printf("sound %s %.4f %.3f %.1f %.4f %.1f\n", references[m.reference].name.c_str(),
                    static_cast<double>(m.start) / rate, 20 * std::log10(std::abs(m.gain)),
                    m.residualDb, m.correlation, m.gapMs);
    size_t worst = 0;
    for (size_t t = 0; t < frames; ++t)
        if (std::abs(residual[t]) > std::abs(residual[worst])) worst = t;
    std::printf("unexplained %.1f %.4f\n", frames ? std::abs(residual[worst]) : 0.0,
                static_cast<double>(worst) / rate);
    return 0;
}
