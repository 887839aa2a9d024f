// How the platform turns what the desktop says into a window size, a drawing
// scale and the pictures it loads.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tav
