/*
 * Runs whole frames and whole start-ups against the fake platform and checks the order of events
 * through what it recorded. The frame tests set pointer and presses, call RunFrame once and look
 * at draws, sounds, counters and the return value. The start-up tests work in a temporary folder
 * and also check which files exist afterwards, because saving depends on exit hooks that take
 * effect only once the player's files have been loaded.
 */
#include <cstdlib>
#include <filesystem>

#include "rules/piece.h"
#include "shell/frame_loop.h"
#include "storage/score_table.h"
#include "tests/game_fixture.h"
#include "tests/storage_fixture.h"
#include "ui/helpers.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

class FrameLoopTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        screen = 99;  // no handler: the frame loop alone
    }
    // Plays one frame with the given pointer and left presses. The left count is overwritten on
    // each call, while other keys keep what the test set.
    bool Frame(int mx, int my, int left = 0) {
        fake.pointerX = mx;
        fake.pointerY = my;
        fake.presses[static_cast<int>(Key::LeftButton)] = left;
        return RunFrame();
    }
};

TEST_F(FrameLoopTest, FrameSamplesOnceThenDrawsButtonsAndShows) {
    fake.clockMs = 1234;
    fake.presses[static_cast<int>(Key::RightButton)] = 2;
    ASSERT_TRUE(Frame(500, 600, 1));
    EXPECT_EQ(nowMs, 1234);
    EXPECT_EQ(mouseX, 500);
    EXPECT_EQ(mouseY, 600);
    EXPECT_EQ(leftHit, 1);
    EXPECT_EQ(rightHit, 2);
    EXPECT_EQ(fake.clears, 1);
    EXPECT_EQ(fake.shows, 1);
    EXPECT_EQ(fake.waits, 1);
    // Two draws are the exit and volume buttons; screen 99 adds none. The window is 896 wide, so x
    // = 864 puts the volume button 32 from the right edge, as the exit button is from the left.
    ASSERT_EQ(fake.draws.size(), 2u);
    EXPECT_EQ(fake.draws[0].image, imgExit);
    EXPECT_EQ(fake.draws[0].x, 32);
    EXPECT_EQ(fake.draws[1].image, imgVolume);
    EXPECT_EQ(fake.draws[1].x, 864);
    EXPECT_EQ(fake.draws[1].frame, 1);  // volumeLevel starts at 1
    // Presses are read once: the next frame sees none.
    ASSERT_TRUE(Frame(500, 600));
    EXPECT_EQ(leftHit, 0);
    // The helper did not reset the right button, so this 0 comes from the count having been
    // cleared when it was read.
    EXPECT_EQ(rightHit, 0);
}

// The picture is the level itself, or the level plus 4 under the pointer: level 2 shows frame 2 or
// 6. A click moves one level on and wraps from 3 to 0.
TEST_F(FrameLoopTest, VolumeButtonFramesAndCycle) {
    struct Case {
        int level, frame, hoverFrame, next;
        float clickVolume;  // -1: silent
    } cases[] = {
        {0, 0, 4, 1, 1.0f},
        {1, 1, 5, 2, 0.6666667f},
        {2, 2, 6, 3, 0.3333333f},
        {3, 3, 7, 0, -1},
    };
    for (const auto& c : cases) {
        volumeLevel = c.level;
        // The case before ended with the pointer on the button; clearing this starts each case
        // from the same state.
        hoverNow = false;
        fake.ResetRecords();
        ASSERT_TRUE(Frame(100, 100));
        EXPECT_EQ(fake.ImageDraws(imgVolume).at(0).frame, c.frame);

        fake.ResetRecords();
        ASSERT_TRUE(Frame(864, 32));  // hover only
        EXPECT_EQ(fake.ImageDraws(imgVolume).at(0).frame, c.hoverFrame);
        EXPECT_EQ(volumeLevel, c.level);

        // Drops the hover sound of the frame before. The pointer stays put for the click, so no
        // new one is due.
        fake.ResetRecords();
        ASSERT_TRUE(Frame(864, 32, 1));
        EXPECT_EQ(volumeLevel, c.next) << "from " << c.level;
        if (c.clickVolume < 0) {
            // The silent step must start no sound at all, not one at volume 0.
            EXPECT_TRUE(fake.sounds.empty());
        } else {
            ASSERT_EQ(fake.sounds.size(), 1u);  // pointer rested: click only
            EXPECT_EQ(fake.sounds[0].sound, sndClick);
            EXPECT_FLOAT_EQ(fake.sounds[0].volume, c.clickVolume);
        }
    }
}

TEST_F(FrameLoopTest, ExitButtonEndsTheFrameAtOnce) {
    // A real screen is set so that its drawing would be noticed if the frame went on past the exit
    // button.
    screen = kMenu;
    EXPECT_FALSE(Frame(32, 32, 1));
    EXPECT_EQ(fake.SoundsPlayed(), std::vector<SoundId>{sndHover}) << "no click sound";
    // The frame is left before Show and the timer wait, unlike an end by Escape or a close
    // request.
    EXPECT_EQ(fake.shows, 0);
    EXPECT_EQ(fake.waits, 0);
    // Neither the volume button nor the menu were drawn.
    ASSERT_EQ(fake.draws.size(), 1u);
    EXPECT_EQ(fake.draws[0].image, imgExit);
    EXPECT_EQ(fake.draws[0].frame, 1) << "its frame under the pointer";
}

// Escape is looked at first, and a press leaves the close request unread. The second frame then
// ends because of that request, and the third goes on because both have been used up.
TEST_F(FrameLoopTest, EscapeAndCloseRequestEndAfterTheFrameIsShown) {
    fake.presses[static_cast<int>(Key::Escape)] = 1;
    fake.closeRequest = true;
    EXPECT_FALSE(Frame(100, 100));
    EXPECT_EQ(fake.shows, 1);
    EXPECT_TRUE(fake.closeRequest) << "the close request is not read when Escape was pressed";

    EXPECT_FALSE(Frame(100, 100));
    EXPECT_FALSE(fake.closeRequest);
    EXPECT_TRUE(Frame(100, 100));
}

TEST_F(FrameLoopTest, UnknownScreenRunsNoHandler) {
    screen = 7;
    ASSERT_TRUE(Frame(100, 100));
    // Only the two buttons are drawn; an unknown number is passed over and does not end the
    // program.
    EXPECT_EQ(fake.draws.size(), 2u);
}

// Start-up in a temporary program folder, with "windir" unset.
class StartUpTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        fs::create_directories("Data");
        // Copied into a string because the pointer from getenv may no longer be valid once the
        // variable is removed.
        if (const char* w = std::getenv("windir")) savedWindir_ = w;
        ::unsetenv("windir");
    }
    void TearDown() override {
        if (!savedWindir_.empty()) ::setenv("windir", savedWindir_.c_str(), 1);
        StorageTest::TearDown();
    }
    std::string savedWindir_;
};

// The folder holds no player files, so the table is the five default entries and the volume keeps
// its first value of 1.
TEST_F(StartUpTest, LoadsEverythingInOrderAndSavesAtTheEnd) {
    ASSERT_TRUE(StartUp(fake));
    EXPECT_EQ(fake.windowTitle, "Tavrimo");
    EXPECT_EQ(fake.windowW, 896);
    EXPECT_EQ(fake.windowH, 768);
    const std::vector<std::string> images = {
        "Data\\gfx\\Steuerung.png", "Data\\gfx\\Exit.png",    "Data\\gfx\\Trash.png",
        "Data\\gfx\\XOk.png",       "Data\\gfx\\TileSet.png", "Data\\gfx\\colors6x64.png",
        "Data\\gfx\\Spezial.png",   "Data\\gfx\\Schein.png",  "Data\\gfx\\snd.png"};
    EXPECT_EQ(fake.loadedImages, images);
    EXPECT_EQ(fake.loadedFonts, std::vector<std::string>{"\\fonts\\Arial.ttf"});
    const std::vector<std::string> sounds = {"Data\\sfx\\ButtonHit.ogg", "Data\\sfx\\ButtonPit.ogg",
                                             "Data\\sfx\\erease.ogg",    "Data\\sfx\\trash.ogg",
                                             "Data\\sfx\\mhmh.ogg",      "Data\\sfx\\setz.ogg"};
    EXPECT_EQ(fake.loadedSounds, sounds);
    EXPECT_EQ(scoreList.size(), 5u);
    EXPECT_EQ(volumeLevel, 1);
    EXPECT_EQ(screen, kTitle);

    // Changed after loading, so the hooks have a new value to save.
    volumeLevel = 2;
    RunExitHooks();
    EXPECT_EQ(fs::file_size("Data/OPT"), 1u);
    // Five default records of 13 bytes each: a 4-byte length, the 5 letters of "DDDDD" and 4 bytes
    // of points.
    EXPECT_EQ(fs::file_size("Data/H.score"), 65u);
}

// In the browser the player's files may be put in place only after OpenGame: it must read
// none of them, or the table and volume of an earlier visit would be lost at the next save.
TEST_F(StartUpTest, OpenGameLeavesThePlayersFilesToLoadPlayerFiles) {
    // 3 differs from the starting volume of 1, so the checks can tell whether the file has been
    // read yet.
    WriteBytes("Data/OPT", {3});
    ASSERT_TRUE(OpenGame(fake));
    EXPECT_EQ(fake.loadedSounds.size(), 6u);
    EXPECT_EQ(volumeLevel, 1);
    EXPECT_TRUE(scoreList.empty());
    // No hook is in place yet, so this must leave the file alone; otherwise the starting volume 1
    // would replace the player's 3.
    RunExitHooks();
    EXPECT_EQ(ReadBytes("Data/OPT"), (std::vector<uint8_t>{3})) << "no save before the load";

    LoadPlayerFiles();
    EXPECT_EQ(volumeLevel, 3);
    // There is no score file here, so these are the default entries.
    EXPECT_EQ(scoreList.size(), 5u);
    volumeLevel = 2;
    RunExitHooks();
    EXPECT_EQ(ReadBytes("Data/OPT"), (std::vector<uint8_t>{2}));
}

// The variable is read at each call, so a change between two calls shows at once. Unset, it leaves
// a path that begins with a backslash.
TEST_F(StartUpTest, FontPathFollowsWindir) {
    ::setenv("windir", "C:\\WINDOWS", 1);
    EXPECT_EQ(FontPath(), "C:\\WINDOWS\\fonts\\Arial.ttf");
    ::unsetenv("windir");
    EXPECT_EQ(FontPath(), "\\fonts\\Arial.ttf");
}

TEST_F(StartUpTest, AMissingResourceStopsStartUpBeforeAnythingIsWritten) {
    // One image and one sound, so a failure is tried in each group of resources.
    for (const std::string bad : {"Data\\gfx\\TileSet.png", "Data\\sfx\\mhmh.ogg"}) {
        fake.failingPaths = {bad};
        StderrCapture captured;
        EXPECT_FALSE(StartUp(fake));
        EXPECT_NE(captured.Text().find(bad), std::string::npos) << captured.Text();
        // The player gets a single line that names the path, not one for each later failure.
        EXPECT_EQ(captured.Lines(), 1) << captured.Text();
        // Start-up failed before the hooks were in place, so running them must create neither
        // file.
        RunExitHooks();
        EXPECT_FALSE(fs::exists("Data/OPT"));
        EXPECT_FALSE(fs::exists("Data/H.score"));
    }
    fake.failingPaths.clear();
    fake.folderError = "neither A nor B is a folder";
    // The failed start-ups above had already opened the window and loaded some images. Those
    // records must go, or the checks below would see them.
    fake.windowTitle.clear();
    fake.loadedImages.clear();
    {
        StderrCapture captured;
        EXPECT_FALSE(StartUp(fake));
        EXPECT_EQ(captured.Text(),
                  "Tavrimo: cannot find the game's files: neither A nor B is a folder\n");
        EXPECT_EQ(fake.windowTitle, "") << "no window before the data is found";
        EXPECT_TRUE(fake.loadedImages.empty());
        RunExitHooks();
        EXPECT_FALSE(fs::exists("Data/H.score"));
    }
    // The folder must be found again, or start-up would stop there and never reach the window.
    fake.folderError.clear();
    fake.windowFails = true;
    StderrCapture captured;
    EXPECT_FALSE(StartUp(fake));
    EXPECT_NE(captured.Text().find("window"), std::string::npos);
}

}  // namespace
}  // namespace tav
