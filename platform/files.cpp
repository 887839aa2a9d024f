/*
 * Maps the game's backslash paths to machine paths, reads whole files, and converts between bytes
 * and the values stored in them. Each path under Data goes through InsideData and
 * InReadOnlyFolder, which decide between the layout's data folder and the player's folder.
 * ByteReader's reads share one cursor, so they must be called in the order the values were put,
 * and the Put functions append in the matching little-endian form. LeftoverSaveOwner works on bare
 * file names and touches no file.
 */
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/layout.h"
#include "platform/machine_files.h"

namespace tav {

namespace {

// "gfx\\Exit.png" -> true: the path is in one of the game's read-only folders, the pictures
// of a denser screen (gfx-2x) included.
bool InReadOnlyFolder(const std::string& rest) {
    // Without a backslash, find gives npos and the whole text is compared. The size test asks for
    // at least one digit: "gfx-2x" passes, "gfx-x" doesn't.
    const std::string first = rest.substr(0, rest.find('\\'));
    const bool denser = first.size() > 5 && first.compare(0, 4, "gfx-") == 0 &&
                        first.back() == 'x' &&
                        std::all_of(first.begin() + 4, first.end() - 1,
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
    return first == "gfx" || denser || first == "sfx" || first == "Level";
}

// The part after "Data\\", or nullopt for a path outside Data.
std::optional<std::string> InsideData(const std::string& gamePath) {
    static const std::string prefix = "Data\\";
    if (gamePath.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return gamePath.substr(prefix.size());
}

}  // namespace

bool IsPlayerFile(const std::string& gamePath) {
    const std::optional<std::string> rest = InsideData(gamePath);
    return rest && !InReadOnlyFolder(*rest);
}

// With '/' as separator, "Data\\gfx\\Exit.png" becomes the data folder plus "/gfx/Exit.png", and
// "Data\\OPT" the player folder plus "/OPT". A path outside Data only has its separators changed.
std::string MapPath(const std::string& gamePath) {
    const std::optional<std::string> rest = InsideData(gamePath);
    std::string path = rest ? *rest : gamePath;
    const char separator = kMachineSeparator;
    for (char& ch : path)
        if (ch == '\\') ch = separator;
    if (!rest) return path;
    // The layout's folders are machine paths already: their backslashes stay as they are.
    const Layout& layout = CurrentLayout();
    return (InReadOnlyFolder(*rest) ? layout.dataFolder : layout.playerFolder) + separator + path;
}

PathKind QueryPath(const std::string& gamePath) { return QueryMachinePath(MapPath(gamePath)); }

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& gamePath) {
    // Asked first because on some systems a folder can be opened like a file and fails only when
    // read.
    if (QueryPath(gamePath) != PathKind::File) return std::nullopt;
    std::FILE* in = OpenToRead(MapPath(gamePath));
    if (!in) return std::nullopt;
    // A block at a time: a character at a time costs the browser build a good part of the
    // pictures' loading.
    std::vector<uint8_t> bytes;
    uint8_t block[16384];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // fread returns 0 both at the end and on an error; only ferror, asked before the close, tells
    // a full file from a cut one.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return std::nullopt;
    return bytes;
}

// Too few bytes move the cursor to the end, so a cut value isn't taken up again by a later,
// smaller read.
std::optional<int32_t> ByteReader::ReadInt32() {
    if (Remaining() < 4) {
        pos_ = bytes_.size();
        return std::nullopt;
    }
    // Gathered unsigned, since shifting into the sign bit is no matter there. Bytes 04 29 00 00
    // give 0x2904 = 10500.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(value);
}

std::optional<uint8_t> ByteReader::ReadByte() {
    if (Remaining() < 1) return std::nullopt;
    return bytes_[pos_++];
}

// A negative length converted to size_t is huge, so it fails this test instead of reaching the
// copy.
std::optional<std::string> ByteReader::ReadString(size_t length) {
    if (Remaining() < length) {
        pos_ = bytes_.size();
        return std::nullopt;
    }
    std::string text(bytes_.begin() + pos_, bytes_.begin() + pos_ + length);
    pos_ += length;
    return text;
}

// The terminator is consumed but not returned. An empty result means either an empty line or the
// end of the data.
std::string ByteReader::ReadLine() {
    std::string line;
    while (pos_ < bytes_.size()) {
        const uint8_t byte = bytes_[pos_++];
        if (byte == '\n' || byte == 0) break;
        if (byte != '\r') line.push_back(static_cast<char>(byte));
    }
    return line;
}

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void PutByte(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

// Writes neither length nor terminator; ReadString needs the length from elsewhere.
void PutString(std::vector<uint8_t>& out, const std::string& text) {
    for (const char ch : text) out.push_back(static_cast<uint8_t>(ch));
}

namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return std::isdigit(static_cast<unsigned char>(ch)) != 0;
    });
}

}  // namespace

// Takes names of the form base.new-id-digits: for base "OPT", "OPT.new-120-3" gives 120. 0 means
// no match, so an id of 0 counts as none.
uint64_t LeftoverSaveOwner(const std::string& name, const std::string& base, uint64_t maxId) {
    const std::string prefix = base + ".new-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos) return 0;
    const std::string idText = name.substr(prefix.size(), dash - prefix.size());
    if (!AllDigits(idText) || !AllDigits(name.substr(dash + 1))) return 0;
    uint64_t id = 0;
    // from_chars reports a number too big for 64 bits through ec instead of wrapping round to a
    // smaller id.
    const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    if (ec != std::errc() || end != idText.data() + idText.size() || id > maxId) return 0;
    return id;
}

}  // namespace tav
