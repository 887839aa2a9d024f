/*
 * Checks the high score table and the volume option against the exact bytes of their files,
 * Data/H.score and Data/OPT. The score tests fill the global scoreList through LoadScores or
 * AddScore, order it with SortScores or by saving, and compare the list or the file with tables
 * built by the helpers below. Adding puts an entry in front and sorting keeps ties in order, which
 * together decide who wins a tie. Saving needs the Data folder to exist already. Damaged files and
 * failed saves have to leave the old file alone and report one line on stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "platform/files.h"
#include "storage/score_table.h"
#include "tests/storage_fixture.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;
using Table = std::vector<std::pair<std::string, int32_t>>;

// One record of the score file as the game lays it out.
Bytes Record(const std::string& name, int32_t points) {
    // A record is the name's length, its bytes without a terminator and the points, with both
    // numbers as four bytes, low byte first. A five-letter name makes 4 + 5 + 4 = 13 bytes.
    Bytes out;
    PutInt32(out, static_cast<int32_t>(name.size()));
    PutString(out, name);
    PutInt32(out, points);
    return out;
}

Bytes Records(const Table& entries) {
    Bytes out;
    for (const auto& [name, points] : entries) {
        const Bytes one = Record(name, points);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// The first argument is taken by value, so the caller's bytes stay as they are and can be reused
// for several damaged files.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Table ListContents() {
    Table table;
    for (const ScoreEntry& entry : scoreList) table.emplace_back(entry.name, entry.points);
    return table;
}

const Table kDefaultTable = {
    {"DDDDD", 52500}, {"DDDDD", 42000}, {"DDDDD", 31500}, {"DDDDD", 21000}, {"DDDDD", 10500}};

class ScoreTableTest : public StorageTest {};

TEST(ScoreEntryCompare, IsPositiveWhenTheOtherHasMorePoints) {
    ScoreEntry mine, other;
    struct Case {
        int32_t mine, other, sign;
    } cases[] = {
        {10, 20, 1},
        {20, 10, -1},
        {7, 7, 0},
        {-40, 0, 1},
        {INT32_MIN, INT32_MAX, 1},
        {INT32_MAX, INT32_MIN, -1},  // no overflow at the ends
    };
    for (const auto& c : cases) {
        mine.points = c.mine;
        other.points = c.other;
        const int32_t result = mine.Compare(other);
        // Only the sign of Compare matters, so the result is reduced to -1, 0 or 1 before the
        // comparison. The two extreme cases would come out with the wrong sign if Compare simply
        // subtracted in 32 bits.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.mine << " vs " << c.other;
    }
}

TEST_F(ScoreTableTest, AddScorePutsTheEntryInFrontWithoutSorting) {
    ScoreEntry::AddScore("AB", 5);
    ScoreEntry::AddScore("C", 900);
    ScoreEntry::AddScore("D", -3);
    EXPECT_EQ(ListContents(), (Table{{"D", -3}, {"C", 900}, {"AB", 5}}));
}

TEST_F(ScoreTableTest, SortIsHighestFirstAndKeepsTheOrderOfEqualPoints) {
    for (const auto& [name, points] :
         Table{{"A", 10}, {"B", 30}, {"C", 10}, {"D", -5}, {"E", 30}, {"F", 10}}) {
        // Appending directly fixes the starting order; AddScore would put each entry in front and
        // reverse it.
        ScoreEntry& entry = scoreList.emplace_back();
        entry.name = name;
        entry.points = points;
    }
    SortScores();
    EXPECT_EQ(ListContents(),
              (Table{{"B", 30}, {"E", 30}, {"A", 10}, {"C", 10}, {"F", 10}, {"D", -5}}));
}

TEST_F(ScoreTableTest, WithoutAFileTheDefaultTableIsUsedAndWrittenByteByByte) {
    StderrCapture err;
    ScoreEntry::LoadScores();
    EXPECT_EQ(ListContents(), kDefaultTable);

    // SaveScores does not create the folder, so it has to be there first.
    fs::create_directory("Data");
    ScoreEntry::SaveScores();
    const Bytes expected = {
        0x05, 0x00, 0x00, 0x00, 0x44, 0x44, 0x44, 0x44, 0x44, 0x14, 0xCD, 0x00, 0x00,
        0x05, 0x00, 0x00, 0x00, 0x44, 0x44, 0x44, 0x44, 0x44, 0x10, 0xA4, 0x00, 0x00,
        0x05, 0x00, 0x00, 0x00, 0x44, 0x44, 0x44, 0x44, 0x44, 0x0C, 0x7B, 0x00, 0x00,
        0x05, 0x00, 0x00, 0x00, 0x44, 0x44, 0x44, 0x44, 0x44, 0x08, 0x52, 0x00, 0x00,
        0x05, 0x00, 0x00, 0x00, 0x44, 0x44, 0x44, 0x44, 0x44, 0x04, 0x29, 0x00, 0x00,
    };
    EXPECT_EQ(ReadBytes("Data/H.score"), expected);
    EXPECT_EQ(err.Text(), "");
    // H.score has to be the only name left in the folder, so a save may not leave a helper file
    // behind.
    EXPECT_EQ(FolderNames("Data"), std::vector<std::string>{"H.score"});
}

TEST_F(ScoreTableTest, AFileInTableOrderComesBackByteForByte) {
    // Empty, short and 255-letter names, bytes above 127, a negative score.
    const Bytes file = Records({{"PONML", 99999},
                                {std::string(255, 'K'), 500},
                                {"", 0},
                                {std::string("A\xE9\x01", 3), -1},
                                {"AB", -40}});
    // The records already run from highest to lowest without ties, so sorting on load and save
    // changes nothing and the bytes can be compared directly. 255 is the longest name accepted;
    // 256 is among the damaged files further down.
    WriteBytes("Data/H.score", file);
    StderrCapture err;
    ScoreEntry::LoadScores();
    ScoreEntry::SaveScores();
    EXPECT_EQ(ReadBytes("Data/H.score"), file);
    EXPECT_EQ(err.Text(), "");
}

TEST_F(ScoreTableTest, ANegativeScoreIsSortedAndWrittenLikeAnyOther) {
    for (const auto& [name, points] : Table{{"NEG", -40}, {"A", 3}, {"B", 0}, {"C", 2}, {"D", 1}})
        ScoreEntry::AddScore(name, points);
    fs::create_directory("Data");
    // The entries were added unsorted and the test does not call SortScores, so the order expected
    // in the file has to come from SaveScores itself.
    ScoreEntry::SaveScores();
    const std::optional<Bytes> file = ReadBytes("Data/H.score");
    ASSERT_HAS_VALUE(file);
    EXPECT_EQ(*file, Records({{"A", 3}, {"C", 2}, {"D", 1}, {"B", 0}, {"NEG", -40}}));
    // Guards the step back of four bytes from the end in the next check.
    ASSERT_GE(file->size(), 4u);
    // The last four bytes are the points of the lowest entry: -40 in two's complement is
    // 0xFFFFFFD8, low byte first.
    EXPECT_EQ(Bytes(file->end() - 4, file->end()), (Bytes{0xD8, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ScoreTableTest, TiedRecordsComeOutReversedAndSwapInTheRewrittenFile) {
    WriteBytes("Data/H.score", Records({{"A", 900}, {"B", 500}, {"C", 500}, {"D", 100}, {"E", 0}}));
    ScoreEntry::LoadScores();
    // Loading adds each record in front, so C ends up before B, and the stable sort keeps that
    // order among equals. Saving does not reverse again, so the file now has the two swapped, and
    // each further load and save would swap them back.
    EXPECT_EQ(ListContents(), (Table{{"A", 900}, {"C", 500}, {"B", 500}, {"D", 100}, {"E", 0}}));
    ScoreEntry::SaveScores();
    EXPECT_EQ(ReadBytes("Data/H.score"),
              Records({{"A", 900}, {"C", 500}, {"B", 500}, {"D", 100}, {"E", 0}}));
}

TEST_F(ScoreTableTest, ANewScoreEqualToFifthPlaceTakesItAndPushesTheOlderOut) {
    ScoreEntry::LoadScores();
    ScoreEntry::AddScore("NEW", 10500);
    SortScores();
    ASSERT_EQ(scoreList.size(), 6u);
    // NEW was added in front of the old 10500 entry, and the stable sort leaves it there. It takes
    // index 4, the last that is saved, and the older entry moves to index 5.
    EXPECT_EQ(std::next(scoreList.begin(), 4)->name, "NEW");
    EXPECT_EQ(std::next(scoreList.begin(), 5)->name, "DDDDD");

    fs::create_directory("Data");
    ScoreEntry::SaveScores();
    Table saved = kDefaultTable;
    saved[4] = {"NEW", 10500};
    EXPECT_EQ(ReadBytes("Data/H.score"), Records(saved));
}

TEST_F(ScoreTableTest, AScoreBelowFifthPlaceStaysInTheListButIsNotSaved) {
    ScoreEntry::LoadScores();
    ScoreEntry::AddScore("LOW", 10499);
    SortScores();
    EXPECT_EQ(scoreList.size(), 6u);
    EXPECT_EQ(scoreList.back().name, "LOW");

    fs::create_directory("Data");
    ScoreEntry::SaveScores();
    EXPECT_EQ(ReadBytes("Data/H.score"), Records(kDefaultTable));
    // Saving writes the first five entries but does not trim the list, so the sixth is still there
    // afterwards.
    EXPECT_EQ(scoreList.size(), 6u);
}

TEST_F(ScoreTableTest, OnlyTheFirstFiveRecordsAreReadAndFiveAreWritten) {
    // The two highest scores come last on purpose: F and G would lead the table if the load took
    // the best five records instead of the first five.
    const Table seven = {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 600}, {"G", 700}};
    WriteBytes("Data/H.score", Concat(Records(seven), {0xFF, 0xFF}));  // garbage after is unread
    StderrCapture err;
    ScoreEntry::LoadScores();
    EXPECT_EQ(ListContents(), (Table{{"E", 5}, {"D", 4}, {"C", 3}, {"B", 2}, {"A", 1}}));
    ScoreEntry::SaveScores();
    EXPECT_EQ(ReadBytes("Data/H.score"),
              Records({{"E", 5}, {"D", 4}, {"C", 3}, {"B", 2}, {"A", 1}}));
    EXPECT_EQ(err.Text(), "");
}

TEST_F(ScoreTableTest, ADamagedFileKeepsItsCompleteRecordsAndFillsUpWithDefaults) {
    const Bytes two = Records({{"AAA", 50000}, {"B", 5}});
    // Missing places are filled from the default table by position. After two good records come
    // its third, fourth and fifth entries, 31500, 21000 and 10500, and sorting then mixes them
    // with what was read.
    const Table twoThenDefaults = {
        {"AAA", 50000}, {"DDDDD", 31500}, {"DDDDD", 21000}, {"DDDDD", 10500}, {"B", 5}};
    // Sound records follow the bad length, but reading stops there: only P survives, and four
    // defaults fill the rest.
    Bytes negative = Records({{"P", 1}});
    PutInt32(negative, -1);
    negative = Concat(negative, Records({{"C", 3}, {"D", 4}, {"E", 5}}));
    Bytes tooLong = Records({{"P", 1}, {"Q", 2}, {"R", 3}});
    tooLong = Concat(tooLong, Record(std::string(256, 'X'), 4));  // complete, but L = 256
    tooLong = Concat(tooLong, Record("Z", 5));

    struct Case {
        const char* what;
        Bytes file;
        Table expected;
    } cases[] = {
        {"cut in the length", Concat(two, {0x05, 0x00}), twoThenDefaults},
        {"cut in the name", Concat(two, {0x05, 0x00, 0x00, 0x00, 'A', 'B'}), twoThenDefaults},
        {"cut in the points", Concat(two, {0x01, 0x00, 0x00, 0x00, 'A', 0x10, 0x27}),
         twoThenDefaults},
        {"cut after four records",
         Records({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}),
         {{"DDDDD", 10500}, {"D", 4}, {"C", 3}, {"B", 2}, {"A", 1}}},
        {"negative length",
         negative,
         {{"DDDDD", 42000}, {"DDDDD", 31500}, {"DDDDD", 21000}, {"DDDDD", 10500}, {"P", 1}}},
        {"length 256", tooLong, {{"DDDDD", 21000}, {"DDDDD", 10500}, {"R", 3}, {"Q", 2}, {"P", 1}}},
        {"empty file", {}, kDefaultTable},
    };
    for (const auto& c : cases) {
        // The list is global and adding keeps what it holds, so each case has to start from an
        // empty one.
        ResetScores();
        WriteBytes("Data/H.score", c.file);
        StderrCapture err;
        ScoreEntry::LoadScores();
        EXPECT_EQ(ListContents(), c.expected) << c.what;
        EXPECT_EQ(err.Lines(), 1) << c.what << ": " << err.Text();
        EXPECT_NE(err.Text().find("Data/H.score"), std::string::npos) << c.what;
        EXPECT_NE(err.Text().find("default table"), std::string::npos) << c.what;
        EXPECT_EQ(ReadBytes("Data/H.score"), c.file) << c.what << ": loading never writes";
    }
}

// Something is at the path but cannot be read as a file, which is reported, unlike a missing file,
// where the default table is used silently.
TEST_F(ScoreTableTest, AFolderAtTheScorePathGivesTheDefaultTableAndOneLine) {
    fs::create_directories("Data/H.score");
    StderrCapture err;
    ScoreEntry::LoadScores();
    EXPECT_EQ(ListContents(), kDefaultTable);
    EXPECT_EQ(err.Lines(), 1) << err.Text();
    EXPECT_NE(err.Text().find("Data/H.score"), std::string::npos);
}

TEST_F(ScoreTableTest, AScoreFileThatCannotBeReadGivesTheDefaultTable) {
    WriteBytes("Data/H.score", Records(kDefaultTable));
    fs::permissions("Data/H.score", fs::perms::none);
    // Root can read a file whatever its permission bits say, so the load below only meets an
    // unreadable file if the permissions really apply. That is why Ok() is asserted first, and why
    // the object has to live until the load is done.
    const FilePermissionsObeyed asAPlayer;
    ASSERT_TRUE(asAPlayer.Ok());
    StderrCapture err;
    ScoreEntry::LoadScores();
    EXPECT_EQ(ListContents(), kDefaultTable);
    EXPECT_EQ(err.Lines(), 1) << err.Text();
}

TEST_F(ScoreTableTest, AFailedSaveLeavesWhatWasThereAndSaysSoOnce) {
    ScoreEntry::LoadScores();
    {
        StderrCapture err;
        ScoreEntry::SaveScores();  // no Data folder
        EXPECT_EQ(err.Lines(), 1) << err.Text();
        EXPECT_NE(err.Text().find("Data/H.score"), std::string::npos);
        // The failed save must not create the folder as a side effect.
        EXPECT_FALSE(fs::exists("Data"));
    }
    {
        fs::create_directories("Data/H.score");
        // A file inside keeps the folder from being empty and shows that the save neither replaced
        // the folder nor cleared it.
        WriteText("Data/H.score/inside", "kept");
        StderrCapture err;
        ScoreEntry::SaveScores();  // a folder where the file belongs
        EXPECT_EQ(err.Lines(), 1) << err.Text();
        EXPECT_NE(err.Text().find("Data/H.score"), std::string::npos);
        EXPECT_EQ(ReadBytes("Data/H.score/inside"), (Bytes{'k', 'e', 'p', 't'}));
        EXPECT_EQ(FolderNames("Data"), std::vector<std::string>{"H.score"});
    }
    // Neither failure may touch the list in memory, so a later save could still write it.
    EXPECT_EQ(ListContents(), kDefaultTable);
}

TEST_F(ScoreTableTest, ASaveCutShortByAFullDiskKeepsTheOldTable) {
    const Bytes old = Records({{"A", 5}, {"B", 4}, {"C", 3}, {"D", 2}, {"E", 1}});
    WriteBytes("Data/H.score", old);
    ScoreEntry::LoadScores();
    ScoreEntry::AddScore("PPPPP", 1000000);
    StderrCapture err;
    {
        // The new table needs 13 + 4 * 9 = 49 bytes, well over the limit, so writing breaks off
        // partway. The inner block lifts the limit before the checks run.
        FileSizeLimit diskFull(20);
        ScoreEntry::SaveScores();
    }
    EXPECT_EQ(ReadBytes("Data/H.score"), old);
    EXPECT_EQ(err.Lines(), 1) << err.Text();
    // The part that was written before the limit was hit has to be gone as well.
    EXPECT_EQ(FolderNames("Data"), std::vector<std::string>{"H.score"});
}

TEST_F(ScoreTableTest, DrawTileNameCentresARowOfTilesOnTheGivenPoint) {
    // Tiles are 64 wide and x is a tile's centre, so a name of n letters starts at 448 - 32 * (n -
    // 1): 384 for three letters, 320 for five. The frame is the letter's distance from 'A'.
    // Letters outside A..P draw nothing but still count in n, which is why the B after \xC1 sits
    // at 480. The two are separate literals because B is a hex digit and would join the escape.
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> tiles;  // frame, x
    } cases[] = {
        {"ABC", {{0, 384}, {1, 448}, {2, 512}}},
        {"DDDDD", {{3, 320}, {3, 384}, {3, 448}, {3, 512}, {3, 576}}},
        {"P", {{15, 448}}},
        {"A@Q", {{0, 384}}},            // just outside A..P on either side
        {"AzC", {{0, 384}, {2, 512}}},  // the others keep their places
        {"\xC1"
         "B",
         {{1, 480}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Clears the draws recorded for the previous case, so that the count below covers this
        // name only.
        fake.ResetRecords();
        ScoreEntry::DrawTileName(c.name, 448, 230);
        const std::vector<DrawRecord> draws = fake.DrawsOf(DrawRecord::Image);
        ASSERT_EQ(draws.size(), c.tiles.size()) << c.name;
        for (size_t k = 0; k < draws.size(); ++k) {
            EXPECT_EQ(draws[k].image, imgTiles) << c.name;
            EXPECT_EQ(draws[k].frame, c.tiles[k].first) << c.name << " tile " << k;
            EXPECT_EQ(draws[k].x, c.tiles[k].second) << c.name << " tile " << k;
            EXPECT_EQ(draws[k].y, 230.0f) << c.name;
        }
    }
}

class OptionsTest : public StorageTest {};

// The valid levels are 0 to 3, taken from the first byte alone. An empty file or a larger byte
// gives level 1 and one line on stderr; a folder at the path gives level 1 silently, unlike at the
// score path.
TEST_F(OptionsTest, TheFirstByteSetsTheVolumeAndBadFilesAreReported) {
    struct Case {
        const char* what;
        std::optional<Bytes> file;  // nullopt: a folder at the path
        int32_t volume;
        int messageLines;
    } cases[] = {
        {"byte 02", Bytes{0x02}, 2, 0}, {"byte 00", Bytes{0x00}, 0, 0},
        {"byte 03", Bytes{0x03}, 3, 0}, {"extra bytes unread", Bytes{0x02, 0xFF, 0x07}, 2, 0},
        {"empty", Bytes{}, 1, 1},       {"byte 7", Bytes{0x07}, 1, 1},
        {"byte FF", Bytes{0xFF}, 1, 1}, {"folder", std::nullopt, 1, 0},
    };
    for (const auto& c : cases) {
        // Removes what the last case left, since a folder at Data/OPT would stop the next one from
        // writing its file there.
        fs::remove_all("Data");
        if (c.file)
            WriteBytes("Data/OPT", *c.file);
        else
            fs::create_directories("Data/OPT");
        volumeLevel = 1;
        StderrCapture err;
        LoadOptions();
        EXPECT_EQ(volumeLevel, c.volume) << c.what;
        EXPECT_EQ(err.Lines(), c.messageLines) << c.what << ": " << err.Text();
        if (c.messageLines) {
            EXPECT_NE(err.Text().find("Data/OPT"), std::string::npos) << c.what;
        }
    }
}

TEST_F(OptionsTest, WithoutAFileTheVolumeStaysAtOneSilently) {
    StderrCapture err;
    LoadOptions();
    EXPECT_EQ(volumeLevel, 1);
    EXPECT_EQ(err.Text(), "");
}

TEST_F(OptionsTest, SaveOptionsWritesExactlyOneByte) {
    // The old file is longer than what gets saved, so one byte at the end shows that the file was
    // replaced and not just overwritten at its start.
    WriteBytes("Data/OPT", {0x02, 0x09, 0x09});
    LoadOptions();
    ASSERT_EQ(volumeLevel, 2);
    // The level runs through 0 to 3 and wraps: two steps from 2 give 3 and then 0.
    volumeLevel = (volumeLevel + 1) % 4;  // two presses of the volume button
    volumeLevel = (volumeLevel + 1) % 4;
    SaveOptions();
    EXPECT_EQ(ReadBytes("Data/OPT"), Bytes{0x00});
    volumeLevel = 3;
    SaveOptions();
    EXPECT_EQ(ReadBytes("Data/OPT"), Bytes{0x03});
    EXPECT_EQ(FolderNames("Data"), std::vector<std::string>{"OPT"});
}

TEST_F(OptionsTest, AFailedSaveLeavesWhatWasThereAndSaysSoOnce) {
    volumeLevel = 2;
    {
        StderrCapture err;
        SaveOptions();
        EXPECT_EQ(err.Lines(), 1) << err.Text();
        EXPECT_NE(err.Text().find("Data/OPT"), std::string::npos);
        // As with the scores, a save into a missing folder fails without creating it.
        EXPECT_FALSE(fs::exists("Data"));
    }
    {
        fs::create_directories("Data/OPT");
        StderrCapture err;
        SaveOptions();
        EXPECT_EQ(err.Lines(), 1) << err.Text();
        EXPECT_TRUE(fs::is_directory("Data/OPT"));
    }
}

}  // namespace
}  // namespace tav
