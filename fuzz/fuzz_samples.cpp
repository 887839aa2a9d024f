// UnpackSamples on any bytes: either a refusal with a reason, or a mono or stereo sound at a
// sane rate, whole frames only, no longer than allowed, that packs back to the very bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    tav::DecodedSound sound;
    std::string why;
    if (!tav::UnpackSamples(bytes, &sound, &why)) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(sound.channels == 1 || sound.channels == 2);
    FUZZ_CHECK(sound.rate > 0 && sound.rate <= tav::kMaxSoundRate);
    FUZZ_CHECK(sound.samples.size() % size_t(sound.channels) == 0);
    FUZZ_CHECK(sound.samples.size() <=
               size_t(sound.rate) * tav::kMaxSoundSeconds * size_t(sound.channels));
    FUZZ_CHECK(tav::PackSamples(sound) == bytes);
    return 0;
}
