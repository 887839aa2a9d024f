// How the platform turns what the desktop says into a window size, a drawing
// scale and the pictures it loads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/screen_scale.h"

namespace tav {
namespace {

TEST(ScreenScale, PlayerScaleIsANumberInRange) {
    const struct {
        const char* text;
        double scale;
    } cases[] = {{"2", 2.0},   {"1.5", 1.5}, {" 1.25 ", 1.25}, {"4", 4.0}, {"0.5", 0.5},
                 {nullptr, 0}, {"", 0},      {"0", 0},         {"4.5", 0}, {"-2", 0},
                 {"2x", 0},    {"150%", 0},  {"nan", 0},       {"inf", 0}, {"0.49", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseScale(c.text), c.scale) << (c.text ? c.text : "(unset)");
}

TEST(ScreenScale, XResourcesGiveDpiOver96) {
    EXPECT_DOUBLE_EQ(ScaleFromResources("Xft.dpi:\t192\n"), 2.0);
    EXPECT_DOUBLE_EQ(ScaleFromResources("Xcursor.size:\t48\nXft.dpi:\t144\nXft.hinting:\t1\n"),
                     1.5);
    EXPECT_DOUBLE_EQ(ScaleFromResources("Xft.dpi: 120"), 1.25);  // no newline at the end
    // The last setting wins, as it does for the X resource manager.
    EXPECT_DOUBLE_EQ(ScaleFromResources("Xft.dpi:\t96\nXft.dpi:\t192\n"), 2.0);
    // Nothing usable: no setting, another resource's name, no number.
    for (const char* text : {"", "Xft.antialias:\t1\n", "*Xft.dpi:\t192\n", "Xft.dpi:\tlarge\n",
                             "Xft.dpi:\t0\n", "XXft.dpi:\t192\n"})
        EXPECT_DOUBLE_EQ(ScaleFromResources(text), 0.0) << text;
}

TEST(ScreenScale, FramesAreDrawnAtTheNextWholeScale) {
    const struct {
        double scale;
        int whole;
    } cases[] = {{0.75, 1}, {1.0, 1}, {1.0004, 1}, {1.25, 2}, {1.5, 2},
                 {2.0, 2},  {2.5, 3}, {3.0, 3},    {4.0, 3}};
    for (const auto& c : cases) EXPECT_EQ(WholeScale(c.scale), c.whole) << c.scale;
}

TEST(ScreenScale, DensePicturesLiveBesideTheGameOnes) {
    EXPECT_EQ(DensityPath("Data\\gfx\\XOk.png", 2), "Data\\gfx-2x\\XOk.png");
    EXPECT_EQ(DensityPath("Data\\gfx\\XOk.png", 3), "Data\\gfx-3x\\XOk.png");
    EXPECT_EQ(DensityPath("Data\\gfx\\XOk.png", 1), "Data\\gfx\\XOk.png");
    EXPECT_EQ(DensityPath("Data\\sfx\\a.ogg", 2), "Data\\sfx\\a.ogg");
    EXPECT_EQ(DensityPath("Data\\gfxx\\a.png", 2), "Data\\gfxx\\a.png");
}

TEST(ScreenScale, AWindowTooLargeForTheRoomKeepsItsAspect) {
    const struct {
        Extent size, room, fitted;
    } cases[] = {
        {{896, 768}, {1280, 1024}, {896, 768}},      // fits: unchanged
        {{896, 768}, {896, 768}, {896, 768}},        // exactly
        {{896, 768}, {1366, 713}, {831, 713}},       // a laptop with a panel: height decides
        {{1792, 1536}, {1280, 1400}, {1280, 1097}},  // width decides
        {{896, 768}, {0, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        const Extent fitted = FitInside(c.size, c.room);
        EXPECT_EQ(fitted.width, c.fitted.width) << c.room.width << " x " << c.room.height;
        EXPECT_EQ(fitted.height, c.fitted.height) << c.room.width << " x " << c.room.height;
        EXPECT_LE(fitted.width, std::max(1, c.room.width));
    }
}

TEST(ScreenScale, AWindowOfAnotherShapeShowsTheFrameInTheLargestBoxOfItsOwn) {
    const struct {
        Extent output;
        Box box;
    } cases[] = {
        {{896, 768}, {0, 0, 896, 768}},        // the size asked for
        {{1792, 1536}, {0, 0, 1792, 1536}},    // twice it
        {{1344, 1152}, {0, 0, 1344, 1152}},    // one and a half
        {{1400, 700}, {292, 0, 816, 700}},     // wide: margins left and right
        {{1920, 1080}, {330, 0, 1260, 1080}},  // a full HD screen
        {{1280, 1024}, {43, 0, 1194, 1024}},
        {{896, 1000}, {0, 116, 896, 768}},    // tall: margins above and below
        {{1792, 1600}, {0, 32, 1792, 1536}},  // twice the frame, with room to spare down
        {{897, 768}, {0, 0, 897, 768}},       // within a pixel of the shape: all of it
        {{896, 769}, {0, 0, 896, 769}},
        {{831, 713}, {0, 0, 831, 713}},  // a window fitted to a work area, rounded down
        {{898, 768}, {1, 0, 896, 768}},  // two pixels wider: a margin each side
        {{0, 0}, {0, 0, 0, 0}},          // nothing to show in
    };
    for (const auto& c : cases) {
        const Box box = FrameBox(c.output, {896, 768});
        const std::string where =
            std::to_string(c.output.width) + " x " + std::to_string(c.output.height);
        EXPECT_EQ(box.x, c.box.x) << where;
        EXPECT_EQ(box.y, c.box.y) << where;
        EXPECT_EQ(box.width, c.box.width) << where;
        EXPECT_EQ(box.height, c.box.height) << where;
    }
}

TEST(ScreenScale, ThePointerIsMappedThroughTheFramesBox) {
    const struct {
        int unit, units, pixels, origin, length, game, pixel;
        const char* what;
    } cases[] = {
        {448, 896, 896, 0, 896, 896, 448, "the size asked for: unit for pixel"},
        {0, 896, 896, 0, 896, 896, 0, "its first pixel"},
        {895, 896, 896, 0, 896, 896, 895, "its last"},
        {448, 896, 1792, 0, 1792, 896, 448, "twice the pixels in the same units (Wayland at 2)"},
        {896, 1792, 1792, 0, 1792, 896, 448, "a window of twice the pixels (X11 at 200 %)"},
        {897, 1792, 1792, 0, 1792, 896, 448, "both its pixels of a game pixel"},
        {292, 1400, 1400, 292, 816, 896, 0, "the box's first pixel"},
        {1107, 1400, 1400, 292, 816, 896, 895, "its last"},
        {291, 1400, 1400, 292, 816, 896, -1, "the margin before it: outside"},
        {1108, 1400, 1400, 292, 816, 896, 896, "the margin after it: outside"},
        {50, 1400, 1400, 292, 816, 896, -266, "deep in the margin"},
        {700, 1400, 1400, 292, 816, 896, 448, "the middle"},
        {146, 700, 1400, 292, 816, 896, 1, "units of two pixels (Wayland at 2, tiled): its centre"},
        {145, 700, 1400, 292, 816, 896, -2, "the unit before it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GamePixelAt(c.unit, c.units, c.pixels, c.origin, c.length, c.game), c.pixel)
            << c.what;
    // Over a window of the whole box, the mapping is the one of a stretched window, the same
    // to the last bit: (unit + 0.5) * game / units.
    for (int units : {897, 1000, 1337, 1344, 1366}) {
        for (int unit = 0; unit < units; ++unit) {
            const int expected = static_cast<int>(std::floor((unit + 0.5) * 896 / units));
            ASSERT_EQ(GamePixelAt(unit, units, units, 0, units, 896), expected)
                << unit << " of " << units;
        }
    }
}

}  // namespace
}  // namespace tav
