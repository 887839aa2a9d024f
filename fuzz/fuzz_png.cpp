// DecodePng on any bytes: either a refusal with a reason, or a picture whose
// size and pixels are consistent, the same on a second decode.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    tav::DecodedImage image;
    std::string why;
    if (!tav::DecodePng(bytes, &image, &why)) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(image.width > 0 && image.width <= 16384);
    FUZZ_CHECK(image.height > 0 && image.height <= 16384);
    FUZZ_CHECK(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4);

    tav::DecodedImage again;
    FUZZ_CHECK(tav::DecodePng(bytes, &again, &why));
    FUZZ_CHECK(again.width == image.width && again.height == image.height);
    FUZZ_CHECK(again.rgba == image.rgba);
    return 0;
}
