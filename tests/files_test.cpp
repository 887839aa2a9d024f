/*
 * Checks the file layer against real files in a temporary work folder: path mapping, whole-file
 * reads, the byte reader and writers, atomic replacement and the removal of leftover saves. The
 * code under test gets game paths with backslashes, while the tests prepare and inspect the same
 * files through slash paths, so the mapping is exercised throughout. Failures are checked from two
 * sides, the returned result and what is left on disk. The reader and writer tests need no folder
 * and work on bytes in memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/storage_fixture.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The mapping goes character by character: doubled and trailing backslashes become doubled and
// trailing slashes, and nothing is collapsed.
TEST(MapPath, TurnsEveryBackslashIntoASlash) {
    EXPECT_EQ(MapPath("Data\\Level\\001.txt"), "Data/Level/001.txt");
    EXPECT_EQ(MapPath("Data\\\\OPT\\"), "Data//OPT/");
    EXPECT_EQ(MapPath("plain"), "plain");
}

// The test framework builds a new fixture object for each test, so each one gets its own folder.
class FilesTest : public ::testing::Test {
protected:
    TempWorkFolder folder;
};

TEST_F(FilesTest, QueryPathTellsNothingFileAndFolderApart) {
    fs::create_directories("Data/Level");
    WriteText("Data/OPT", "");
    EXPECT_EQ(QueryPath("Data\\Level"), PathKind::Folder);
    EXPECT_EQ(QueryPath("Data\\OPT"), PathKind::File);  // an empty file is still a file
    EXPECT_EQ(QueryPath("Data\\H.score"), PathKind::Nothing);
    // A missing parent folder gives the same answer as a missing file, not an error of its own.
    EXPECT_EQ(QueryPath("Nowhere\\H.score"), PathKind::Nothing);
}

TEST_F(FilesTest, ReadWholeFileKeepsEveryByte) {
    // Zero bytes, a carriage return with line feed and bytes above 0x7F would show up any text
    // translation or any stop at a zero.
    const Bytes bytes = {'1', 0, '\r', '\n', 0xFF, 0x80, 0};
    WriteBytes("Data/Level/000.txt", bytes);
    EXPECT_EQ(ReadWholeFile("Data\\Level\\000.txt"), bytes);
    WriteBytes("Data/empty", {});
    // An empty file gives an empty vector, which callers can tell from the nullopt of a failed
    // read.
    EXPECT_EQ(ReadWholeFile("Data\\empty"), Bytes{});
}

TEST_F(FilesTest, ReadWholeFileRefusesFoldersAndMissingFiles) {
    fs::create_directories("Data/H.score");
    EXPECT_EQ(ReadWholeFile("Data\\H.score"), std::nullopt);
    EXPECT_EQ(ReadWholeFile("Data\\OPT"), std::nullopt);
}

TEST_F(FilesTest, ReadWholeFileRefusesAFileWithoutReadPermission) {
    WriteText("secret", "x");
    fs::permissions("secret", fs::perms::none);
    // A superuser can read a file whatever its permission bits say, so the test goes on only once
    // the guard reports that the bits count.
    const FilePermissionsObeyed asAPlayer;
    ASSERT_TRUE(asAPlayer.Ok());
    EXPECT_EQ(ReadWholeFile("secret"), std::nullopt);
}

// The lowest byte comes first: 78 56 34 12 gives 0x12345678, and D8 FF FF FF is 0xFFFFFFD8, which
// is -40 as a signed number. The last four-byte group has only the top bit set and gives
// INT32_MIN.
TEST(ByteReader, ReadsLittleEndianIntegersAndBytes) {
    ByteReader reader(
        {0x78, 0x56, 0x34, 0x12, 0xD8, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0xAB});
    EXPECT_EQ(reader.ReadInt32(), 0x12345678);
    EXPECT_EQ(reader.ReadInt32(), -40);
    EXPECT_EQ(reader.ReadInt32(), INT32_MIN);
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadByte(), 0xAB);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadByte(), std::nullopt);
}

// A read that asks for more than is left uses up the rest, so a caller cannot pick up stray bytes
// after a failure.
TEST(ByteReader, AShortReadFailsAndLeavesTheReaderAtTheEnd) {
    ByteReader ints({1, 2, 3});
    EXPECT_EQ(ints.ReadInt32(), std::nullopt);
    EXPECT_TRUE(ints.AtEnd());
    EXPECT_EQ(ints.ReadByte(), std::nullopt);  // the three bytes are gone too

    ByteReader text({'A', 'B', 'C'});
    EXPECT_EQ(text.ReadString(2), "AB");
    EXPECT_EQ(text.ReadString(2), std::nullopt);
    EXPECT_TRUE(text.AtEnd());
    // Asking for no bytes succeeds even at the end, so a name of length 0 is a valid read and not
    // a cut-off one.
    EXPECT_EQ(text.ReadString(0), "");
}

TEST(ByteReader, ReadStringTurnsEachByteIntoOneCharacter) {
    ByteReader reader({'P', 0xE9, 0x00, 'A'});
    const std::optional<std::string> text = reader.ReadString(4);
    // Stops the test here if there is no value, since the lines below dereference it.
    ASSERT_HAS_VALUE(text);
    ASSERT_EQ(text->size(), 4u);
    // Plain char may be signed, in which case 0xE9 would compare as -23 without the cast.
    EXPECT_EQ(static_cast<unsigned char>((*text)[1]), 0xE9);
    EXPECT_EQ((*text)[2], '\0');
}

// The level loader depends on these rules: it reads one line per row, and a file with too few
// lines must give empty rows. Carriage returns vanish wherever they stand, so "0\r1\n" reads as
// "01". The zero case passes its length of 5 because a string built from the bare literal would
// end at the zero.
TEST(ByteReader, LinesEndAtLineFeedZeroOrTheEndAndDropCarriageReturns) {
    struct Case {
        const char* what;
        std::string data;
        std::vector<std::string> lines;  // the first lines read, in order
    } cases[] = {
        {"LF", "ab\ncd\n", {"ab", "cd", ""}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd", ""}},
        {"CR inside", "0\r1\n", {"01", ""}},
        {"lone CRs", "\r\r\n\r", {"", "", ""}},
        {"NUL", std::string("ab\0cd", 5), {"ab", "cd", ""}},
        {"end of data", "ab", {"ab", "", ""}},
        {"empty lines", "\n\nx", {"", "", "x", ""}},
        {"empty data", "", {"", ""}},
    };
    for (const auto& c : cases) {
        ByteReader reader(Bytes(c.data.begin(), c.data.end()));
        // Cases list enough lines to use up their data; several also read past the end, where each
        // further line is empty.
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(reader.ReadLine(), c.lines[i]) << c.what << ", line " << i;
        EXPECT_TRUE(reader.AtEnd()) << c.what;
    }
}

// Strings go out as bare bytes with neither length nor terminator, which is why the score table
// writes the length itself first.
TEST(PutBytes, WritesLittleEndianAndLowEightBits) {
    Bytes out;
    PutInt32(out, -40);
    PutInt32(out, 0x12345678);
    PutInt32(out, INT32_MAX);
    PutByte(out, 0xFE);
    PutString(out, std::string("A\xE9", 2));
    EXPECT_EQ(out, (Bytes{0xD8, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x7F,
                          0xFE, 'A', 0xE9}));

    // Reading the bytes back shows that writer and reader agree on byte order and sign.
    ByteReader back(out);
    EXPECT_EQ(back.ReadInt32(), -40);
    EXPECT_EQ(back.ReadInt32(), 0x12345678);
    EXPECT_EQ(back.ReadInt32(), INT32_MAX);
}

// Covers a first save, a replacement by a shorter file and a replacement by an empty one. The old
// contents must not show through after the new end.
TEST_F(FilesTest, WriteFileAtomicallyCreatesAndReplacesLeavingNothingElse) {
    fs::create_directory("Data");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically("Data\\H.score", {1, 2, 3}, &error)) << error;
    EXPECT_EQ(ReadBytes("Data/H.score"), (Bytes{1, 2, 3}));
    ASSERT_TRUE(WriteFileAtomically("Data\\H.score", {9}, &error)) << error;
    EXPECT_EQ(ReadBytes("Data/H.score"), Bytes{9});
    ASSERT_TRUE(WriteFileAtomically("Data\\H.score", {}, &error)) << error;
    EXPECT_EQ(ReadBytes("Data/H.score"), Bytes{});
    // The temporary file used for the save must be gone as well.
    EXPECT_EQ(FolderNames("Data"), std::vector<std::string>{"H.score"});
}

// A newly created file would normally get default permissions, so the old file's have to be
// carried over to its replacement. Here only the owner may read and write.
TEST_F(FilesTest, WriteFileAtomicallyKeepsThePermissionsOfTheFileItReplaces) {
    WriteBytes("Data/OPT", {1});
    fs::permissions("Data/OPT", fs::perms::owner_read | fs::perms::owner_write);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically("Data\\OPT", {2}, &error)) << error;
    EXPECT_EQ(fs::status("Data/OPT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// The writer does not create the folder. It reports why it failed and leaves nothing behind in the
// work folder.
TEST_F(FilesTest, WriteFileAtomicallyFailsWithoutTheFolder) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("Data\\H.score", {1}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists("Data"));
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{});
}

// A folder where the file should go makes the save fail; its contents stay and the temporary file
// is removed.
TEST_F(FilesTest, WriteFileAtomicallyLeavesAFolderInItsPlaceAlone) {
    fs::create_directories("Data/H.score");
    WriteText("Data/H.score/inside", "kept");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("Data\\H.score", {1}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes("Data/H.score/inside"), (Bytes{'k', 'e', 'p', 't'}));
    EXPECT_EQ(FolderNames("Data"), std::vector<std::string>{"H.score"});
}

TEST_F(FilesTest, AWriteCutShortLeavesTheOldFileWhole) {
    const Bytes old = {'o', 'l', 'd'};
    WriteBytes("Data/H.score", old);
    std::string error;
    {
        FileSizeLimit diskFull(10);
        // 65 bytes is the size of the default score table: five records of 4 + 5 + 4 bytes. With a
        // limit of 10 the write breaks off partway.
        EXPECT_FALSE(WriteFileAtomically("Data\\H.score", Bytes(65, 0x44), &error));
    }
    EXPECT_FALSE(error.empty());
    // The old bytes survive because the new ones never went into the file itself.
    EXPECT_EQ(ReadBytes("Data/H.score"), old);
    EXPECT_EQ(FolderNames("Data"), std::vector<std::string>{"H.score"});
}

// The id of a process that has just ended.
pid_t EndedPid() {
    const pid_t child = ::fork();
    // _exit ends the child at once, without running the exit handlers and buffer flushes it
    // inherited from the test program.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The wait above has collected the child; until then its id would still belong to a process.
    return child;
}

// A leftover is named after the saved file, then ".new-", a process id, "-" and a number. It goes
// only if it is a regular file beside the saved one, both numbers are plain digits and that
// process has ended. The other rows each break one of these conditions. 4294967295 is the largest
// unsigned 32-bit number and still counts as valid.
TEST_F(FilesTest, LeftoversOfSavesCutShortGoOnlyWhenTheirProcessHasEnded) {
    const std::string dead = std::to_string(EndedPid());
    const std::string alive = std::to_string(::getpid());
    enum Kind { File, Folder, Link };
    struct Case {
        std::string path;
        Kind kind;
        bool removed;
    } cases[] = {
        {"Data/H.score.new-" + dead + "-0", File, true},
        {"Data/H.score.new-" + dead + "-4294967295", File, true},
        {"Data/OPT.new-" + dead + "-7", File, true},
        {"Data/H.score.new-" + alive + "-0", File, false},  // a save still going on
        {"Data/OPT.new-" + alive + "-1", File, false},
        {"Data/H.score.new-" + dead + "-1", Folder, false},
        {"Data/H.score.new-" + dead + "-2", Link, false},
        {"Data/H.score.new-" + dead + "-", File, false},
        {"Data/H.score.new-" + dead, File, false},
        {"Data/H.score.new--3", File, false},
        {"Data/H.score.new-" + dead + "-3x", File, false},
        {"Data/H.score.new-" + dead + "-3-4", File, false},
        {"Data/H.score.new-+" + dead + "-3", File, false},
        {"Data/H.score.new- " + dead + "-3", File, false},
        {"Data/H.score.new-0-3", File, false},                     // no process has id 0
        {"Data/H.score.new-99999999999999999999-3", File, false},  // nor one this large
        {"Data/H.score.old-" + dead + "-3", File, false},
        {"Data/XH.score.new-" + dead + "-3", File, false},
        {"Data/Level.new-" + dead + "-3", File, false},
        {"Data/Level/H.score.new-" + dead + "-3", File, false},  // not the folder saved to
        {"H.score.new-" + dead + "-3", File, false},
        {"Data/H.score", File, false},
        {"Data/OPT", File, false},
    };
    fs::create_directories("Data/Level");
    // The link case points here; from inside Data, "../target" leads back to the work folder.
    WriteText("target", "kept");
    for (const Case& c : cases) {
        if (c.kind == File) WriteText(c.path, "x");
        if (c.kind == Folder) fs::create_directory(c.path);
        if (c.kind == Link) fs::create_symlink("../target", c.path);
    }
    // The two are the files numbered 0 and 4294967295. The OPT leftover is not counted, since each
    // call handles one saved file's name.
    EXPECT_EQ(RemoveLeftoverSaves("Data\\H.score"), 2);
    EXPECT_EQ(RemoveLeftoverSaves("Data\\OPT"), 1);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), !c.removed) << c.path;
    EXPECT_EQ(ReadBytes("target"), (Bytes{'k', 'e', 'p', 't'}));
}

}  // namespace
}  // namespace tav
