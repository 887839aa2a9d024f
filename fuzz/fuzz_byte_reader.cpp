// ByteReader against a plain model of the same stream. The input is split:
// the front is the data, the back a script of reads (integers, bytes,
// strings of any length, lines).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"

namespace {

// The stream's rules in their simplest form.
struct Model {
    // Every read keeps at no greater than bytes.size(), so the unsigned subtraction in Left cannot
    // wrap.
    std::vector<uint8_t> bytes;
    size_t at = 0;

    size_t Left() const { return bytes.size() - at; }

    std::optional<int32_t> Int32() {
        // A short read fails but still uses up the remaining bytes, leaving the stream at its end.
        if (Left() < 4) {
            at = bytes.size();
            return std::nullopt;
        }
        uint32_t value = 0;
        // Little-endian, built from the highest byte down: 01 02 00 00 gives 513. The value is
        // unsigned so that the shifts are well defined.
        for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + i];
        at += 4;
        return static_cast<int32_t>(value);
    }
    std::optional<uint8_t> Byte() {
        if (Left() == 0) return std::nullopt;
        return bytes[at++];
    }
    std::optional<std::string> String(size_t length) {
        // Comparing with what is left, not adding length to at, keeps huge lengths from wrapping.
        if (Left() < length) {
            at = bytes.size();
            return std::nullopt;
        }
        std::string text;
        for (size_t i = 0; i < length; ++i) text += static_cast<char>(bytes[at++]);
        return text;
    }
    std::string Line() {
        std::string text;
        for (; at < bytes.size(); ++at) {
            // The terminator is consumed but not returned, and CR is dropped wherever it stands:
            // "ab\r\ncd" reads as "ab", then "cd". At the end of the data the result is an empty
            // string.
            if (bytes[at] == '\n' || bytes[at] == 0) {
                ++at;
                break;
            }
            if (bytes[at] != '\r') text += static_cast<char>(bytes[at]);
        }
        return text;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // FuzzedDataProvider takes integers from the back of the input and ConsumeBytes from the
    // front, which is what separates script from data.
    const size_t dataSize = input.ConsumeIntegralInRange<size_t>(0, input.remaining_bytes());
    Model model{input.ConsumeBytes<uint8_t>(dataSize)};
    tav::ByteReader reader(model.bytes);

    // Each pass takes at least one script byte for the choice of read, so the loop ends.
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
            case 0: FUZZ_CHECK(reader.ReadInt32() == model.Int32()); break;
            case 1: FUZZ_CHECK(reader.ReadByte() == model.Byte()); break;
            case 2: FUZZ_CHECK(reader.ReadLine() == model.Line()); break;
            case 3: {
                const size_t length = input.ConsumeIntegralInRange<size_t>(0, 300);
                FUZZ_CHECK(reader.ReadString(length) == model.String(length));
                break;
            }
            default: {
                // Lengths no file can hold must fail, not wrap around.
                const size_t length =
                    std::numeric_limits<size_t>::max() - input.ConsumeIntegral<uint8_t>();
                // With at = 3, adding the largest size_t would wrap to 2 and look in range; both
                // sides must refuse and agree on the position afterwards.
                FUZZ_CHECK(reader.ReadString(length) == model.String(length));
                break;
            }
        }
        // Checked after every read, failed ones included, so both must agree on when the data is
        // used up.
        FUZZ_CHECK(reader.AtEnd() == (model.Left() == 0));
    }
    return 0;
}
