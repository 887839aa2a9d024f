// DecodeGlyphFile on any bytes: either a refusal with a reason, or a glyph set whose pictures
// hold exactly their sizes' bytes and that writes back to the very same bytes (the file has one
// way to say each set), drawn from as a source without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/glyphs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    tav::GlyphSet set;
    std::string why;
    if (!tav::DecodeGlyphFile(bytes, &set, &why)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(set.pixelSize == 0);
        return 0;
    }
    FUZZ_CHECK(set.pixelSize >= 1 && set.density >= 1 && set.lineHeight >= 0);
    for (const auto& glyph : set.glyphs) {
        if (!glyph) continue;
        FUZZ_CHECK(glyph->width >= 0 && glyph->height >= 0);
        FUZZ_CHECK(glyph->coverage.size() == size_t(glyph->width) * size_t(glyph->height));
    }
    FUZZ_CHECK(tav::EncodeGlyphFile(set) == bytes);
    tav::StoredGlyphs source(set);
    FUZZ_CHECK(tav::CollectGlyphs(source, set.pixelSize) == set);
    return 0;
}
