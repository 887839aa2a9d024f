// Draws, composes and writes everything in Data/gfx (and at twice the density in
// Data/gfx-2x), Data/sfx and Data/Level, then the
// preview pictures for judging them, and, when given their folder, the application icons.
// The same sources give byte-identical files each run.
//
// Usage: make_assets <Data folder> <preview folder> [<icon folder>]
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/icon.h"
#include "tools/levels.h"
#include "tools/previews.h"
#include "tools/sheets.h"
#include "tools/sounds.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <Data folder> <preview folder> [<icon folder>]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string data = argv[1], previews = argv[2];
    try {
        for (const char* sub : {"/gfx", "/gfx-2x", "/sfx", "/Level"})
            fs::create_directories(data + sub);
        fs::create_directories(previews + "/gfx-3x");
        tav::assets::WriteImages(data + "/gfx");
        tav::assets::WriteLevels(data + "/Level");
        for (const auto& s : tav::assets::WriteSounds(data + "/sfx"))
            std::printf("%-10s %.3f s  peak %6.1f dBFS  rms %6.1f dBFS  loudest 50 ms %6.1f dBFS\n",
                        s.name.c_str(), s.seconds, s.peakDb, s.rmsDb, s.loudestDb);
        tav::assets::WritePreviews(data, previews);
        if (argc == 4) tav::assets::WriteIcons(argv[3]);
        // After the icons, whose SVG numbers the surfaces made before it.
        tav::assets::WriteImages(data + "/gfx-2x", 2);
        // Not shipped: drawn to weigh what a third density would add to the download.
        tav::assets::WriteImages(previews + "/gfx-3x", 3);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
