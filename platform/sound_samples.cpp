// The site's form of a decoded sound (platform/decode.h): predicted, zigzagged, in two byte
// planes.
#include <cstring>

#include "platform/decode.h"

namespace tav {

namespace {

// Header layout, in little-endian words: these four bytes, then the rate at byte 4, the channels
// at 8 and the sample count at 12. The low bytes of the samples start at 16 and their high bytes
// follow.
constexpr char kMagic[4] = {'T', 'A', 'V', 'S'};
constexpr size_t kHeaderBytes = 16;

// The channel's next sample as the three before it predict it, modulo 2^16.
uint16_t Prediction(const int16_t* samples, size_t at, size_t channels) {
    // Steps back within one channel of the interleaved samples, and gives 0 before its start: in
    // stereo, one step from sample 5 is sample 3, and three steps give 0.
    const auto back = [&](size_t steps) -> uint16_t {
        return at >= steps * channels ? static_cast<uint16_t>(samples[at - steps * channels]) : 0;
    };
    // Continues the parabola through the last three samples: after 10, 20, 35 it gives 105 - 60 +
    // 10 = 55.
    return static_cast<uint16_t>(3 * back(1) - 3 * back(2) + back(3));
}

void PutWord(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; i++) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::vector<uint8_t> PackSamples(const DecodedSound& sound) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutWord(&out, static_cast<uint32_t>(sound.rate));
    PutWord(&out, static_cast<uint32_t>(sound.channels));
    const size_t count = sound.samples.size();
    PutWord(&out, static_cast<uint32_t>(count));
    // Sized before the plane pointers are taken, since growing the vector could move its bytes.
    out.resize(kHeaderBytes + 2 * count);
    uint8_t* low = out.data() + kHeaderBytes;
    uint8_t* high = low + count;
    const size_t channels = static_cast<size_t>(std::max(sound.channels, 1));
    for (size_t i = 0; i < count; i++) {
        const auto difference =
            static_cast<uint16_t>(static_cast<uint16_t>(sound.samples[i]) -
                                  Prediction(sound.samples.data(), i, channels));
        // Zigzag: the sign in the lowest bit.
        const auto coded =
            static_cast<uint16_t>((difference << 1) ^ (difference & 0x8000 ? 0xffff : 0));
        // With mono samples 10, 20 the second is predicted as 30, so the difference -10 is coded
        // as 19: low byte 19, high byte 0.
        low[i] = static_cast<uint8_t>(coded);
        high[i] = static_cast<uint8_t>(coded >> 8);
    }
    return out;
}

bool UnpackSamples(const std::vector<uint8_t>& bytes, DecodedSound* out, std::string* error) {
    // The length is tested first, so that the compare and the header words read below stay inside
    // the bytes.
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return Refuse(error, "not a sound of the site's form");
    const uint32_t rate = Word(bytes, 4), channels = Word(bytes, 8), count = Word(bytes, 12);
    if (channels < 1 || channels > 2)
        return Refuse(error, "only mono and stereo sounds are supported");
    if (rate < 1 || rate > kMaxSoundRate) return Refuse(error, "unsupported sample rate");
    if (count % channels != 0) return Refuse(error, "a sample frame is cut short");
    // Multiplied in 64 bits so that the limit cannot wrap, and tested before the count sizes any
    // memory.
    if (count > static_cast<uint64_t>(rate) * kMaxSoundSeconds * channels)
        return Refuse(error, "the sound is too long");
    // An exact match keeps both planes inside the bytes; a count of 0 with the bare header passes
    // as an empty sound.
    if (bytes.size() != kHeaderBytes + 2 * static_cast<size_t>(count))
        return Refuse(error, "the samples do not fill the file");
    // Built apart from *out, which a refusal therefore leaves untouched.
    DecodedSound sound;
    sound.rate = static_cast<int>(rate);
    sound.channels = static_cast<int>(channels);
    sound.samples.resize(count);
    const uint8_t* low = bytes.data() + kHeaderBytes;
    const uint8_t* high = low + count;
    for (size_t i = 0; i < count; i++) {
        const auto coded = static_cast<uint16_t>(low[i] | high[i] << 8);
        const auto difference = static_cast<uint16_t>((coded >> 1) ^ (coded & 1 ? 0xffff : 0));
        // Predicts from samples already restored, so the loop has to run upwards with the packer's
        // own prediction.
        sound.samples[i] = static_cast<int16_t>(
            static_cast<uint16_t>(difference + Prediction(sound.samples.data(), i, channels)));
    }
    *out = std::move(sound);
    return true;
}

}  // namespace tav
