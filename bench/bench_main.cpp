// tav_bench: the game's performance, measured (never asserted).
//
//   tav_bench frames [NAME...]  the real frame (SDL, drivers from the environment)
//                               next to a bare SDL loop drawing the same; scenarios
//                               title, play-full, explosion, name-entry, high-scores
//   tav_bench logic             the same scenarios on a platform that does nothing
//   tav_bench mixer             one audio callback with 1, 8 and 32 voices
//   tav_bench startup [RUNS]    process start to first frame, game and bare SDL
//   tav_bench counts NAME       a scenario's draws per frame, as tav_bench_bare takes
//                               them: QUADS LINES GLYPHS [WxH:N...]
//
// Tables are printed as Markdown.
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bare_sdl.h"
#include "bench/null_platform.h"
#include "bench/scenarios.h"
#include "bench/scripted_sdl_platform.h"
#include "bench/stats.h"
#include "platform/mixer.h"
#include "shell/frame_loop.h"

namespace tav::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 40;

double Us(int64_t ns) { return static_cast<double>(ns) / 1000.0; }

// With markedOnly set, only the frames the scenario marks count. Bare runs keep the marks of the
// game frames they replay, so the same filter picks the matching frames on both sides.
Summary FrameSummary(const ScenarioRun& run, bool markedOnly) {
    std::vector<double> us;
    for (const FrameSample& frame : run.frames)
        if (!markedOnly || frame.marked) us.push_back(Us(frame.ns));
    return Summarise(us);
}

// Per frame, rounded to whole draws.
DrawCounts MeanDraws(const ScenarioRun& run) {
    DrawCounts sum;
    for (const FrameSample& frame : run.frames) {
        sum.quads += frame.draws.quads;
        sum.lines += frame.draws.lines;
        sum.glyphs += frame.draws.glyphs;
        for (size_t i = 0; i < sum.otherSizes.size(); ++i) {
            // Sizes are overwritten, not summed, so the result carries the last frame's. That is
            // right only while a slot holds the same size in every frame of the run.
            sum.otherSizes[i].w = frame.draws.otherSizes[i].w;
            sum.otherSizes[i].h = frame.draws.otherSizes[i].h;
            sum.otherSizes[i].count += frame.draws.otherSizes[i].count;
        }
    }
    const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(run.frames.size()));
    // Adding half of n rounds to the nearest: 22 draws over 4 frames are 5.5 and give (22 + 2) / 4
    // = 6.
    auto mean = [n](int64_t total) { return (total + n / 2) / n; };
    DrawCounts draws = sum;
    draws.quads = mean(sum.quads);
    draws.lines = mean(sum.lines);
    draws.glyphs = mean(sum.glyphs);
    for (DrawCounts::Sized& sized : draws.otherSizes) sized.count = mean(sized.count);
    return draws;
}

// "12 (1 of 760x232) / 22 / 0": quads, of which larger than a tile, lines, glyphs.
std::string DrawsText(const DrawCounts& draws) {
    std::ostringstream text;
    text << draws.quads;
    bool larger = false;
    for (const DrawCounts::Sized& sized : draws.otherSizes) {
        if (sized.count == 0) continue;
        text << (larger ? ", " : " (") << sized.count << " of " << sized.w << 'x' << sized.h;
        larger = true;
    }
    if (larger) text << ')';
    text << " / " << draws.lines << " / " << draws.glyphs;
    return text.str();
}

// The same draws as arguments for tav_bench_bare: "12 22 0 760x232:1".
std::string DrawsArguments(const DrawCounts& draws) {
    std::ostringstream text;
    text << draws.quads << ' ' << draws.lines << ' ' << draws.glyphs;
    for (const DrawCounts::Sized& sized : draws.otherSizes)
        if (sized.count > 0) text << ' ' << sized.w << 'x' << sized.h << ':' << sized.count;
    return text.str();
}

// The bare loop replays the game's frames one for one: the same quads (of
// the same sizes), lines and glyphs in every frame.
ScenarioRun ReplayOnBare(BareSdl& bare, const ScenarioRun& game) {
    ScenarioRun run;
    for (const FrameSample& frame : game.frames) {
        // The CPU clock is read outside the wall-clock span, so the cost of asking for it stays
        // out of the frame's time.
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = Clock::now();
        bare.PumpEvents();
        bare.Frame(frame.draws);
        const auto end = Clock::now();
        run.cpuSeconds += ProcessCpuSeconds() - cpuBefore;
        FrameSample sample = frame;
        sample.ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
        run.frames.push_back(sample);
    }
    return run;
}

// --- Frame cost ---------------------------------------------------------------------
//
// The game and the bare loop each run in a process of their own, so that
// neither inherits the other's renderer or allocator state; the parent
// collects their frames through a pipe.

struct RunHeader {
    // The whole header goes through the pipe as raw bytes, ahead of the frames. The fixed arrays
    // are needed for that, since a std::string would send a pointer into the child's memory; both
    // ends are the same program after fork, so the layout agrees.
    double cpuSeconds = 0;
    uint64_t frames = 0;
    char renderer[64] = {};
    char gl[96] = {};
    int drawScale = 1;  // screen pixels per game pixel the frames were drawn at
};

// One write may take only part of the data, above all once the pipe is nearly full, so the rest is
// offered again until all is written.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        // 0 means the child's end closed before all that was expected had come; that fails the run
        // just as an error does.
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int SendRun(int fd, const ScenarioRun& run, const char* renderer, const std::string& gl,
            int drawScale) {
    RunHeader header;
    header.drawScale = drawScale;
    header.cpuSeconds = run.cpuSeconds;
    header.frames = run.frames.size();
    std::snprintf(header.renderer, sizeof header.renderer, "%s", renderer);
    std::snprintf(header.gl, sizeof header.gl, "%s", gl.c_str());
    // The samples go as raw memory too, so FrameSample must stay free of pointers and owning
    // members. The result becomes the child's exit status.
    const bool sent = WriteAll(fd, &header, sizeof header) &&
                      WriteAll(fd, run.frames.data(), run.frames.size() * sizeof(FrameSample));
    return sent ? 0 : 1;
}

std::string GlRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    // The lookup and glGetString need the OpenGL context of a live renderer, so the caller asks
    // only when the renderer's name begins with "opengl", and before it closes the window.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
    return name ? reinterpret_cast<const char*>(name) : "";
}

int GameFrames(const Scenario& scenario, int fd) {
    Script script;
    ScriptedSdlPlatform machine(script);
    if (!StartUp(machine)) return 1;
    // The samples of this first run are thrown away; only the second run is sent. If StartUp
    // failed, nothing was sent at all, which the parent sees as an early end of the pipe.
    RunScenario(scenario, script, kWarmUpFrames);
    const ScenarioRun run = RunScenario(scenario, script);
    const std::string gl =
        std::string(machine.RendererName()).rfind("opengl", 0) == 0 ? GlRendererName() : "";
    const int sent = SendRun(fd, run, machine.RendererName(), gl, machine.DrawScale());
    machine.CloseWindow();
    return sent;
}

// The parent filled game before the fork, so this child reads its own copy of it and only the
// results need the pipe.
int BareFrames(const ScenarioRun& game, int fd) {
    BareSdl bare;
    std::string error;
    if (!bare.Open(&error)) {
        std::fprintf(stderr, "tav_bench: bare SDL window: %s\n", error.c_str());
        return 1;
    }
    bare.FinishEachFrame();
    ScenarioRun warmUp;
    for (size_t i = 0; i < game.frames.size() && i < kWarmUpFrames; ++i)
        warmUp.frames.push_back(game.frames[i]);
    ReplayOnBare(bare, warmUp);
    const ScenarioRun run = ReplayOnBare(bare, game);
    const int sent = SendRun(fd, run, bare.RendererName(), bare.GlRenderer(), bare.Scale());
    bare.Close();
    return sent;
}

// Runs body(fd) in a child process and reads back what it sent.
template <typename Body>
bool InChild(Body body, ScenarioRun* run, RunHeader* header) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Text still buffered here would be copied by fork and printed by both processes.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int status = body(fds[1]);
        std::fflush(stdout);
        // _exit skips the exit handlers and static destructors inherited from the parent; it
        // doesn't flush stdio either, hence the fflush before it.
        _exit(status);
    }
    // While the parent holds this end open, reading could never meet the end of the pipe, and a
    // child that dies early would leave the parent waiting for good.
    close(fds[1]);
    // Reading comes before waitpid: a run larger than the pipe's buffer blocks the child in write
    // until the parent takes it, so waiting first would stop both.
    bool ok = ReadAll(fds[0], header, sizeof *header);
    if (ok) {
        run->frames.resize(header->frames);
        ok = ReadAll(fds[0], run->frames.data(), header->frames * sizeof(FrameSample));
        run->cpuSeconds = header->cpuSeconds;
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A complete run isn't enough: the child must also have ended by itself with status 0, so a
    // crash after the last write still fails it.
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PrintFrameHeading(const RunHeader& game, const RunHeader& bare) {
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    // Frames has set SDL_VIDEODRIVER by now, so its getenv isn't null. The game's GL name is
    // filled in only for an OpenGL renderer, and it alone decides whether the note on glFinish is
    // printed.
    std::printf(
        "\nFrame cost without the timer wait: video driver %s%s%s; game renderer %s%s%s, "
        "bare renderer %s%s; drawn at %dx (game) and %dx (bare)\n\n",
        std::getenv("SDL_VIDEODRIVER"), driver ? ", SDL_RENDER_DRIVER=" : "", driver ? driver : "",
        game.renderer, *game.gl ? ", " : "", game.gl, bare.renderer,
        *game.gl ? "; every frame waited for with glFinish" : "", game.drawScale, bare.drawScale);
    std::printf(
        "| scenario | quads / lines / glyphs per frame | game median µs | game p99 µs "
        "| game mean µs | bare median µs | bare p99 µs | bare mean µs "
        "| game ÷ bare median | game ÷ bare p99 | game ÷ bare mean "
        "| game CPU µs/frame | bare CPU µs/frame |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

void PrintFrameRow(const std::string& name, const DrawCounts& draws, const Summary& game,
                   const Summary& bare, const std::string& gameCpu, const std::string& bareCpu) {
    // Ratios above 1 mean the game took longer than the bare loop. The CPU columns come as
    // ready-made text because the row for marked frames leaves them empty: CPU time is kept per
    // run, not per frame.
    std::printf(
        "| %s | %s | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | **%.2f** | %.2f | %.2f "
        "| %s | %s |\n",
        name.c_str(), DrawsText(draws).c_str(), game.median, game.p99, game.mean, bare.median,
        bare.p99, bare.mean, game.median / bare.median, game.p99 / bare.p99, game.mean / bare.mean,
        gameCpu.c_str(), bareCpu.c_str());
}

std::string PerFrameUs(double seconds, size_t frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", seconds / std::max<size_t>(1, frames) * 1e6);
    return text;
}

// Rounds of game then bare, pooled: a busy spell on the machine falls on both.
constexpr int kFrameRounds = 3;

void Append(ScenarioRun* to, const ScenarioRun& from) {
    to->frames.insert(to->frames.end(), from.frames.begin(), from.frames.end());
    to->cpuSeconds += from.cpuSeconds;
}

int Frames(const std::vector<std::string>& only) {
    // The last argument 0 keeps a driver already chosen in the environment. The children inherit
    // both settings through fork.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bool first = true;
    for (const Scenario& scenario : Scenarios()) {
        if (!only.empty() && std::find(only.begin(), only.end(), scenario.name) == only.end())
            continue;
        ScenarioRun game, bare;
        RunHeader gameHeader, bareHeader;
        for (int round = 0; round < kFrameRounds; ++round) {
            ScenarioRun gameRound, bareRound;
            // The bare child replays the frames this round's game child has just sent, and ||
            // doesn't start it if the game failed. InChild overwrites the headers, so after the
            // rounds they describe the last one.
            if (!InChild([&](int fd) { return GameFrames(scenario, fd); }, &gameRound,
                         &gameHeader) ||
                !InChild([&](int fd) { return BareFrames(gameRound, fd); }, &bareRound,
                         &bareHeader)) {
                std::fprintf(stderr, "tav_bench: scenario %s failed\n", scenario.name);
                return 1;
            }
            Append(&game, gameRound);
            Append(&bare, bareRound);
        }
        // The heading names the renderers, which are known only once the first scenario's children
        // have reported.
        if (first) PrintFrameHeading(gameHeader, bareHeader);
        first = false;
        PrintFrameRow(scenario.description, MeanDraws(game), FrameSummary(game, false),
                      FrameSummary(bare, false), PerFrameUs(game.cpuSeconds, game.frames.size()),
                      PerFrameUs(bare.cpuSeconds, bare.frames.size()));
        if (scenario.markedFrame < 0) continue;
        // MeanDraws has no filter for marks, so the marked frames get a run of their own; the
        // times come from the full runs through FrameSummary's filter.
        ScenarioRun marked;
        for (const FrameSample& frame : game.frames)
            if (frame.marked) marked.frames.push_back(frame);
        PrintFrameRow(
            "— the explosion frame alone (" + std::to_string(marked.frames.size()) + " samples)",
            MeanDraws(marked), FrameSummary(game, true), FrameSummary(bare, true), "", "");
    }
    return 0;
}

int Logic() {
    Script script;
    NullPlatform machine(script);
    if (!StartUp(machine)) return 1;
    std::printf("\nGame logic alone (null platform), per frame\n\n");
    std::printf("| scenario | quads / lines / glyphs per frame | median µs | p99 µs | mean µs |\n");
    std::printf("|---|---|---|---|---|\n");
    // Every scenario is run once before the first is measured, so that none is measured on cold
    // caches just for coming first.
    for (const Scenario& scenario : Scenarios()) RunScenario(scenario, script, kWarmUpFrames);
    for (const Scenario& scenario : Scenarios()) {
        const ScenarioRun run = RunScenario(scenario, script);
        const Summary all = FrameSummary(run, false);
        std::printf("| %s | %s | %.2f | %.2f | %.2f |\n", scenario.description,
                    DrawsText(MeanDraws(run)).c_str(), all.median, all.p99, all.mean);
        if (scenario.markedFrame < 0) continue;
        const Summary marked = FrameSummary(run, true);
        std::printf("| — the explosion frame alone (%zu samples) | | %.2f | %.2f | %.2f |\n",
                    marked.count, marked.median, marked.p99, marked.mean);
    }
    return 0;
}

// Returns 2 for an unknown name, as main does for wrong arguments, and 1 if the game doesn't
// start. Only draws are printed, no times, so there is no warm-up.
int Counts(const std::string& name) {
    const Scenario* scenario = FindScenario(name);
    if (!scenario) {
        std::fprintf(stderr, "tav_bench: no scenario %s\n", name.c_str());
        return 2;
    }
    Script script;
    NullPlatform machine(script);
    if (!StartUp(machine)) return 1;
    std::printf("%s\n", DrawsArguments(MeanDraws(RunScenario(*scenario, script))).c_str());
    return 0;
}

// --- Mixer ------------------------------------------------------------------------

constexpr int kRate = 48000, kChannels = 2, kCallbackFrames = 1024;  // as the SDL layer asks

std::shared_ptr<const SampleBuffer> NoiseSeconds(int seconds, uint32_t seed) {
    auto samples = std::make_shared<SampleBuffer>(static_cast<size_t>(kRate) * kChannels * seconds);
    for (int16_t& sample : *samples) {
        // A linear congruential step, modulo 2^32 by unsigned overflow, so the same seed gives the
        // same samples again. The shift keeps the upper 12 bits, 0 to 4095, and the subtraction
        // moves them to -2048 to 2047.
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(seed >> 20) - 2048;
    }
    return samples;
}

int MixerBench() {
    // The time one callback's audio lasts, and so the most a callback may take: 1024 frames at
    // 48000 Hz are 21333 µs.
    const double periodUs = 1e6 * kCallbackFrames / kRate;
    std::printf("\nMixer, one callback of %d frames x %d channels at %d Hz (period %.0f µs)\n\n",
                kCallbackFrames, kChannels, kRate, periodUs);
    std::printf("| voices | median µs | p99 µs | median share of period | p99 share |\n");
    std::printf("|---|---|---|---|---|\n");
    // Has to outlast the 500 calls of a batch; a shorter sound would let voices end while they are
    // being measured.
    const auto sound = NoiseSeconds(12, 1);
    std::vector<int16_t> out(kCallbackFrames * kChannels);
    for (int voices : {1, 8, 32}) {
        std::vector<double> us;
        for (int batch = 0; batch < 10; ++batch) {
            // A new mixer for each batch, so its voices start at the beginning of the sound again.
            // All of them play the one shared buffer.
            Mixer mixer;
            for (int v = 0; v < voices; ++v) mixer.SetVolume(mixer.Play(sound), 2.0f / 3.0f);
            mixer.Commit();
            for (int call = 0; call < 500; ++call) {  // 10.7 s: no voice ends
                const auto start = Clock::now();
                mixer.Mix(out.data(), out.size());
                const auto end = Clock::now();
                us.push_back(
                    Us(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
            }
            // If a voice had ended, the times would be those of fewer voices than the row says, so
            // the bench fails instead.
            if (mixer.VoiceCount() != static_cast<size_t>(voices)) return 1;
        }
        const Summary s = Summarise(us);
        std::printf("| %d | %.1f | %.1f | %.3f %% | %.3f %% |\n", voices, s.median, s.p99,
                    100 * s.median / periodUs, 100 * s.p99 / periodUs);
    }
    return 0;
}

// --- Start-up ---------------------------------------------------------------------

struct ChildRun {
    std::map<std::string, std::string> fields;
    double maxRssMb = 0;
};

std::string SiblingProgram(const char* name) {
    // The link leads to this program's own file, so its neighbours are found whatever the working
    // directory is. read_symlink throws if the link can't be read.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Starts a program, reads its one line of key=value fields, and waits for it.
bool RunChild(const std::vector<std::string>& argv, ChildRun* result) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    // Taken before fork, so fork and exec count as part of the start. The child gets it in the
    // environment and can subtract it because the monotonic clock is the same for both processes.
    const int64_t t0 = MonotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        // After dup2 the child's stdout is the pipe, and both original descriptors are closed so
        // that only stdout holds the write end open.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("TAV_BENCH_T0_NS", std::to_string(t0).c_str(), 1);
        std::vector<char*> args;
        // execv wants char* without const but doesn't change the strings. The pointers lead into
        // argv, which outlives the call, and a null has to end the list.
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage with RUSAGE_CHILDREN would give
    // the largest of all children so far.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) result->fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    result->maxRssMb = usage.ru_maxrss / 1024.0;
    return true;
}

// Nanoseconds to milliseconds, so 3500000 is 3.5. A key the child didn't print makes at() throw.
double Ms(const ChildRun& run, const std::string& key) {
    return std::strtoll(run.fields.at(key).c_str(), nullptr, 10) / 1e6;
}

struct StartKind {
    // Not owned: the text must outlive the kind, so Startup keeps drawingName in a variable of its
    // own.
    const char* name;
    std::vector<std::string> argv;
    // Phase names and the clock readings they lie between.
    std::vector<std::tuple<const char*, const char*, const char*>> phases;
    std::vector<ChildRun> runs;
};

// The draws of the game's first frame (the Title's), from the null platform.
DrawCounts FirstFrameDraws() {
    Script script;
    NullPlatform machine(script);
    if (!StartUp(machine)) return {};
    return MeanDraws(RunScenario(*FindScenario("title"), script, 1));
}

std::vector<std::string> FirstFrameArguments(const std::string& bare, const DrawCounts& first) {
    // The text of DrawsArguments splits at its spaces into separate arguments: "12 22 0 760x232:1"
    // adds four.
    std::vector<std::string> argv = {bare, "start", "--audio"};
    std::istringstream words(DrawsArguments(first));
    for (std::string word; words >> word;) argv.push_back(word);
    return argv;
}

int Startup(int runs) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string bare = SiblingProgram("tav_bench_bare");
    const DrawCounts first = FirstFrameDraws();
    const std::string drawingName =
        "bare SDL + audio device, first frame with the game's draws (" + DrawsText(first) + ")";
    // The game has to stay last, because the font line at the end reads kinds.back(). Phase keys
    // must be ones the program prints, or Ms throws.
    std::vector<StartKind> kinds = {
        {"bare SDL: window + renderer, one white frame",
         {bare, "start"},
         {{"exec → main", "", "main"},
          {"window", "main", "window"},
          {"first frame", "audio", "shown"}},
         {}},
        {"bare SDL + audio device",
         {bare, "start", "--audio"},
         {{"exec → main", "", "main"},
          {"window", "main", "window"},
          {"audio device", "window", "audio"},
          {"first frame", "audio", "shown"}},
         {}},
        {drawingName.c_str(),
         FirstFrameArguments(bare, first),
         {{"exec → main", "", "main"},
          {"window", "main", "window"},
          {"audio device", "window", "audio"},
          {"first frame", "audio", "shown"}},
         {}},
        {"game",
         {SiblingProgram("tav_bench_start_game")},
         {{"exec → main", "", "main"},
          {"window (and audio device)", "main", "window"},
          {"9 images", "window", "images"},
          {"font", "images", "font"},
          {"6 sounds", "font", "sounds"},
          {"options, scores, first frame", "sounds", "shown"}},
         {}},
    };
    // One round more than asked for. The kinds take turns within a round, so a slow spell of the
    // machine doesn't fall on one of them alone. Later steps read runs.front(), so runs must be at
    // least 1.
    for (int run = 0; run < runs + 1; ++run) {
        for (StartKind& kind : kinds) {
            ChildRun child;
            if (!RunChild(kind.argv, &child)) {
                std::fprintf(stderr, "tav_bench: %s failed\n", kind.argv[0].c_str());
                return 1;
            }
            if (run > 0) kind.runs.push_back(child);  // the first round warms the file cache
        }
    }
    std::printf(
        "\nStart-up, process start to first frame shown (median of %d runs, ms); "
        "peak memory (max RSS at the first frame)\n\n",
        runs);
    std::printf("| program | phases (median ms) | total ms | p90 total ms | max RSS MB |\n");
    std::printf("|---|---|---|---|---|\n");
    for (StartKind& kind : kinds) {
        std::string phases;
        // An empty from stands for the start of the process, where the readings begin at 0;
        // otherwise a phase is the difference of two readings, so 12 ms to 15.5 ms gives 3.5.
        for (const auto& [label, from, to] : kind.phases) {
            std::vector<double> ms;
            for (const ChildRun& run : kind.runs)
                ms.push_back(Ms(run, to) - (*from ? Ms(run, from) : 0.0));
            char text[128];
            std::snprintf(text, sizeof text, "%s%s %.1f", phases.empty() ? "" : "; ", label,
                          Summarise(ms).median);
            phases += text;
        }
        std::vector<double> totals, rss;
        for (const ChildRun& run : kind.runs) {
            totals.push_back(Ms(run, "shown"));
            rss.push_back(run.maxRssMb);
        }
        std::sort(totals.begin(), totals.end());
        std::printf("| %s | %s | %.1f | %.1f | %.1f |\n", kind.name, phases.c_str(),
                    Summarise(totals).median, NearestRank(totals, 0.9), Summarise(rss).median);
    }
    std::printf("\nResident memory after each step (median MB):\n\n");
    for (StartKind& kind : kinds) {
        std::string steps;
        for (const char* step : {"kb_window", "kb_images", "kb_font", "kb_sounds", "kb_shown"}) {
            // The bare program prints kb_shown alone, so the other steps are left out for it. The
            // first run speaks for the rest: a key found there must be in each of them, or at()
            // throws.
            if (!kind.runs.front().fields.count(step)) continue;
            std::vector<double> mb;
            for (const ChildRun& run : kind.runs)
                mb.push_back(std::strtod(run.fields.at(step).c_str(), nullptr) / 1024.0);
            char text[96];
            std::snprintf(text, sizeof text, "%s%s %.1f", steps.empty() ? "" : "; ", step + 3,
                          Summarise(mb).median);
            steps += text;
        }
        std::printf("- %s: %s\n", kind.name, steps.c_str());
    }
    if (kinds.back().runs.front().fields.count("font_file"))
        std::printf("\nThe game's font: %s\n",
                    kinds.back().runs.front().fields["font_file"].c_str());
    return 0;
}

}  // namespace
}  // namespace tav::bench

int main(int argc, char** argv) {
    // Without an argument this is empty, matches no command and ends at the usage text with status
    // 2, as does counts without a scenario name.
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "frames")
        return tav::bench::Frames(std::vector<std::string>(argv + 2, argv + argc));
    if (what == "logic") return tav::bench::Logic();
    if (what == "mixer") return tav::bench::MixerBench();
    if (what == "startup") return tav::bench::Startup(argc > 2 ? std::atoi(argv[2]) : 15);
    if (what == "counts" && argc > 2) return tav::bench::Counts(argv[2]);
    std::fprintf(stderr, "usage: tav_bench frames|logic|mixer|startup [RUNS]|counts SCENARIO\n");
    return 2;
}
