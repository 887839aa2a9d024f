// tav_bench_start_game: the game's own start-up and first frame on the real
// SDL platform, with a clock reading after each step. Prints the times in ns
// after TAV_BENCH_T0_NS (the parent's reading just before it started us).
#include <cstdio>
#include <cstdlib>

#include "bench/bare_sdl.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/frame_loop.h"

namespace tav::bench {
namespace {

// The process's resident memory now, from /proc/self/status.
long ResidentKb() {
    // This relies on the Linux proc file system; where the file cannot be opened the figure is 0,
    // not an error.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    // sscanf returns 1 only on the line that starts with VmRSS: and carries a number, so kb stays
    // 0 if no line matches.
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

// Each override lets SdlPlatform do the real work first and then notes the clock and the resident
// memory, so a mark is the end of its step. LoadImage, LoadFont and LoadSound overwrite their
// marks on every call, which leaves the time of the last file loaded.
class TimedSdlPlatform : public SdlPlatform {
public:
    int64_t windowAt = 0, imagesAt = 0, fontAt = 0, soundsAt = 0, shownAt = 0;
    long windowKb = 0, imagesKb = 0, fontKb = 0, soundsKb = 0, shownKb = 0;

    bool OpenWindow(const std::string& title, int width, int height, std::string* error) override {
        const bool opened = SdlPlatform::OpenWindow(title, width, height, error);
        windowAt = MonotonicNs();
        windowKb = ResidentKb();
        return opened;
    }
    ImageId LoadImage(const std::string& path, int frames, std::string* error) override {
        const ImageId image = SdlPlatform::LoadImage(path, frames, error);
        imagesAt = MonotonicNs();
        imagesKb = ResidentKb();
        return image;
    }
    void LoadFont(const std::string& path, int pixelSize) override {
        SdlPlatform::LoadFont(path, pixelSize);
        fontAt = MonotonicNs();
        fontKb = ResidentKb();
    }
    SoundId LoadSound(const std::string& path, std::string* error) override {
        const SoundId sound = SdlPlatform::LoadSound(path, error);
        soundsAt = MonotonicNs();
        soundsKb = ResidentKb();
        return sound;
    }
    void Show() override {
        SdlPlatform::Show();
        // Zero means not shown yet, so later calls leave the first frame's mark alone.
        if (shownAt != 0) return;
        shownAt = MonotonicNs();
        shownKb = ResidentKb();
    }
    void WaitForTick() override {}  // the first frame is all we time
};

// Subtracts the parent's reading, so 5000 with TAV_BENCH_T0_NS=2000 gives 3000. Both readings must
// come from the same clock. Without the variable the raw reading is returned.
long long SinceParentStart(int64_t ns) {
    const char* t0 = std::getenv("TAV_BENCH_T0_NS");
    return static_cast<long long>(t0 ? ns - std::strtoll(t0, nullptr, 10) : ns);
}

}  // namespace
}  // namespace tav::bench

int main() {
    using namespace tav::bench;
    // Read before the platform is constructed, so its construction counts towards the window step
    // and not towards main.
    const int64_t mainAt = MonotonicNs();
    TimedSdlPlatform machine;
    // A failed start prints no times; the parent sees only exit code 1.
    if (!tav::StartUp(machine)) return 1;
    tav::RunFrame();
    std::printf(
        "main=%lld window=%lld images=%lld font=%lld sounds=%lld shown=%lld font_file=%s "
        "kb_window=%ld kb_images=%ld kb_font=%ld kb_sounds=%ld kb_shown=%ld\n",
        SinceParentStart(mainAt), SinceParentStart(machine.windowAt),
        SinceParentStart(machine.imagesAt), SinceParentStart(machine.fontAt),
        SinceParentStart(machine.soundsAt), SinceParentStart(machine.shownAt),
        machine.UsingBuiltinFont() ? "builtin" : machine.FontFile().c_str(), machine.windowKb,
        machine.imagesKb, machine.fontKb, machine.soundsKb, machine.shownKb);
    // Flushed before the window closes, so the line is already out while the teardown runs.
    std::fflush(stdout);
    machine.CloseWindow();
    return 0;
}
