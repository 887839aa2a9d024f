// The glyph file, little-endian:
//   "TAVGLYPH", a byte of version (1)
//   int32 pixel size, a byte of density, int32 ascent, int32 line height, int32 glyph count
//   per glyph, codes rising: a byte of code, int32 advance, left, top, width, height
//   then each glyph's coverage in the same order, width x height bytes, and nothing after.
// The metrics come before all the pictures, so that each kind of byte is packed with its kind
// when the site's copy is compressed.
#include "platform/glyphs.h"

#include "platform/files.h"

namespace tav {

namespace {

constexpr char kMagic[] = "TAVGLYPH";
// sizeof counts the literal's closing NUL, which the file does not hold: 9 - 1 = 8 bytes.
constexpr size_t kMagicSize = sizeof kMagic - 1;
constexpr uint8_t kVersion = 1;
constexpr int kMaxPixelSize = 1000, kMaxDensity = 8;
constexpr int kMaxOffset = 1 << 16;  // metrics and offsets, either way
constexpr int kMaxSide = 1024;       // of a glyph's picture

// Returns false so that a refusal is one return statement; a null why drops the message.
bool Fail(std::string* why, const std::string& what) {
    if (why) *why = what;
    return false;
}

// A value that could not be read counts as out of range, so callers need no separate test before
// this one.
bool InRange(const std::optional<int32_t>& value, int low, int high) {
    return value && *value >= low && *value <= high;
}

}  // namespace

GlyphSet CollectGlyphs(GlyphSource& source, int pixelSize) {
    GlyphSet set;
    // The size asked for, not one the source reports: a font that refused it may have been opened
    // one pixel smaller.
    set.pixelSize = pixelSize;
    set.density = source.Density();
    set.ascent = source.Ascent();
    set.lineHeight = source.LineHeight();
    for (int code = 0; code < 256; ++code) {
        GlyphImage glyph;
        // Codes the source lacks stay empty, which the encoder skips and StoredGlyphs answers with
        // false.
        if (source.Glyph(static_cast<uint8_t>(code), &glyph)) set.glyphs[code] = std::move(glyph);
    }
    return set;
}

// Each glyph's coverage must hold exactly width x height bytes: the file stores no length for it,
// and DecodeGlyphFile works out from the table where the next picture starts.
std::vector<uint8_t> EncodeGlyphFile(const GlyphSet& set) {
    std::vector<uint8_t> out;
    PutString(out, std::string(kMagic, kMagicSize));
    PutByte(out, kVersion);
    PutInt32(out, set.pixelSize);
    PutByte(out, static_cast<uint8_t>(set.density));
    PutInt32(out, set.ascent);
    PutInt32(out, set.lineHeight);
    int count = 0;
    for (const auto& glyph : set.glyphs) count += glyph.has_value();
    PutInt32(out, count);
    for (int code = 0; code < 256; ++code) {
        const auto& glyph = set.glyphs[code];
        if (!glyph) continue;
        PutByte(out, static_cast<uint8_t>(code));
        // DecodeGlyphFile reads these five in the same order; change both together, and kVersion
        // with them.
        for (const int value :
             {glyph->advance, glyph->left, glyph->top, glyph->width, glyph->height})
            PutInt32(out, value);
    }
    for (const auto& glyph : set.glyphs)
        if (glyph) out.insert(out.end(), glyph->coverage.begin(), glyph->coverage.end());
    return out;
}

bool DecodeGlyphFile(const std::vector<uint8_t>& bytes, GlyphSet* set, std::string* why) {
    ByteReader in(bytes);
    // A file shorter than the magic gives nullopt, which equals no string, so it is refused here
    // too.
    if (in.ReadString(kMagicSize) != std::string(kMagic, kMagicSize))
        return Fail(why, "not a glyph file");
    const auto version = in.ReadByte();
    if (version != kVersion)
        return Fail(why, version ? "glyph file version " + std::to_string(*version) + ", not " +
                                       std::to_string(kVersion)
                                 : "cut short");
    // Filled aside and moved into *set only after the last check, so a refused file leaves the
    // caller's set as it was.
    GlyphSet read;
    const auto pixelSize = in.ReadInt32();
    const auto density = in.ReadByte();
    const auto ascent = in.ReadInt32();
    const auto lineHeight = in.ReadInt32();
    const auto count = in.ReadInt32();
    // A failed read leaves the reader at the end, so every later one fails too: if the last field
    // is there, so are those before it.
    if (!count) return Fail(why, "cut short in its header");
    if (!InRange(pixelSize, 1, kMaxPixelSize) || !density || *density < 1 ||
        *density > kMaxDensity || !InRange(ascent, -kMaxOffset, kMaxOffset) ||
        !InRange(lineHeight, 0, kMaxOffset) || !InRange(count, 0, 256))
        return Fail(why, "a header out of range");
    read.pixelSize = *pixelSize;
    read.density = *density;
    read.ascent = *ascent;
    read.lineHeight = *lineHeight;

    std::vector<uint8_t> codes;
    for (int i = 0; i < *count; ++i) {
        const auto code = in.ReadByte();
        // Separate declarators are evaluated left to right, so the reads follow the file's order;
        // as arguments of one call they might not.
        const auto advance = in.ReadInt32(), left = in.ReadInt32(), top = in.ReadInt32();
        const auto width = in.ReadInt32(), height = in.ReadInt32();
        if (!height) return Fail(why, "cut short in its glyph table");
        // Strictly rising also rules out duplicates: after 65, a second 65 is refused, so no entry
        // is filled twice.
        if (!codes.empty() && *code <= codes.back())
            return Fail(why, "glyph " + std::to_string(*code) + " out of order");
        if (!InRange(advance, -kMaxOffset, kMaxOffset) || !InRange(left, -kMaxOffset, kMaxOffset) ||
            !InRange(top, -kMaxOffset, kMaxOffset) || !InRange(width, 0, kMaxSide) ||
            !InRange(height, 0, kMaxSide))
            return Fail(why, "glyph " + std::to_string(*code) + " out of range");
        codes.push_back(*code);
        GlyphImage& glyph = read.glyphs[*code].emplace();
        glyph.advance = *advance;
        glyph.left = *left;
        glyph.top = *top;
        glyph.width = *width;
        glyph.height = *height;
    }
    // The second pass follows the table's order, since the pictures come only after all the
    // metrics.
    for (const uint8_t code : codes) {
        GlyphImage& glyph = *read.glyphs[code];
        // The cast makes the product a size_t; a 10 x 12 glyph takes the next 120 bytes.
        const auto coverage = in.ReadString(static_cast<size_t>(glyph.width) * glyph.height);
        if (!coverage)
            return Fail(why, "cut short in glyph " + std::to_string(code) + "'s picture");
        // Where char is signed, coverage 200 is held as -56; converting to uint8_t gives 200 back.
        glyph.coverage.assign(coverage->begin(), coverage->end());
    }
    if (!in.AtEnd()) return Fail(why, "more bytes after its last glyph");
    *set = std::move(read);
    return true;
}

std::string GlyphFileOf(const std::string& fontFile, int pixelSize, int density) {
    std::string base = fontFile;
    const size_t dot = base.rfind('.');
    // A dot followed by a slash belongs to a folder, so "/fonts.d/Sans" keeps its whole name.
    if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.resize(dot);
    return base + "-" + std::to_string(pixelSize) + "px-" + std::to_string(density) + "x.glyphs";
}

bool StoredGlyphs::Glyph(uint8_t code, GlyphImage* glyph) {
    // *glyph is left untouched when the set has no such code.
    if (!set_.glyphs[code]) return false;
    *glyph = *set_.glyphs[code];
    return true;
}

}  // namespace tav
