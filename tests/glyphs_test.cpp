// The glyph file the browser's text is read from: what is written is read back as it was, and
// anything that is not exactly such a file is refused with a reason, never half read.
#include <gtest/gtest.h>

#include <functional>

#include "platform/files.h"
#include "platform/glyphs.h"

namespace tav {
namespace {

// A set with what a font's glyphs can be: absent codes, a glyph without a picture (a space),
// pictures above and below the baseline, left of the pen, the first and last codes.
GlyphSet SampleSet() {
    GlyphSet set;
    set.pixelSize = 18;
    set.density = 2;
    set.ascent = 17;
    set.lineHeight = 21;
    set.glyphs[0].emplace();  // present, nothing to draw, no advance
    set.glyphs[' '] = GlyphImage{5, 0, 0, 0, 0, {}};
    set.glyphs['g'] = GlyphImage{10, 1, 12, 3, 4, {0, 64, 128, 255, 1, 2, 3, 4, 9, 8, 7, 6}};
    set.glyphs['j'] = GlyphImage{4, -2, 13, 2, 2, {255, 0, 0, 255}};
    set.glyphs[255] = GlyphImage{9, 0, -3, 1, 3, {10, 20, 30}};
    return set;
}

TEST(GlyphFile, WhatIsWrittenIsReadBackAsItWas) {
    const GlyphSet set = SampleSet();
    const std::vector<uint8_t> bytes = EncodeGlyphFile(set);
    GlyphSet read;
    std::string why;
    ASSERT_TRUE(DecodeGlyphFile(bytes, &read, &why)) << why;
    EXPECT_TRUE(read == set);
    EXPECT_FALSE(read.glyphs['a']) << "a code the set lacks stays absent";

    StoredGlyphs source(read);
    EXPECT_EQ(source.Ascent(), 17);
    EXPECT_EQ(source.LineHeight(), 21);
    EXPECT_EQ(source.Density(), 2);
    GlyphImage glyph;
    ASSERT_TRUE(source.Glyph('j', &glyph));
    EXPECT_TRUE(glyph == *set.glyphs['j']);
    EXPECT_FALSE(source.Glyph('a', &glyph));
    EXPECT_TRUE(CollectGlyphs(source, 18) == set) << "the tool's loop over a source";
}

TEST(GlyphFile, EveryShortenedOrLengthenedFileIsRefused) {
    const std::vector<uint8_t> bytes = EncodeGlyphFile(SampleSet());
    for (size_t size = 0; size < bytes.size(); ++size) {
        GlyphSet read;
        std::string why;
        EXPECT_FALSE(DecodeGlyphFile({bytes.begin(), bytes.begin() + size}, &read, &why))
            << size << " of " << bytes.size() << " bytes";
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(read.pixelSize, 0) << "a refused file changes nothing";
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    GlyphSet read;
    std::string why;
    EXPECT_FALSE(DecodeGlyphFile(longer, &read, &why));
    EXPECT_EQ(why, "more bytes after its last glyph");
}

// Where the fields are in SampleSet's file: the header, then 21 bytes a glyph (its code first).
constexpr size_t kPixelSize = 9, kDensity = 13, kLineHeight = 18, kCount = 22, kTable = 26;
constexpr size_t kGlyph = 21;

void PutAt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    std::vector<uint8_t> four;
    PutInt32(four, value);
    std::copy(four.begin(), four.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
}

TEST(GlyphFile, DamagedFieldsAreRefusedWithWhatIsWrong) {
    const std::vector<uint8_t> good = EncodeGlyphFile(SampleSet());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* why;
    };
    const Case cases[] = {
        {"another file's start", [](auto& b) { b[0] = 'X'; }, "not a glyph file"},
        {"a later version", [](auto& b) { b[8] = 2; }, "glyph file version 2, not 1"},
        {"no pixel size", [](auto& b) { PutAt(b, kPixelSize, 0); }, "a header out of range"},
        {"density 0", [](auto& b) { b[kDensity] = 0; }, "a header out of range"},
        {"density 9", [](auto& b) { b[kDensity] = 9; }, "a header out of range"},
        {"a negative line", [](auto& b) { PutAt(b, kLineHeight, -1); }, "a header out of range"},
        {"257 glyphs", [](auto& b) { PutAt(b, kCount, 257); }, "a header out of range"},
        {"more glyphs than the table has", [](auto& b) { PutAt(b, kCount, 6); },
         "cut short in its glyph table"},
        {"codes out of order", [](auto& b) { b[kTable + kGlyph] = 0; }, "glyph 0 out of order"},
        {"a picture 1025 wide", [](auto& b) { PutAt(b, kTable + 2 * kGlyph + 13, 1025); },
         "glyph 103 out of range"},
        {"a negative height", [](auto& b) { PutAt(b, kTable + 2 * kGlyph + 17, -1); },
         "glyph 103 out of range"},
        {"a taller picture than its bytes",
         [](auto& b) { PutAt(b, kTable + 2 * kGlyph + 17, 900); },
         "cut short in glyph 103's picture"},
        {"an advance far out", [](auto& b) { PutAt(b, kTable + 2 * kGlyph + 1, 1 << 20); },
         "glyph 103 out of range"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        GlyphSet read;
        std::string why;
        EXPECT_FALSE(DecodeGlyphFile(bytes, &read, &why)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
}

TEST(GlyphFile, IsNamedAfterItsFontSizeAndDensity) {
    EXPECT_EQ(GlyphFileOf("/share/fonts/LiberationSans-Regular.ttf", 18, 2),
              "/share/fonts/LiberationSans-Regular-18px-2x.glyphs");
    EXPECT_EQ(GlyphFileOf("/fonts/Arial.ttf", 18, 1), "/fonts/Arial-18px-1x.glyphs");
    EXPECT_EQ(GlyphFileOf("/a.b/font", 9, 3), "/a.b/font-9px-3x.glyphs")
        << "a dot in a folder's name is not the file's";
}

}  // namespace
}  // namespace tav
