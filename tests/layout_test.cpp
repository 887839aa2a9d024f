// Which layout the game runs in, where each of its files then lives, and the player's folder
// made (or not) on the first save.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/posix/layout_choice.h"
#include "storage/score_table.h"
#include "tests/storage_fixture.h"
#include "ui/globals.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

// A temporary machine: <root>/prefix/games holds the program, the test lays out the data
// around it. The portable layout is back in use afterwards.
class LayoutTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        root = fs::current_path();
        program = root / "prefix" / "games";
        shared = root / "prefix" / "share" / "games" / "tavrimo" / "Data";
        fs::create_directories(program);
    }
    void TearDown() override {
        UseLayout(Layout{});
        StorageTest::TearDown();
    }

    void MakePortable() { fs::create_directories(program / "Data" / "gfx"); }
    void MakeInstalled() { fs::create_directories(shared / "gfx"); }

    std::optional<Layout> Choose(const std::string& xdg, const std::string& home) {
        error.clear();
        return ChooseLayout({program.string(), xdg, home}, &error);
    }

    fs::path root, program, shared;
    std::string error;
};

TEST_F(LayoutTest, DataBesideTheProgramIsPortableEvenWhenInstalledDataExists) {
    MakePortable();
    MakeInstalled();
    const std::optional<Layout> layout = Choose("/xdg", "/home/ann");
    ASSERT_HAS_VALUE(layout) << error;
    EXPECT_EQ(layout->dataFolder, "Data");
    EXPECT_EQ(layout->playerFolder, "Data");
    EXPECT_FALSE(layout->makePlayerFolder);
}

TEST_F(LayoutTest, InstalledDataIsFoundFromTheProgramsFolder) {
    MakeInstalled();
    // The program folder as SDL gives it, with a trailing slash, and as a plain path.
    const std::string folders[] = {program.string() + "/", program.string(),
                                   program.string() + "/./", program.string() + "/../games"};
    for (const std::string& folder : folders) {
        const std::optional<Layout> layout = ChooseLayout({folder, "", "/home/ann"}, &error);
        ASSERT_HAS_VALUE(layout) << error;
        EXPECT_EQ(layout->dataFolder, shared.string());
        EXPECT_TRUE(layout->makePlayerFolder);
    }
}

TEST_F(LayoutTest, ThePlayersFolderFollowsXdgDataHomeOrElseHome) {
    MakeInstalled();
    struct Case {
        const char* xdg;
        const char* home;
        const char* player;  // empty: no layout
    };
    const Case cases[] = {
        {"", "/home/ann", "/home/ann/.local/share/tavrimo"},
        {"/xdg/data", "/home/ann", "/xdg/data/tavrimo"},
        {"/xdg/data/", "/home/ann", "/xdg/data/tavrimo"},
        {"//xdg/./data//", "/home/ann", "/xdg/data/tavrimo"},
        {"/xdg/old/../data/.", "/home/ann", "/xdg/data/tavrimo"},
        {"/../xdg/data/..", "/home/ann", "/xdg/tavrimo"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/tavrimo"},
        {"/xdg", "", "/xdg/tavrimo"},
        {"", "", ""},
        {"relative", "also/relative", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + c.xdg + " HOME=" + c.home);
        const std::optional<Layout> layout = Choose(c.xdg, c.home);
        if (*c.player == '\0') {
            EXPECT_FALSE(layout);
            EXPECT_NE(error.find("XDG_DATA_HOME"), std::string::npos) << error;
            continue;
        }
        ASSERT_HAS_VALUE(layout) << error;
        EXPECT_EQ(layout->playerFolder, c.player);
    }
}

TEST_F(LayoutTest, NoDataAnywhereNamesBothPlaces) {
    fs::create_directories(program / "Data");  // an empty Data/ is not the game's data
    fs::create_directories(shared);
    EXPECT_FALSE(Choose("", "/home/ann"));
    EXPECT_EQ(error, "neither " + (program / "Data" / "gfx").string() + " nor " +
                         (shared / "gfx").string() + " is a folder");
}

TEST_F(LayoutTest, MapPathSendsAssetsToTheDataAndTheRestToThePlayer) {
    UseLayout({"/usr/share/games/tavrimo/Data", "/home/ann/.local/share/tavrimo", true});
    EXPECT_EQ(MapPath("Data\\gfx\\Exit.png"), "/usr/share/games/tavrimo/Data/gfx/Exit.png");
    EXPECT_EQ(MapPath("Data\\sfx\\setz.ogg"), "/usr/share/games/tavrimo/Data/sfx/setz.ogg");
    EXPECT_EQ(MapPath("Data\\Level\\013.txt"), "/usr/share/games/tavrimo/Data/Level/013.txt");
    EXPECT_EQ(MapPath("Data\\Level"), "/usr/share/games/tavrimo/Data/Level");
    EXPECT_EQ(MapPath("Data\\gfx-2x\\Exit.png"), "/usr/share/games/tavrimo/Data/gfx-2x/Exit.png");
    EXPECT_EQ(MapPath(kScorePath), "/home/ann/.local/share/tavrimo/H.score");
    EXPECT_EQ(MapPath(kOptionsPath), "/home/ann/.local/share/tavrimo/OPT");
    // Only Data's own folders are read-only data; a name merely starting alike is not.
    EXPECT_EQ(MapPath("Data\\gfxold"), "/home/ann/.local/share/tavrimo/gfxold");
    EXPECT_EQ(MapPath("Data\\gfx-2y\\Exit.png"), "/home/ann/.local/share/tavrimo/gfx-2y/Exit.png");
    EXPECT_EQ(MapPath("\\fonts\\Arial.ttf"), "/fonts/Arial.ttf");
    EXPECT_EQ(MapPath("Datafile"), "Datafile");
}

// The installed layout end to end through the score table and options: the files appear in a
// player's folder made on the way, with the portable layout's bytes; the shared data is left
// alone; the next start reads them back.
TEST_F(LayoutTest, InstalledSavesGoToThePlayersFolderOnly) {
    MakeInstalled();
    WriteText((shared / "gfx" / "Exit.png").string(), "picture");
    const std::optional<Layout> layout = Choose("", (root / "home").string());
    ASSERT_HAS_VALUE(layout) << error;
    UseLayout(*layout);
    const fs::path player = root / "home" / ".local" / "share" / "tavrimo";

    LoadOptions();
    ScoreEntry::LoadScores();
    EXPECT_EQ(volumeLevel, 1);
    ASSERT_EQ(scoreList.size(), 5u);
    EXPECT_FALSE(fs::exists(root / "home")) << "nothing is made before a save";

    ScoreEntry::AddScore("ABC", 60000);
    volumeLevel = 3;
    StderrCapture captured;
    ScoreEntry::SaveScores();
    SaveOptions();
    EXPECT_EQ(captured.Text(), "");
    EXPECT_EQ(FolderNames(player.string()), (std::vector<std::string>{"H.score", "OPT"}));
    EXPECT_EQ(ReadBytes((player / "OPT").string()), std::vector<uint8_t>{3});
    EXPECT_EQ(fs::file_size(player / "H.score"), 4u + 3 + 4 + 4 * (4 + 5 + 4));
    EXPECT_EQ(fs::status(player).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(FolderNames(shared.string()), std::vector<std::string>{"gfx"});
    EXPECT_EQ(FolderNames((shared / "gfx").string()), std::vector<std::string>{"Exit.png"});

    ResetScores();
    volumeLevel = 1;
    LoadOptions();
    ScoreEntry::LoadScores();
    EXPECT_EQ(volumeLevel, 3);
    EXPECT_EQ(scoreList.front().name, "ABC");
}

// A player's folder that cannot be made: each save says so on one line naming it, and the
// game goes on; the shared data gains nothing.
TEST_F(LayoutTest, APlayersFolderThatCannotBeMadeIsReportedPerSave) {
    MakeInstalled();
    WriteText((root / "blocked").string(), "a file where a folder should be");
    const std::optional<Layout> layout = Choose((root / "blocked").string(), "/home/ann");
    ASSERT_HAS_VALUE(layout) << error;
    UseLayout(*layout);
    const std::string player = (root / "blocked" / "tavrimo").string();

    ScoreEntry::LoadScores();
    StderrCapture captured;
    ScoreEntry::SaveScores();
    SaveOptions();
    EXPECT_EQ(captured.Lines(), 2) << captured.Text();
    EXPECT_EQ(captured.Text(), "Tavrimo: cannot write the score file " + player +
                                   "/H.score (cannot make the folder " + player +
                                   ": Not a directory); the old file was kept\n"
                                   "Tavrimo: cannot write the options file " +
                                   player + "/OPT (cannot make the folder " + player +
                                   ": Not a directory); the old file was kept\n");
    EXPECT_EQ(FolderNames(shared.string()), std::vector<std::string>{"gfx"});
}

}  // namespace
}  // namespace tav
