// ScoreEntry::LoadScores on any bytes as the score file. The table must hold
// the file's complete records, filled up with the default entries, and must
// come back unchanged through SaveScores and another LoadScores.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "shell/frame_loop.h"
#include "storage/score_table.h"
#include "tests/fake_platform.h"
#include "ui/globals.h"

namespace {

using Entry = std::pair<int32_t, std::string>;  // points, name

int32_t Int32At(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

// Up to five records, stopping at the first that is cut short or whose name
// length is negative or over 255.
std::vector<Entry> CompleteRecords(const uint8_t* data, size_t size) {
    std::vector<Entry> records;
    size_t at = 0;
    while (records.size() < 5) {
        if (size - at < 4) break;
        const int32_t length = Int32At(data + at);
        if (length < 0 || length > 255) break;
        if (size - at - 4 < static_cast<size_t>(length) + 4) break;
        std::string name(reinterpret_cast<const char*>(data + at + 4), static_cast<size_t>(length));
        records.emplace_back(Int32At(data + at + 4 + length), std::move(name));
        at += 8 + static_cast<size_t>(length);
    }
    return records;
}

std::vector<Entry> Table() {
    std::vector<Entry> table;
    for (const tav::ScoreEntry& entry : tav::scoreList)
        table.emplace_back(entry.points, entry.name);
    return table;
}

// Equal as sets of entries (ties may swap places from one load to the next).
bool SameEntries(std::vector<Entry> a, std::vector<Entry> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

bool HighestFirst(const std::vector<Entry>& table) {
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i - 1].first < table[i].first) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tav;
    static FakePlatform machine;
    fuzz::EnterScratchFolder();
    fuzz::WriteFile("Data/H.score", data, size);
    platform = &machine;

    std::vector<Entry> expected = CompleteRecords(data, size);
    const bool damaged = expected.size() < 5;
    for (int32_t k = 1; expected.size() < 5; ++k) expected.emplace_back(10500 * k, "DDDDD");

    ResetAllGlobals();
    {
        StderrCapture err;
        ScoreEntry::LoadScores();
        FUZZ_CHECK(err.Lines() == (damaged ? 1 : 0));
        FUZZ_CHECK(!damaged || err.Text().find("Data/H.score") != std::string::npos);
    }
    const std::vector<Entry> loaded = Table();
    FUZZ_CHECK(loaded.size() == 5);
    FUZZ_CHECK(HighestFirst(loaded));
    FUZZ_CHECK(SameEntries(loaded, expected));

    // Written back, the file is exactly the five records in table order.
    ScoreEntry::SaveScores();
    const std::string written = fuzz::ReadFile("Data/H.score");
    const auto* bytes = reinterpret_cast<const uint8_t*>(written.data());
    const std::vector<Entry> saved = CompleteRecords(bytes, written.size());
    size_t length = 0;
    for (const Entry& entry : saved) length += 8 + entry.second.size();
    FUZZ_CHECK(saved == Table());
    FUZZ_CHECK(length == written.size());

    ResetAllGlobals();
    {
        StderrCapture err;
        ScoreEntry::LoadScores();
        FUZZ_CHECK(err.Lines() == 0);
    }
    FUZZ_CHECK(SameEntries(Table(), loaded));
    return 0;
}
