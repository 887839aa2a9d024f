// LoadOptions on any bytes as the options file: the volume is the first byte
// when it is 0 to 3, otherwise it stays 1 and one line says so; SaveOptions
// then writes that one byte.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "shell/frame_loop.h"
#include "storage/score_table.h"
#include "tests/fake_platform.h"
#include "ui/globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tav;
    static FakePlatform machine;
    fuzz::EnterScratchFolder();
    fuzz::WriteFile("Data/OPT", data, size);
    platform = &machine;

    const bool usable = size > 0 && data[0] <= 3;
    ResetAllGlobals();
    {
        StderrCapture err;
        LoadOptions();
        FUZZ_CHECK(err.Lines() == (usable ? 0 : 1));
        FUZZ_CHECK(usable || err.Text().find("Data/OPT") != std::string::npos);
    }
    FUZZ_CHECK(volumeLevel == (usable ? data[0] : 1));

    SaveOptions();
    const std::string written = fuzz::ReadFile("Data/OPT");
    FUZZ_CHECK(written.size() == 1);
    FUZZ_CHECK(static_cast<uint8_t>(written[0]) == volumeLevel);
    return 0;
}
