// Decoding of the game's image and sound files from bytes in memory.
// Pure: no window or audio device needed, so tests and fuzzers call them alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
};

// Decodes a PNG (grey, RGB, grey + alpha or RGBA, any bit depth) to 8-bit
// RGBA. In a picture without an alpha channel, pure black becomes transparent.
// False with *error on damaged or unsupported data; never reads out of bounds.
bool DecodePng(const std::vector<uint8_t>& bytes, DecodedImage* out, std::string* error);

struct DecodedSound {
    int rate = 0;                  // samples per second
    int channels = 0;              // 1 or 2
    std::vector<int16_t> samples;  // interleaved
};

// Decodes an Ogg Vorbis file in full to 16-bit PCM at its own rate.
// False with *error on damaged data.
bool DecodeOgg(const std::vector<uint8_t>& bytes, DecodedSound* out, std::string* error);

}  // namespace tav
