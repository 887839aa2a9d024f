#include "storage/score_table.h"

#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/report.h"
#include "ui/globals.h"

namespace tav {

std::list<ScoreEntry> scoreList;

namespace {

constexpr size_t kTableSize = 5;
constexpr int32_t kLongestName = 255;  // a longer length field marks a damaged record
constexpr const char* kDefaultName = "DDDDD";
constexpr int32_t kDefaultStep = 10500;

// The default table fills the places the file did not: 10500, 21000, ...
// each in front of the last, until the table is whole.
void PadWithDefaults() {
    for (int32_t k = 1; scoreList.size() < kTableSize; ++k)
        ScoreEntry::AddScore(kDefaultName, kDefaultStep * k);
}

// One record: name length, name bytes, points. nullopt when the record is
// cut short or its length cannot be a name the table keeps.
std::optional<ScoreEntry> ReadRecord(ByteReader& reader) {
    const std::optional<int32_t> length = reader.ReadInt32();
    if (!length || *length < 0 || *length > kLongestName) return std::nullopt;
    std::optional<std::string> name = reader.ReadString(static_cast<size_t>(*length));
    if (!name) return std::nullopt;
    const std::optional<int32_t> points = reader.ReadInt32();
    if (!points) return std::nullopt;
    ScoreEntry entry;
    entry.name = std::move(*name);
    entry.points = *points;
    return entry;
}

// Adds the file's complete records in file order; false when the file could
// not be read or ended (or broke) before the fifth record.
bool AddRecordsFromFile() {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(kScorePath);
    if (!bytes) return false;
    ByteReader reader(std::move(*bytes));
    for (size_t i = 0; i < kTableSize; ++i) {
        std::optional<ScoreEntry> entry = ReadRecord(reader);
        if (!entry) return false;
        ScoreEntry::AddScore(entry->name, entry->points);
    }
    return true;
}

std::vector<uint8_t> EncodeTable() {
    std::vector<uint8_t> bytes;
    size_t place = 0;
    for (auto it = scoreList.begin(); it != scoreList.end() && place < kTableSize; ++it, ++place) {
        PutInt32(bytes, static_cast<int32_t>(it->name.size()));
        PutString(bytes, it->name);
        PutInt32(bytes, it->points);
    }
    return bytes;
}

// Writes a whole file or, failing that, leaves the old one and says so.
void SaveFile(const char* gamePath, const char* what, const std::vector<uint8_t>& bytes) {
    std::string why;
    if (WriteFileAtomically(gamePath, bytes, &why)) return;
    Report(std::string("cannot write the ") + what + " " + MapPath(gamePath) + " (" + why +
           "); the old file was kept");
}

}  // namespace

int32_t ScoreEntry::Compare(const ScoreEntry& other) const {
    if (other.points > points) return 1;
    if (other.points < points) return -1;
    return 0;
}

void ScoreEntry::AddScore(const std::string& name, int32_t points) {
    ScoreEntry& entry = scoreList.emplace_front();
    entry.name = name;
    entry.points = points;
}

void ScoreEntry::LoadScores() {
    if (QueryPath(kScorePath) == PathKind::Nothing) {
        for (int32_t k = 1; k <= static_cast<int32_t>(kTableSize); ++k)
            AddScore(kDefaultName, kDefaultStep * k);
    } else if (!AddRecordsFromFile()) {
        PadWithDefaults();
        Report("the score file " + MapPath(kScorePath) +
               " is damaged or cannot be read; the default table was used");
    }
    SortScores();
}

void ScoreEntry::SaveScores() {
    SortScores();
    SaveFile(kScorePath, "score file", EncodeTable());
}

void ScoreEntry::DrawTileName(const std::string& name, int32_t x, int32_t y) {
    const int32_t n = static_cast<int32_t>(name.size());
    for (int32_t k = 0; k < n; ++k) {
        const int32_t face = static_cast<unsigned char>(name[k]) - 'A';
        if (face < 0 || face > 15) continue;
        platform->DrawImage(imgTiles, face, static_cast<float>(x + 64 * k - 32 * (n - 1)),
                            static_cast<float>(y));
    }
}

// std::list::sort is a stable merge sort: equal points keep their order,
// so the newer of two equal entries stays in front.
void SortScores() {
    scoreList.sort([](const ScoreEntry& a, const ScoreEntry& b) { return a.Compare(b) < 0; });
}

void LoadOptions() {
    if (QueryPath(kOptionsPath) != PathKind::File) return;
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(kOptionsPath);
    if (bytes && !bytes->empty() && (*bytes)[0] <= 3) {
        volumeLevel = (*bytes)[0];
        return;
    }
    Report("the options file " + MapPath(kOptionsPath) +
           " is empty, damaged or cannot be read; the volume stays at " +
           std::to_string(volumeLevel));
}

void SaveOptions() {
    std::vector<uint8_t> bytes;
    PutByte(bytes, static_cast<uint8_t>(volumeLevel & 0xFF));
    SaveFile(kOptionsPath, "options file", bytes);
}

void ResetScores() { scoreList.clear(); }

}  // namespace tav
