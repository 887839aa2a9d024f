/*
 * Checks the small UI helpers one at a time: clock text, ranges, pointer hits, buttons, sound
 * volume, centred text and score arithmetic. Tests that need a platform use the game fixture,
 * write the pointer, press count and hover flags straight into the globals, call the helper and
 * read the draws and sounds the fake recorded. Button depends on the hover state of the previous
 * frame, so that state must be shifted before each call.
 */
#include <gtest/gtest.h>

#include "tests/game_fixture.h"
#include "ui/helpers.h"

namespace tav {
namespace {

// Minutes are not folded into hours, so 6000 gives 100:00. For negative times both parts carry the
// sign, which counts towards the two-character width: -65 splits into -1 and -5 and reads -1:-5.
TEST(FormatMinSec, MatchesTheClockTable) {
    const std::pair<int32_t, const char*> cases[] = {
        {1200, "20:00"},  {754, "12:34"}, {75, "01:15"},  {9, "00:09"}, {0, "00:00"},
        {6000, "100:00"}, {-5, "00:-5"},  {-65, "-1:-5"}, {1, "00:01"}, {-1, "00:-1"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatMinSec(seconds), text) << seconds;
}

TEST(RangeHelpers, ClampTestsTheLowerBoundFirst) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Clamp(2, 3, 1), 3);
    EXPECT_EQ(Clamp(4, 3, 1), 1);
    EXPECT_TRUE(InRange(0, 0, 12));
    EXPECT_TRUE(InRange(12, 0, 12));
    EXPECT_FALSE(InRange(-1, 0, 12));
    EXPECT_FALSE(InRange(13, 0, 12));
}

using HelpersTest = GameTest;

// A rectangle at 10 with size 65 takes in 11 to 74; both 10 and 75 are outside.
TEST_F(HelpersTest, MouseInRectIsStrictOnEveryEdge) {
    struct Case {
        int mx, my;
        bool inside;
    } cases[] = {
        {10, 10, false}, {11, 11, true},  {74, 74, true},
        {75, 50, false}, {50, 75, false}, {10, 50, false},
    };
    for (const auto& c : cases) {
        mouseX = c.mx;
        mouseY = c.my;
        EXPECT_EQ(MouseInRect(10, 10, 65, 65), c.inside) << c.mx << "," << c.my;
    }
    // A 1 by 1 rectangle has no inside at all, as no whole number lies strictly between 0 and 1.
    for (int y = -1; y <= 2; ++y)
        for (int x = -1; x <= 2; ++x) {
            mouseX = x;
            mouseY = y;
            EXPECT_FALSE(MouseInRect(0, 0, 1, 1));
        }
}

// One frame of a single button, with the hover flags moved as the frame loop does.
bool ButtonFrame(int mx, int my, int hits) {
    mouseX = mx;
    mouseY = my;
    leftHit = hits;
    // Saved before Button runs, since Button sets hoverNow again and uses hoverPrev to decide on
    // the hover sound.
    hoverPrev = hoverNow;
    hoverNow = false;
    return Button(imgButtons, 448, 720, 2, 3, sndClick);
}

// The button is given by its centre and is 64 wide and high, so around (448, 720) x counts from
// 417 to 479 and y from 689 to 751. A click needs exactly one press in the frame.
TEST_F(HelpersTest, ButtonHoverAndClick) {
    struct Case {
        const char* what;
        int mx, my, hits;
        bool prevHover;
        bool clicked;
        int frame;
        std::vector<SoundId> sounds;
    } cases[] = {
        {"off the button", 100, 100, 1, false, false, 2, {}},
        {"left edge is outside", 416, 720, 1, false, false, 2, {}},
        {"top edge is outside", 448, 688, 1, false, false, 2, {}},
        {"one inside the left edge", 417, 720, 0, false, false, 3, {sndHover}},
        {"right edge pixel is inside", 479, 751, 0, false, false, 3, {sndHover}},
        {"x + 32 is outside", 480, 720, 1, false, false, 2, {}},
        {"hover then click in one frame", 448, 720, 1, false, true, 3, {sndHover, sndClick}},
        {"resting pointer: no hover sound", 448, 720, 1, true, true, 3, {sndClick}},
        {"two presses are no click", 448, 720, 2, true, false, 3, {}},
    };
    for (const auto& c : cases) {
        fake.ResetRecords();
        // Set in hoverNow, not hoverPrev, because ButtonFrame moves it across.
        hoverNow = c.prevHover;
        EXPECT_EQ(ButtonFrame(c.mx, c.my, c.hits), c.clicked) << c.what;
        ASSERT_EQ(fake.draws.size(), 1u) << c.what;
        EXPECT_EQ(fake.draws[0].frame, c.frame) << c.what;
        EXPECT_EQ(fake.draws[0].x, 448.0f);
        EXPECT_EQ(fake.SoundsPlayed(), c.sounds) << c.what;
        EXPECT_EQ(hoverNow, c.frame == 3) << c.what;
    }
}

TEST_F(HelpersTest, HoverSoundOnlyAfterAFrameOffAllButtons) {
    std::vector<int> hoverSoundsPerFrame;
    // Arrive, rest twice, leave, return: the sound comes on the first and last frames only.
    const int path[] = {448, 448, 448, 100, 448};
    for (int x : path) {
        fake.ResetRecords();
        ButtonFrame(x, 720, 0);
        hoverSoundsPerFrame.push_back(static_cast<int>(fake.sounds.size()));
    }
    EXPECT_EQ(hoverSoundsPerFrame, (std::vector<int>{1, 0, 0, 0, 1}));
}

TEST_F(HelpersTest, HoverFrameMinusOneShowsTheNormalFrame) {
    mouseX = 340;
    mouseY = 345;
    // The pointer is at the button's centre, yet picture 7 stays; hoverNow is still set, so the
    // next frame counts as coming from a button.
    Button(imgTiles, 340, 345, 7, kNoHoverFrame, kNoSound);
    ASSERT_EQ(fake.draws.size(), 1u);
    EXPECT_EQ(fake.draws[0].frame, 7);
    EXPECT_TRUE(hoverNow);
}

TEST_F(HelpersTest, PlaySfxVolumeFollowsTheLevel) {
    // The volume falls by a third per level. At level 3 no sound is started at all, rather than
    // one at volume zero.
    const std::pair<int, float> cases[] = {{0, 1.0f}, {1, 0.6666667f}, {2, 0.3333333f}};
    for (const auto& [level, volume] : cases) {
        fake.ResetRecords();
        volumeLevel = level;
        PlaySfx(sndLine);
        ASSERT_EQ(fake.sounds.size(), 1u);
        EXPECT_EQ(fake.sounds[0].sound, sndLine);
        EXPECT_FLOAT_EQ(fake.sounds[0].volume, volume);
    }
    fake.ResetRecords();
    volumeLevel = 3;
    PlaySfx(sndLine);
    EXPECT_TRUE(fake.sounds.empty());
}

TEST_F(HelpersTest, SilentButtonsStillClick) {
    volumeLevel = 3;
    // Level 3 holds back the sounds but not the click or the hover flag.
    EXPECT_TRUE(ButtonFrame(448, 720, 1));
    EXPECT_TRUE(hoverNow);
    EXPECT_TRUE(fake.sounds.empty());
}

TEST_F(HelpersTest, DrawTextCenteredTruncatesTheCorner) {
    // 45 pixels wide, line height 21, centred on (224, 64): corner (201, 53).
    fake.textAdvance = 9;
    fake.textLineHeight = 21;
    // The exact corner is (201.5, 53.5); the fractions are dropped, not rounded.
    DrawTextCentered("12345", 224, 64);
    // Built-in font metrics: 20:00 at (224, 64) has its corner at (204, 56).
    fake.textAdvance = 8;
    fake.textLineHeight = 16;
    DrawTextCentered("20:00", 224, 64);
    // Three characters of 8 make 24, so x is 448 - 12 = 436, and y is 168.96 - 8 = 160.96, cut to
    // 160.
    DrawTextCentered("123", 448, 168.96f);
    const auto texts = fake.DrawsOf(DrawRecord::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].x, 201);
    EXPECT_EQ(texts[0].y, 53);
    EXPECT_EQ(texts[1].x, 204);
    EXPECT_EQ(texts[1].y, 56);
    EXPECT_EQ(texts[2].x, 436);
    EXPECT_EQ(texts[2].y, 160);
}

TEST(Score, ChangesSaturateInsteadOfWrapping) {
    score = 2147483000;
    // The true sum, 2147484000, is beyond the 32-bit maximum, so the score stops there.
    AddToScore(1000);
    EXPECT_EQ(score, 2147483647);
    score = -2147483000;
    AddToScore(-1000);
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(score, -2147483647 - 1);
    EXPECT_EQ(SaturateScore(1e12), 2147483647);
    // The fraction is cut towards zero, so -20.7 does not become -21.
    EXPECT_EQ(SaturateScore(-20.7), -20);
    // This test has no fixture to reset the globals, so it puts the score back itself.
    score = 0;
}

}  // namespace
}  // namespace tav
