// DecodeOgg on any bytes: either a refusal with a reason, or mono or stereo
// 16-bit samples at a sane rate, whole frames only, no longer than allowed.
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
    if (!tav::DecodeOgg(bytes, &sound, &why)) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(sound.channels == 1 || sound.channels == 2);
    FUZZ_CHECK(sound.rate > 0 && sound.rate <= 192000);
    FUZZ_CHECK(sound.samples.size() % size_t(sound.channels) == 0);
    FUZZ_CHECK(sound.samples.size() <= size_t(sound.rate) * 300 * size_t(sound.channels));
    return 0;
}
