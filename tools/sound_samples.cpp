// The browser build's sound step, built with Emscripten and run under Node (cmake/web.cmake):
// decodes the game's .ogg files with the libvorbis the browser's program used to decode them
// with itself, into the site's form of their samples (platform/decode.h), so the program
// plays exactly those samples without a decoder of its own.
//
//   sound_samples IN.ogg OUT.samples [IN.ogg OUT.samples ...]
//   sound_samples --compare IN.ogg SHIPPED.samples [...]
// The second form is the browser tests' (tests/web/cases/sound.js): each shipped file, read
// as the program reads it, must hold the very samples of its .ogg's decoding; the first
// sample that differs is named.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/decode.h"

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    // On the heap: the stack of a program built with Emscripten 3.1.27 or later is 64 kB.
    std::vector<uint8_t> buffer(65536);
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        bytes->insert(bytes->end(), buffer.begin(), buffer.begin() + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Reads path and decodes it with decode; says why not on standard error.
bool Decode(const char* path, tav::SoundDecoder decode, tav::DecodedSound* sound) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFile(path, &bytes))
        error = "cannot read it";
    else if (decode(bytes, sound, &error))
        return true;
    std::fprintf(stderr, "sound_samples: %s: %s\n", path, error.c_str());
    return false;
}

// Whether shipped holds the samples of ogg's decoding; the first difference on standard error.
bool Same(const char* ogg, const char* shipped) {
    tav::DecodedSound want, got;
    if (!Decode(ogg, tav::DecodeOgg, &want) || !Decode(shipped, tav::UnpackSamples, &got))
        return false;
    if (got.rate != want.rate || got.channels != want.channels) {
        std::fprintf(stderr, "%s: %d Hz, %d channels; %s: %d Hz, %d channels\n", shipped, got.rate,
                     got.channels, ogg, want.rate, want.channels);
        return false;
    }
    for (size_t i = 0; i < want.samples.size() || i < got.samples.size(); i++) {
        if (i >= want.samples.size() || i >= got.samples.size()) {
            std::fprintf(stderr, "%s: %zu samples; %s decodes to %zu\n", shipped,
                         got.samples.size(), ogg, want.samples.size());
            return false;
        }
        if (got.samples[i] != want.samples[i]) {
            std::fprintf(stderr, "%s: sample %zu is %d; %s decodes to %d there\n", shipped, i,
                         got.samples[i], ogg, want.samples[i]);
            return false;
        }
    }
    std::printf("%s: the %zu samples of %s\n", shipped, got.samples.size(), ogg);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool compare = argc > 1 && std::strcmp(argv[1], "--compare") == 0;
    const int first = compare ? 2 : 1;
    if (argc <= first || (argc - first) % 2 != 0) {
        std::fprintf(stderr, "usage: sound_samples [--compare] IN.ogg OUT.samples [...]\n");
        return 2;
    }
    bool ok = true;
    for (int i = first; i + 1 < argc; i += 2) {
        if (compare) {
            ok = Same(argv[i], argv[i + 1]) && ok;
            continue;
        }
        tav::DecodedSound sound;
        if (!Decode(argv[i], tav::DecodeOgg, &sound)) return 1;
        if (!WriteFile(argv[i + 1], tav::PackSamples(sound))) {
            std::fprintf(stderr, "sound_samples: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return ok ? 0 : 1;
}
