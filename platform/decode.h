// Decoding of the game's image and sound files from bytes in memory.
// Pure: no window or audio device needed, so tests and fuzzers call them alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tav {

// Bytes left unset until their owner fills them, freed in one go. A std::vector of bytes
// zeroes each one as it grows and visits each again as it goes: in the browser's build for
// size that is a call a byte, a quarter of the time the pictures took to load.
class PixelBytes {
public:
    PixelBytes() = default;
    PixelBytes(PixelBytes&& other) noexcept
        : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
    PixelBytes& operator=(PixelBytes&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    // size bytes, their values unset.
    void Allocate(size_t size) {
        bytes_.reset(new uint8_t[size]);
        size_ = size;
    }
    size_t size() const { return size_; }
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    const uint8_t* begin() const { return bytes_.get(); }
    const uint8_t* end() const { return bytes_.get() + size_; }
    uint8_t& operator[](size_t i) { return bytes_[i]; }
    const uint8_t& operator[](size_t i) const { return bytes_[i]; }
    bool operator==(const PixelBytes& other) const {
        return size_ == other.size_ && std::equal(begin(), end(), other.begin());
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    PixelBytes rgba;  // width * height * 4, rows top to bottom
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

// The longest sound and the highest rate a sound file may have: the game's are short
// effects, and anything beyond these is damage.
constexpr int kMaxSoundRate = 192000;
constexpr int kMaxSoundSeconds = 300;

// Decodes an Ogg Vorbis file in full to 16-bit PCM at its own rate.
// False with *error on damaged data.
bool DecodeOgg(const std::vector<uint8_t>& bytes, DecodedSound* out, std::string* error);

// A sound's samples as the browser's site carries them: the build decodes each .ogg with the
// browser's own libvorbis (tools/sound_samples.cpp), so the program there plays exactly what
// it would have decoded, and needs no Vorbis decoder of its own. The layout, little-endian:
// "TAVS", the rate, the channel count and the number of samples (4 bytes each), then the
// samples, each as the difference from its channel's prediction from the three samples
// before it (3a - 3b + c, 0 before the start), modulo 2^16, zigzagged (0, -1, 1, -2 ... to
// 0, 1, 2, 3 ...), all the low bytes first, then all the high bytes. Nearby samples differ
// little, so the high bytes are mostly 0 or 255: the host's gzip takes the 220 kB of the
// game's six sounds to 94 kB, against 181 kB for the plain samples (and 22 kB for the .ogg
// files, whose codebooks are alike).
std::vector<uint8_t> PackSamples(const DecodedSound& sound);
// The sound PackSamples packed. False with *error on anything else; never reads out of
// bounds. Any bytes it accepts are exactly what PackSamples gives for the sound.
bool UnpackSamples(const std::vector<uint8_t>& bytes, DecodedSound* out, std::string* error);

// One of the two above, the target's form of its sound files (SdlPlatform).
using SoundDecoder = bool (*)(const std::vector<uint8_t>& bytes, DecodedSound* out,
                              std::string* error);

}  // namespace tav
