#include "storage/score_table.h"

namespace tav {

std::list<ScoreEntry> scoreList;

int32_t ScoreEntry::Compare(const ScoreEntry&) const { return 0; }
void ScoreEntry::AddScore(const std::string&, int32_t) {}
void ScoreEntry::LoadScores() {}
void ScoreEntry::SaveScores() {}
void ScoreEntry::DrawTileName(const std::string&, int32_t, int32_t) {}
void SortScores() {}
void LoadOptions() {}
void SaveOptions() {}
void ResetScores() {}

}  // namespace tav
