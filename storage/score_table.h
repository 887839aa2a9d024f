// The high-score table (Data\H.score) and the options file (Data\OPT).
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace tav {

inline constexpr const char* kScorePath = "Data\\H.score";
inline constexpr const char* kOptionsPath = "Data\\OPT";

struct ScoreEntry {
    std::string name;
    int32_t points = 0;

    virtual ~ScoreEntry() = default;
    // Positive when other has more points, negative when fewer, 0 when equal.
    virtual int32_t Compare(const ScoreEntry& other) const;

    // A new entry at the front of scoreList; does not sort.
    static void AddScore(const std::string& name, int32_t points);
    // Fills scoreList from the score file, or the default table, then sorts.
    static void LoadScores();
    // Sorts scoreList and writes its first five entries.
    static void SaveScores();
    // Draws a name as a row of tiles centred on (x, y).
    static void DrawTileName(const std::string& name, int32_t x, int32_t y);
};

// Every entry of the run, table order after each sort; the first five are the table.
extern std::list<ScoreEntry> scoreList;

// Stable sort, highest points first.
void SortScores();

void LoadOptions();
void SaveOptions();

// Back to the first value: an empty list.
void ResetScores();

}  // namespace tav
