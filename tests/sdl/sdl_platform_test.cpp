// The real SDL platform, drawn offscreen and read back pixel by pixel, with
// SDL's dummy audio driver. ctest sets SDL_VIDEODRIVER=offscreen and
// SDL_AUDIODRIVER=dummy; the set-up sets them too when run by hand.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/builtin_font.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/test_media.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

// Drives SdlPlatform through its public calls and checks what comes out: pixels read back from the
// frame, press counts, times, sound voices and error texts. The fixture moves each test into a
// fresh folder, so a test first writes the media it needs under relative paths, then calls Open()
// and then loads, draws or pushes events. Drawing is checked through Grab and Pixel, which share
// one buffer in the fixture. Input is pushed onto SDL's own queue and shows up in the platform
// after PumpEvents or WaitForTick; reading presses or a close request also clears them, so several
// tests read once to start from zero.
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Colours are 0xRRGGBBAA, the order Pixel returns, with the low byte as full alpha. Grab's raw
// pixels are ARGB instead, so compare these with Pixel; white alone among them has the same value
// in both orders.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kBlack = 0x000000FF;

// A folder of its own with Data\gfx and Data\sfx, made the working folder.
class SdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value that is already set, so a driver chosen by ctest or by
        // hand wins over these defaults.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The font tests further down ask for "\fonts\Arial.ttf" and count on this variable being
        // unset.
        unsetenv("windir");
        oldFolder_ = fs::current_path();
        // The process id and the test's name keep tests that run in parallel processes out of one
        // another's folders. Removing the folder first clears what a crashed run with the same id
        // may have left.
        folder_ = fs::temp_directory_path() /
                  ("tav_sdl_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Data" / "gfx");
        fs::create_directories(folder_ / "Data" / "sfx");
        // The working folder belongs to the whole process. It must be set before a test writes or
        // loads anything, since both use paths relative to it.
        fs::current_path(folder_);
    }
    void TearDown() override {
        // The platform goes first, while its folder still exists. The working folder is then
        // changed back before the temporary one is deleted, so that the process isn't left
        // standing in a removed folder.
        machine_.reset();
        fs::current_path(oldFolder_);
        fs::remove_all(folder_);
    }

    // Replaces any platform from an earlier call, which ends the life of references and image
    // handles taken from it. A failed window is recorded with EXPECT, because ASSERT needs a
    // function that returns void; the test then runs on.
    SdlPlatform& Open() {
        machine_ = std::make_unique<SdlPlatform>();
        std::string error;
        EXPECT_TRUE(machine_->OpenWindow("Tavrimo", 896, 768, &error)) << error;
        return *machine_;
    }

    // Pixel (x, y) of the frame drawn so far, as 0xRRGGBBAA.
    uint32_t Pixel(int x, int y) {
        // Reads the whole frame back for a single pixel and overwrites pixels_, so a test that
        // scans many pixels does better with one Grab.
        Grab();
        const uint32_t argb = pixels_[static_cast<size_t>(y) * width_ + x];
        // Moves alpha from the top byte to the bottom: opaque red is 0xFFFF0000 as ARGB, the shift
        // leaves 0xFF000000, and the old top byte 0xFF fills the end, giving 0xFF0000FF, which is
        // kRed.
        return (argb << 8) | (argb >> 24);
    }
    // Returns the fixture's own buffer, not a copy: the next Grab or Pixel changes what the
    // reference shows. Copy the vector to keep a frame for later. It also sets width_ and height_,
    // which are 0 until the first call.
    std::vector<uint32_t>& Grab() {
        EXPECT_TRUE(machine_->ReadPixels(&pixels_, &width_, &height_));
        return pixels_;
    }

    std::unique_ptr<SdlPlatform> machine_;
    std::vector<uint32_t> pixels_;
    int width_ = 0, height_ = 0;
    fs::path folder_, oldFolder_;
};

// 128 x 64: frame 0 red, frame 1 green, each with a blue top-left and a black
// bottom-right corner pixel, so position and frame show exactly.
std::vector<uint8_t> TwoFrameSheet() {
    std::vector<uint32_t> rgba(128 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) rgba[y * 128 + x] = x < 64 ? kRed : kGreen;
    for (int frame = 0; frame < 2; ++frame) {
        // Frame 1 starts at column 64, so its top-left pixel is index 64 of row 0. Its
        // bottom-right one is 63 * 128 + 64 + 63 = 8191, the last of the 8192 pixels.
        rgba[frame * 64] = kBlue;
        rgba[63 * 128 + frame * 64 + 63] = kBlack;
    }
    return EncodeRgba(128, 64, rgba);
}

TEST_F(SdlTest, ClearsToWhiteAndDrawsFramesCentredExactly) {
    WriteBytes("Data/gfx/sheet.png", TwoFrameSheet());
    SdlPlatform& machine = Open();
    std::string error;
    // The 2 is the number of frames side by side in the picture: 128 pixels across make two frames
    // of 64, which is the width expected below.
    const ImageId sheet = machine.LoadImage("Data\\gfx\\sheet.png", 2, &error);
    ASSERT_GE(sheet, 0) << error;
    EXPECT_EQ(machine.ImageWidth(sheet), 64);
    EXPECT_EQ(machine.ImageHeight(sheet), 64);

    machine.Clear();
    for (uint32_t p : Grab()) ASSERT_EQ(p, 0xFFFFFFFFu) << "the whole frame is white";

    // The position is the frame's centre: 100 - 32 = 68 and 200 - 32 = 168. The pixels just
    // outside the two marked corners must still be white, so a shift by one pixel or a bleed from
    // the neighbouring frame shows up.
    machine.DrawImage(sheet, 1, 100.0f, 200.0f);  // covers 68..131 x 168..231
    EXPECT_EQ(Pixel(68, 168), kBlue);
    EXPECT_EQ(Pixel(69, 169), kGreen);
    EXPECT_EQ(Pixel(131, 231), kBlack);
    EXPECT_EQ(Pixel(67, 168), kWhite);
    EXPECT_EQ(Pixel(68, 167), kWhite);
    EXPECT_EQ(Pixel(132, 231), kWhite);
    EXPECT_EQ(Pixel(131, 232), kWhite);

    machine.DrawImage(sheet, 0, 32.0f, 32.0f);  // the exit button's place
    EXPECT_EQ(Pixel(0, 0), kBlue);
    EXPECT_EQ(Pixel(1, 1), kRed);
    EXPECT_EQ(Pixel(63, 63), kBlack);
}

// On the desktop a picture missing at 1x is a fault even where its 2x one is there (only the
// browser, which downloads one density, takes a denser picture); drawn at 1x, the game's own
// picture is the one taken.
TEST_F(SdlTest, AtOneXOnlyTheGamesOwnPictureIsTaken) {
    // Plain red throughout, without the marked corners, so the last check can tell which picture
    // was loaded: the 2x one would give red at (68, 168), the 1x one gives blue.
    std::vector<uint32_t> rgba(256 * 128, kRed);  // two 64 x 64 frames at two texels a pixel
    fs::create_directories("Data/gfx-2x");
    WriteBytes("Data/gfx-2x/sheet.png", EncodeRgba(256, 128, rgba));
    SdlPlatform& machine = Open();
    ASSERT_EQ(machine.DrawScale(), 1);
    std::string error;
    // The path is asked for with backslashes and reported with slashes, so the error text also
    // pins the conversion.
    EXPECT_EQ(machine.LoadImage("Data\\gfx\\sheet.png", 2, &error), -1);
    EXPECT_EQ(error, "cannot read Data/gfx/sheet.png");

    WriteBytes("Data/gfx/sheet.png", TwoFrameSheet());
    const ImageId own = machine.LoadImage("Data\\gfx\\sheet.png", 2, &error);
    ASSERT_GE(own, 0) << error;
    machine.Clear();
    machine.DrawImage(own, 1, 100.0f, 200.0f);
    EXPECT_EQ(Pixel(68, 168), kBlue) << "the 1x picture, its corner pixel";
}

TEST_F(SdlTest, FramesOutsideTheImageAndBadHandlesDrawNothing) {
    WriteBytes("Data/gfx/sheet.png", TwoFrameSheet());
    SdlPlatform& machine = Open();
    std::string error;
    const ImageId sheet = machine.LoadImage("Data\\gfx\\sheet.png", 2, &error);
    ASSERT_GE(sheet, 0) << error;
    machine.Clear();
    // The sheet has frames 0 and 1, so 2 is the first past the end and -1 the first before the
    // start. Likewise sheet + 1 is a handle not given out, because this is the one image loaded.
    machine.DrawImage(sheet, 2, 100, 100);
    machine.DrawImage(sheet, -1, 100, 100);
    machine.DrawImage(sheet + 1, 0, 100, 100);
    machine.DrawImage(-1, 0, 100, 100);
    for (uint32_t p : Grab()) ASSERT_EQ(p, 0xFFFFFFFFu);
    EXPECT_EQ(machine.ImageWidth(-1), 0);
    EXPECT_EQ(machine.ImageHeight(sheet + 1), 0);
}

TEST_F(SdlTest, ImagesThatCannotBeUsedFailWithAReason) {
    WriteBytes("Data/gfx/sheet.png", TwoFrameSheet());
    // Three bytes are too few even for a PNG's eight-byte signature.
    WriteBytes("Data/gfx/junk.png", {1, 2, 3});
    {
        // This platform has a scope of its own so that it is gone before Open() makes the one with
        // a window. The file it asks for is a good one, which leaves the absent window as the
        // reason to fail.
        SdlPlatform windowless;
        std::string error;
        EXPECT_EQ(windowless.LoadImage("Data\\gfx\\sheet.png", 2, &error), -1) << "no window yet";
        EXPECT_FALSE(error.empty());
    }
    SdlPlatform& machine = Open();
    struct Case {
        const char* path;
        int frames;
    };
    // Four ways to fail: no such file, a file that is no PNG, a width that doesn't divide into the
    // frames (128 / 3 leaves 2 over), and a folder in place of a file.
    for (const Case& c : {Case{"Data\\gfx\\missing.png", 1}, Case{"Data\\gfx\\junk.png", 1},
                          Case{"Data\\gfx\\sheet.png", 3}, Case{"Data\\gfx", 1}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(machine.LoadImage(c.path, c.frames, &error), -1);
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(SdlTest, ColourAndAlphaTintImagesAndMaskedBlackShowsWhatIsBelow) {
    // 2 x 1 RGB without alpha: white, then pure black (masked).
    WriteBytes("Data/gfx/plain.png",
               EncodePng({2, 1, PNG_COLOR_TYPE_RGB, 8, {255, 255, 255, 0, 0, 0}}));
    SdlPlatform& machine = Open();
    std::string error;
    const ImageId plain = machine.LoadImage("Data\\gfx\\plain.png", 1, &error);
    ASSERT_GE(plain, 0) << error;
    EXPECT_EQ(machine.ImageWidth(plain), 2);
    machine.Clear();

    machine.SetColour(0, 0, 255);
    // The line goes down before the image, so the masked pixel has something other than white
    // beneath it. Were the black drawn, (10, 10) would be black; were it merely replaced by the
    // background, it would be white.
    machine.DrawLine(0, 10, 20, 10);  // blue under the black pixel
    machine.SetColour(255, 0, 0);
    // The picture is 2 pixels wide, so its left edge is 10 - 1 = 9. The tint multiplies: white by
    // red gives red.
    machine.DrawImage(plain, 0, 10.0f, 10.0f);  // corner (9, 10): white pixel at 9, black at 10
    EXPECT_EQ(Pixel(9, 10), kRed) << "white tinted red";
    EXPECT_EQ(Pixel(10, 10), kBlue) << "masked black lets the line through";

    machine.SetColour(999, -5, 0);  // clamped to 255, 0, 0
    machine.SetAlpha(0.5f);
    machine.DrawImage(plain, 0, 10.0f, 30.0f);
    // Pixel puts red in the top byte, then green, then blue. Red stays 255 because both layers
    // have it in full; green and blue are 0 * 0.5 + 255 * 0.5, about 127, with 2 allowed for
    // rounding in the blend.
    const uint32_t half = Pixel(9, 30);
    EXPECT_EQ(half >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 127, 2) << "half red over white";
    EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 127, 2);
    machine.SetAlpha(7.0f);  // clamped to 1
    machine.SetColour(255, 255, 255);
    machine.DrawImage(plain, 0, 10.0f, 50.0f);
    EXPECT_EQ(Pixel(9, 50), kWhite);
}

TEST_F(SdlTest, LinesIncludeBothEndPixels) {
    SdlPlatform& machine = Open();
    machine.Clear();
    machine.SetColour(0, 0, 0);
    struct Case {
        int x1, y1, x2, y2;
        int beforeX, beforeY, afterX, afterY;  // just outside each end, along the line
    };
    // The outside points follow the line's slope. The shallow diagonal runs 40 across and 20 down,
    // two across for one down, so one step before (100, 100) is (98, 99) and one step after (140,
    // 120) is (142, 121).
    const Case cases[] = {
        {10, 10, 20, 10, 9, 10, 21, 10},           // horizontal
        {30, 40, 30, 60, 30, 39, 30, 61},          // vertical
        {100, 100, 140, 120, 98, 99, 142, 121},    // shallow diagonal
        {200, 220, 190, 200, 200, 221, 190, 199},  // drawn backwards
    };
    for (const Case& c : cases) machine.DrawLine(c.x1, c.y1, c.x2, c.y2);
    // Start and end coincide, so there is no direction to step in; the line must still leave its
    // one pixel.
    machine.DrawLine(300, 300, 300, 300);  // a single pixel
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        EXPECT_EQ(Pixel(c.x1, c.y1), kBlack);
        EXPECT_EQ(Pixel(c.x2, c.y2), kBlack);
        EXPECT_EQ(Pixel(c.beforeX, c.beforeY), kWhite);
        EXPECT_EQ(Pixel(c.afterX, c.afterY), kWhite);
    }
    EXPECT_EQ(Pixel(300, 300), kBlack);
    EXPECT_EQ(Pixel(301, 300), kWhite);
}

// The box of non-white pixels in a region.
struct Ink {
    // The box starts inside out, so the first inked pixel sets all four sides. A region without
    // ink leaves right and bottom at -1 and darkest at 255.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int darkest = 255;
};

// Takes ARGB pixels as Grab returns them, not the order of Pixel. The region includes x0 and y0
// and stops before x1 and y1, while the box it returns includes its last column and row.
Ink FindInk(const std::vector<uint32_t>& argb, int width, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            // Red alone stands for brightness, which is enough for black text on white, where the
            // three channels are equal. The test for white below leaves alpha out.
            const int red = (p >> 16) & 0xFF;
            if ((p & 0xFFFFFF) == 0xFFFFFF) continue;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            ink.darkest = std::min(ink.darkest, red);
        }
    return ink;
}

// The exact sizes expected of the text hold for this font, so the tests that use them stop with a
// message if it isn't installed.
const char* kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

TEST_F(SdlTest, TrueTypeTextWidthIsTheSumOfAdvancesAndInkStaysInTheLineBox) {
    ASSERT_TRUE(fs::exists(kLiberationSans))
        << "fonts-liberation is not installed (scripts/setup.sh)";
    SdlPlatform& machine = Open();
    machine.LoadFont(kLiberationSans, 18);
    ASSERT_FALSE(machine.UsingBuiltinFont());
    EXPECT_EQ(machine.FontFile(), kLiberationSans);

    const std::string text = "20:00 -15";
    int sum = 0;
    // Going through unsigned char keeps codes above 127 positive where plain char is signed. This
    // text is ASCII, so here it makes no difference.
    for (unsigned char c : text) sum += machine.CharAdvance(c);
    EXPECT_EQ(machine.TextWidth(text), sum);
    EXPECT_GT(sum, 50);
    EXPECT_EQ(machine.TextHeight(), 21) << "18 px Liberation Sans: a 21 px line";
    EXPECT_EQ(machine.CharAdvance('0'), 10);

    machine.Clear();
    machine.SetColour(0, 0, 0);
    machine.DrawText(text, 200, 100);
    const std::vector<uint32_t>& frame = Grab();
    // The search covers the whole frame, not just the line's box, so a stray pixel anywhere would
    // widen the box and fail the bounds below.
    const Ink ink = FindInk(frame, width_, 0, 0, 896, 768);
    EXPECT_GE(ink.left, 200);
    EXPECT_LE(ink.left, 202) << "'2' starts at the pen, give or take its bearing";
    EXPECT_LT(ink.right, 200 + sum);
    EXPECT_GT(ink.right, 200 + sum - 12);
    EXPECT_GE(ink.top, 100);
    EXPECT_LT(ink.bottom, 100 + machine.TextHeight());
    // Smoothed edges are grey, so the darkest pixel is what shows that the text was drawn in
    // black.
    EXPECT_LT(ink.darkest, 40) << "black text";
    // Digits stand on the baseline: the ascent (17 px) below the top.
    EXPECT_EQ(ink.bottom, 100 + 17 - 1);
}

// Glyphs are rasterised as each is first measured or drawn, so where one lands in the atlas
// depends on what was drawn before it; the text must look the same whatever that was: drawn
// at once, or after a glyph added to a texture already made, and the rest measured backwards
// (which outgrows that texture).
TEST_F(SdlTest, TextLooksTheSameWhateverOrderItsGlyphsWereFirstUsedIn) {
    ASSERT_TRUE(fs::exists(kLiberationSans))
        << "fonts-liberation is not installed (scripts/setup.sh)";
    std::vector<std::string> lines;
    // Codes 32 to 255 make seven lines of 32 characters. The cast keeps the byte's value even
    // where char is signed.
    for (int first = 32; first < 256; first += 32) {
        std::string line;
        for (int code = first; code < first + 32; ++code) line += static_cast<char>(code);
        lines.push_back(line);
    }
    // Each reversed line goes in front of those before it, so the whole string runs from code 255
    // down to 32, the opposite of the order in which the lines are drawn.
    std::string backwards;
    for (const std::string& line : lines)
        backwards = std::string(line.rbegin(), line.rend()) + backwards;
    std::vector<uint32_t> frames[2];
    for (int order = 0; order < 2; ++order) {
        // A new platform for each round starts without any glyphs, so the first round's drawing
        // can't prepare the second's.
        SdlPlatform& machine = Open();
        machine.LoadFont(kLiberationSans, 18);
        ASSERT_FALSE(machine.UsingBuiltinFont());
        machine.Clear();
        machine.SetColour(0, 0, 0);
        if (order == 1) {
            machine.DrawText("0", 0, 0);
            machine.Show();
            machine.DrawText("1", 0, 0);
            machine.Show();
            // Measuring is enough to bring a glyph in, so nothing of this string has to be drawn.
            // The Clear after it wipes the "0" and "1", leaving both rounds with the same picture
            // to draw.
            EXPECT_GT(machine.TextWidth(backwards), 0);
            machine.Clear();
        }
        for (size_t i = 0; i < lines.size(); ++i)
            machine.DrawText(lines[i], 10, 20 + 30 * static_cast<int>(i));
        // The seven lines start at y = 20 to 200, so y = 300 is clear of them. In the second round
        // these two glyphs are the ones that were made first.
        machine.DrawText("10", 10, 300);
        // This has to be a copy: the next round's Grab fills the same buffer again.
        frames[order] = Grab();
    }
    // Two blank frames would be equal too, so this makes sure there is something to compare.
    EXPECT_EQ(FindInk(frames[0], width_, 0, 0, width_, height_).darkest, 0) << "text drawn";
    EXPECT_TRUE(frames[0] == frames[1]) << "the same text looks different";
}

TEST_F(SdlTest, MissingFontFileFallsBackToTheSystemsMatchForItsFamily) {
    SdlPlatform& machine = Open();
    machine.LoadFont("\\fonts\\Arial.ttf", 18);  // "windir" unset: no such file here
    ASSERT_FALSE(machine.UsingBuiltinFont()) << "fontconfig found no font at all";
    EXPECT_TRUE(fs::is_regular_file(machine.FontFile())) << machine.FontFile();
    // Fontconfig's usual rules give Liberation Sans for Arial. On a system without it another font
    // may be chosen, and then an existing file is all that is asked for.
    if (fs::exists(kLiberationSans)) {
        EXPECT_EQ(machine.FontFile(), kLiberationSans);
    }
}

TEST_F(SdlTest, WithNoFontAnywhereTheBuiltinFontDrawsItsOwnBitmaps) {
    // An empty fontconfig configuration knows no fonts.
    WriteBytes("fonts.conf", {'<', 'f', 'o', 'n', 't', 'c', 'o', 'n', 'f', 'i', 'g', '/', '>'});
    const char* old = std::getenv("FONTCONFIG_FILE");
    // Copied before setenv below, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("FONTCONFIG_FILE", (folder_ / "fonts.conf").c_str(), 1);
    SdlPlatform& machine = Open();
    machine.LoadFont("\\fonts\\Arial.ttf", 18);
    // Put back right after the load and ahead of the first ASSERT, which could leave the test
    // early with the empty configuration still set for the process.
    if (old)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");

    ASSERT_TRUE(machine.UsingBuiltinFont());
    // The built-in glyphs are 8 pixels wide, so five characters make 40.
    EXPECT_EQ(machine.TextWidth("20:00"), 40);
    EXPECT_EQ(machine.TextHeight(), 16);
    // The literal is split after \x80 because B is a hexadecimal digit and would otherwise be read
    // as part of the escape. Just A and B count: 2 * 8 = 16.
    EXPECT_EQ(machine.TextWidth(std::string("A\x80"
                                            "B\x1f",
                                            4)),
              16)
        << "codes outside 32..127 add nothing";

    machine.Clear();
    machine.SetColour(0, 0, 0);
    machine.DrawText(std::string("A\x80"
                                 "g",
                                 3),
                     204, 56);  // 'g' follows 'A' directly
    for (int i = 0; i < 2; ++i) {
        const uint8_t* rows = BuiltinGlyph(i == 0 ? 'A' : 'g');
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                // The highest bit of a row is its leftmost pixel: x = 0 looks at bit 7, x = 7 at
                // bit 0. Unset bits must be white, so a smoothed or scaled glyph fails as well.
                const bool set = (rows[y] >> (7 - x)) & 1;
                ASSERT_EQ(Pixel(204 + 8 * i + x, 56 + y), set ? kBlack : kWhite)
                    << "glyph " << i << " at " << x << "," << y;
            }
    }
    const std::vector<uint32_t>& frame = Grab();
    const Ink ink = FindInk(frame, width_, 0, 0, 896, 768);
    // Two glyphs from x = 204 end at 219. Ink at 220 or beyond would mean that the code between
    // them took up room.
    EXPECT_LT(ink.right, 204 + 16);
}

TEST_F(SdlTest, InputEventsBecomePointerPressesAndCloseRequests) {
    SdlPlatform& machine = Open();
    // Opening a window queues events of its own. They are handled and the counts read away first,
    // so that the numbers below come from the pushed events alone.
    machine.PumpEvents();
    machine.ReadPresses(Key::LeftButton);
    machine.ReadCloseRequest();
    EXPECT_EQ(machine.PointerX(), 0);
    EXPECT_EQ(machine.PointerY(), 0);

    // Takes the event by value, so the structs can be changed and pushed again. A failed ASSERT in
    // here leaves the lambda, not the test.
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 864;
    motion.motion.y = 32;
    push(motion);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 864;
    down.button.y = 32;
    push(down);
    push(down);  // a double click is two presses
    down.button.button = SDL_BUTTON_RIGHT;
    push(down);
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.button = SDL_BUTTON_LEFT;
    // A release adds no press: the two left presses counted below come from the two button-down
    // events.
    push(up);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    key.key.repeat = 1;  // the keyboard's own repeat
    push(key);
    machine.PumpEvents();
    EXPECT_EQ(machine.PointerX(), 864);
    EXPECT_EQ(machine.PointerY(), 32);
    EXPECT_EQ(machine.ReadPresses(Key::LeftButton), 2);
    EXPECT_EQ(machine.ReadPresses(Key::LeftButton), 0) << "a read resets the count";
    EXPECT_EQ(machine.ReadPresses(Key::RightButton), 1);
    EXPECT_EQ(machine.ReadPresses(Key::Escape), 1);
    EXPECT_FALSE(machine.ReadCloseRequest());

    // Switching windows discards pending presses.
    down.button.button = SDL_BUTTON_LEFT;
    push(down);
    push(key);
    // Held outside the window, the pointer goes on beyond the drawing area.
    motion.motion.x = -20;
    motion.motion.y = 900;
    // Pushed before the focus change, as the two presses are: the position must survive what the
    // presses do not.
    push(motion);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    machine.PumpEvents();
    EXPECT_EQ(machine.PointerX(), -20);
    EXPECT_EQ(machine.PointerY(), 900);
    EXPECT_EQ(machine.ReadPresses(Key::LeftButton), 0);
    EXPECT_EQ(machine.ReadPresses(Key::Escape), 0);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // A close request can arrive as the window's close event or as SDL_QUIT; both are tried, with
    // a read in between to clear the first.
    push(close);
    machine.PumpEvents();
    EXPECT_TRUE(machine.ReadCloseRequest());
    EXPECT_FALSE(machine.ReadCloseRequest()) << "a read clears it";
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    machine.PumpEvents();
    EXPECT_TRUE(machine.ReadCloseRequest());
}

// F11 is the window's: full screen and back, the key's own repeat ignored. It counts as no
// press of any kind and leaves the presses around it as they were.
TEST_F(SdlTest, F11SwitchesToTheFullScreenAndBackAndCountsNoPress) {
    SdlPlatform& machine = Open();
    machine.PumpEvents();
    for (Key key : {Key::LeftButton, Key::RightButton, Key::Escape}) machine.ReadPresses(key);
    ASSERT_FALSE(machine.FullScreen());

    auto type = [&](SDL_Keycode sym, bool repeat) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = sym;
        key.key.repeat = repeat ? 1 : 0;
        ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
    };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // The click, F11 and Escape are queued together and handled by one PumpEvents, so the switch
    // takes place with a press on either side of it.
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    type(SDLK_F11, false);
    type(SDLK_ESCAPE, false);
    machine.PumpEvents();
    EXPECT_TRUE(machine.FullScreen());
    EXPECT_EQ(machine.ReadPresses(Key::LeftButton), 1) << "a press before F11 is kept";
    EXPECT_EQ(machine.ReadPresses(Key::RightButton), 0);
    EXPECT_EQ(machine.ReadPresses(Key::Escape), 1) << "Escape after F11 still counts";

    type(SDLK_F11, true);  // held: the keyboard's repeat
    machine.PumpEvents();
    EXPECT_TRUE(machine.FullScreen()) << "a repeat does not switch back";
    type(SDLK_F11, false);
    machine.PumpEvents();
    EXPECT_FALSE(machine.FullScreen());
    // Two more F11 events, one of them a repeat, have been handled since the last reads, and none
    // of the three counts may have moved.
    for (Key key : {Key::LeftButton, Key::RightButton, Key::Escape})
        EXPECT_EQ(machine.ReadPresses(key), 0) << static_cast<int>(key);
}

// What SDL sends as the pointer leaves the window: a last motion pushed back
// onto the edge, even when the pointer stood there already, then the leaving.
// With a button held the pointer is followed outside, and the leaving comes
// only after the release.
TEST_F(SdlTest, ThePointerLeavingTheWindowKeepsItsLastPositionInside) {
    // With no button held, a motion onto the outermost row or column just before the leaving is
    // taken back: from (32, 32) to (32, 0) reads (32, 32) again. With a button held it stands, so
    // (895, 32) stays. The window is 896 x 768, hence 895 and 767 as the far edges.
    struct Case {
        const char* how;
        int fromX, fromY;  // the last position inside
        int edgeX, edgeY;  // the motion right before the leaving
        uint32_t buttons;  // held during both motions
        int x, y;          // the position afterwards
    } cases[] = {
        {"over the top", 32, 32, 32, 0, 0, 32, 32},
        {"over the left edge", 40, 300, 0, 300, 0, 40, 300},
        {"over the bottom", 448, 720, 448, 767, 0, 448, 720},
        {"over the right edge", 864, 32, 895, 32, 0, 864, 32},
        {"from the top row itself", 32, 0, 32, 0, 0, 32, 0},
        {"held: followed outside", 32, 32, 32, -40, SDL_BUTTON_LMASK, 32, -40},
        {"held: followed onto the edge", 800, 32, 895, 32, SDL_BUTTON_LMASK, 895, 32},
        {"a leaving after a motion inside", 32, 32, 40, 40, 0, 40, 40},
    };
    SdlPlatform& machine = Open();
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
    auto motion = [&](int x, int y, uint32_t buttons) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = buttons;
        push(event);
    };
    for (const Case& c : cases) {
        // The cases share one platform, so each begins with the pointer entering and moving to the
        // middle. A position left over from the case before can't then pass for this one's result.
        SDL_Event enter{};
        enter.type = SDL_WINDOWEVENT;
        enter.window.event = SDL_WINDOWEVENT_ENTER;
        push(enter);
        motion(448, 384, 0);
        motion(c.fromX, c.fromY, c.buttons);
        motion(c.edgeX, c.edgeY, c.buttons);
        SDL_Event leave{};
        leave.type = SDL_WINDOWEVENT;
        leave.window.event = SDL_WINDOWEVENT_LEAVE;
        push(leave);
        machine.PumpEvents();
        EXPECT_EQ(machine.PointerX(), c.x) << c.how;
        EXPECT_EQ(machine.PointerY(), c.y) << c.how;
    }
}

TEST_F(SdlTest, EventsArrivingDuringTheWaitAreCounted) {
    SdlPlatform& machine = Open();
    machine.PumpEvents();
    machine.ReadPresses(Key::Escape);
    // The key is pushed from a second thread about 3 ms in, while the main thread is likely inside
    // a wait. There is no PumpEvents afterwards, so WaitForTick itself has to take the event in.
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&key);
    });
    for (int i = 0; i < 3; ++i) machine.WaitForTick();
    // Needed before the thread object is destroyed, since destroying one that can still be joined
    // ends the program.
    sender.join();
    EXPECT_EQ(machine.ReadPresses(Key::Escape), 1);
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

TEST_F(SdlTest, FrameTimerPacesAt16MsWithoutCatchingUpOrSpinning) {
    SdlPlatform& machine = Open();
    machine.WaitForTick();  // onto the grid
    auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    // Twenty ticks of 16 ms take 320 ms. The lower bound allows for where on the grid the start
    // fell, the upper one for a busy machine.
    for (int i = 0; i < 20; ++i) machine.WaitForTick();
    const double steady = Seconds(start);
    // std::clock counts processor time, which would come close to the elapsed time if the wait
    // were a busy loop.
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    EXPECT_GT(steady, 0.300);
    EXPECT_LT(steady, 0.500);
    EXPECT_LT(cpu, steady * 0.5) << "the wait sleeps";

    // A 100 ms frame: the next wait returns at once, the one after waits for
    // a fresh tick (a catch-up timer would return at once six more times).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    start = std::chrono::steady_clock::now();
    machine.WaitForTick();
    // The limit is below one 16 ms tick, so a wait that slept for a whole new tick would fail.
    EXPECT_LT(Seconds(start), 0.012) << "returns at once, without a sleep of its own";
    start = std::chrono::steady_clock::now();
    // The first of these may last for any part of a tick, depending on the grid, so two are timed:
    // together they must take more than one full tick.
    machine.WaitForTick();
    machine.WaitForTick();
    EXPECT_GT(Seconds(start), 0.016);
}

TEST_F(SdlTest, ClockStartsNearZeroAndRandomNumbersCoverTheInclusiveRange) {
    SdlPlatform& machine = Open();
    const int32_t first = machine.Millis();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // One millisecond is allowed off the 20, because the clock gives whole milliseconds.
    EXPECT_GE(machine.Millis() - first, 19);

    std::set<int> seen;
    // The range -2 to 3 has six values. With 2000 even draws the chance of missing one is
    // negligible, so a missing value means that a bound is left out.
    for (int i = 0; i < 2000; ++i) {
        const int value = machine.RandomInt(3, -2);  // bounds in either order
        ASSERT_GE(value, -2);
        ASSERT_LE(value, 3);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(machine.RandomInt(7, 7), 7);
}

TEST_F(SdlTest, SoundsPlayOnNewChannelsAndFinish) {
    // 2205 samples at 22050 a second.
    WriteBytes("Data/sfx/tone.ogg", EncodeTone(1, 22050, 2205));  // 0.1 s
    WriteBytes("Data/sfx/junk.ogg", std::vector<uint8_t>(500, 'x'));
    SdlPlatform& machine = Open();
    ASSERT_TRUE(machine.HasAudioDevice()) << "SDL's dummy audio driver should open";
    std::string error;
    const SoundId tone = machine.LoadSound("Data\\sfx\\tone.ogg", &error);
    ASSERT_GE(tone, 0) << error;
    EXPECT_EQ(machine.LoadSound("Data\\sfx\\junk.ogg", &error), -1);
    EXPECT_EQ(machine.LoadSound("Data\\sfx\\none.ogg", &error), -1);

    const int a = machine.PlaySound(tone);
    machine.SetChannelVolume(a, 2.0f / 3.0f);
    const int b = machine.PlaySound(tone);
    EXPECT_GT(b, a);
    // Both voices count as playing even before Show has started them.
    EXPECT_EQ(machine.PlayingVoices(), 2u);
    machine.Show();  // the frame's sounds start
    const auto start = std::chrono::steady_clock::now();
    // The time limit keeps a voice that doesn't end from hanging the test; the check after the
    // loop then fails instead.
    while (machine.PlayingVoices() > 0 && Seconds(start) < 3.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(machine.PlayingVoices(), 0u) << "finished voices are dropped";
    machine.SetChannelVolume(a, 0.5f);  // finished: harmless
    machine.SetChannelVolume(9999, 0.5f);
    // The number still rises after the earlier voices have ended: a channel number isn't used
    // again, so an old one can't reach a new sound.
    EXPECT_GT(machine.PlaySound(tone), b);
}

TEST_F(SdlTest, WithoutAnAudioDeviceSoundsLoadAndPlaySilently) {
    WriteBytes("Data/sfx/tone.ogg", EncodeTone(2, 44100, 4410));
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    // The 1 overwrites the driver that SetUp made sure was set, which is also why restoring it
    // below needs no case for an unset variable. It must come before Open().
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Capturing starts before the window opens, so a message about the failed audio device would
    // be caught too.
    testing::internal::CaptureStderr();
    SdlPlatform& machine = Open();
    std::string error;
    const SoundId tone = machine.LoadSound("Data\\sfx\\tone.ogg", &error);
    const int a = machine.PlaySound(tone);
    machine.SetChannelVolume(a, 1.0f / 3.0f);
    const int b = machine.PlaySound(tone);
    machine.Show();
    const std::string printed = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);

    EXPECT_FALSE(machine.HasAudioDevice());
    EXPECT_GE(tone, 0) << error;
    // Channel numbers go on rising without a device, so callers need no separate path for silence.
    EXPECT_GT(b, a);
    EXPECT_EQ(printed, "") << "silence is not reported";
}

TEST_F(SdlTest, ChangeToProgramFolderMovesToTheTestProgramsFolder) {
    // Made directly, without Open(): the move needs no window. TearDown brings the process back to
    // its old working folder.
    SdlPlatform machine;
    std::string error;
    // The test program has no Data/ beside it; the move happens all the same.
    EXPECT_FALSE(machine.ChangeToProgramFolder(&error));
    EXPECT_NE(error.find("Data/gfx"), std::string::npos) << error;
    char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr);
    // SDL's base path ends with a separator, and parent_path takes that off: "/a/b/" becomes
    // "/a/b", the form current_path returns.
    EXPECT_EQ(fs::current_path(), fs::path(base).parent_path());
    // SDL allocated this string and leaves it to the caller to free.
    SDL_free(base);
}

}  // namespace
}  // namespace tav
