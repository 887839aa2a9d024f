// The shipped Data folder: every picture, sound and level the game loads is there, decodes,
// and has the shape the game relies on (frame grids, sizes, levels, sound format).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/decode.h"

namespace tav {
namespace {

// An absolute or build-relative root from the build's macro, so the tests need no change to the
// program folder as the game does.
const std::string kData = std::string(TAV_SOURCE_DIR) + "/Data/";

// A missing file is recorded as a failure but does not stop the test; the result is then empty and
// goes on to the decoder.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed decode does not end the test either, so callers check the size before they read pixels
// or divide by it.
DecodedImage LoadImage(const std::string& name) {
    DecodedImage image;
    std::string error;
    EXPECT_TRUE(DecodePng(ReadBytes(kData + "gfx/" + name), &image, &error))
        << name << ": " << error;
    return image;
}

struct Pixel {
    int r, g, b, a;
};

Pixel At(const DecodedImage& image, int x, int y) {
    // Four bytes per pixel, row after row: in a picture 64 wide, (1, 2) starts at (2 * 64 + 1) * 4
    // = 516. There is no range check, so the caller must keep x and y inside the picture.
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Frame n of a 64 x 64 grid, read left to right, then top to bottom, as the game cuts it.
std::vector<uint8_t> Frame(const DecodedImage& image, int n) {
    // In a sheet 256 wide, frame 5 has 4 columns to count with and starts at (64, 64). A width
    // below 64 would make columns 0 and the next line divide by zero. The result is 64 * 64 * 4 =
    // 16384 bytes.
    const int columns = image.width / 64;
    const int x0 = (n % columns) * 64, y0 = (n / columns) * 64;
    std::vector<uint8_t> cell;
    for (int y = y0; y < y0 + 64; ++y) {
        const auto row = image.rgba.begin() + (static_cast<size_t>(y) * image.width + x0) * 4;
        cell.insert(cell.end(), row, row + 64 * 4);
    }
    return cell;
}

// How many of the frame's pixels differ clearly between two frames.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // A pixel counts once if its largest channel difference, alpha included, is above 24. The
    // bytes widen to int before the subtraction, so a negative difference cannot wrap. Both frames
    // must have the same size, as the loop runs over the first.
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int diff = 0;
        for (int c = 0; c < 4; ++c) diff = std::max(diff, std::abs(a[i + c] - b[i + c]));
        count += diff > 24;
    }
    return count;
}

TEST(ShippedPictures, MultiFrameSheetsAreExactGridsOfTheirFrameCount) {
    struct Sheet {
        const char* name;
        int frames;
    } sheets[] = {{"TileSet.png", 16}, {"colors6x64.png", 6}, {"XOk.png", 8},
                  {"Exit.png", 2},     {"Trash.png", 2},      {"snd.png", 8}};
    for (const Sheet& s : sheets) {
        const DecodedImage image = LoadImage(s.name);
        ASSERT_GT(image.width, 0) << s.name;
        EXPECT_EQ(image.width % 64, 0) << s.name;
        EXPECT_EQ(image.height % 64, 0) << s.name;
        EXPECT_EQ((image.width / 64) * (image.height / 64), s.frames) << s.name;
        // Drawn on transparency: the corners of every frame are clear, so the frames
        // sit on the white window as rounded shapes, not squares.
        const int columns = image.width / 64;
        // The guard on columns is needed because the checks above let the test go on: a sheet
        // narrower than 64 would give 0 and n % columns would divide by zero.
        for (int n = 0; n < s.frames && columns > 0; ++n) {
            const int x = (n % columns) * 64, y = (n / columns) * 64;
            EXPECT_EQ(At(image, x, y).a, 0) << s.name << " frame " << n;
            // The last pixel of the frame; together with the first one this tests two opposite
            // corners.
            EXPECT_EQ(At(image, x + 63, y + 63).a, 0) << s.name << " frame " << n;
        }
    }
}

TEST(ShippedPictures, EveryFaceAndEveryColourIsDifferent) {
    const DecodedImage tiles = LoadImage("TileSet.png");
    const DecodedImage colours = LoadImage("colors6x64.png");
    // Comparing areas allows different layouts, such as 1024 x 64 or 256 x 256, and stops the test
    // before Frame could read past a smaller picture.
    ASSERT_EQ(tiles.width * tiles.height, 16 * 64 * 64);
    ASSERT_EQ(colours.width * colours.height, 6 * 64 * 64);
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b)
            EXPECT_GT(DifferingPixels(Frame(tiles, a), Frame(tiles, b)), 150)
                << "faces " << a << ", " << b;
    // Colours must differ in more than 1000 of a frame's 4096 pixels, about a quarter, because
    // they cover the tile; faces need just over 150, since their drawings may share most of the
    // area.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_GT(DifferingPixels(Frame(colours, a), Frame(colours, b)), 1000)
                << "colours " << a << ", " << b;
}

TEST(ShippedPictures, TheColourOverlayLetsTheFaceShowThrough) {
    // Drawn over a face: the middle must be a translucent wash, not paint.
    const DecodedImage colours = LoadImage("colors6x64.png");
    // The exact width matters here: the loop finds each frame at n * 64 along a single row.
    ASSERT_EQ(colours.width, 6 * 64);
    for (int n = 0; n < 6; ++n) {
        const Pixel middle = At(colours, n * 64 + 32, 32);
        EXPECT_GT(middle.a, 40) << "colour " << n;
        EXPECT_LT(middle.a, 200) << "colour " << n;
    }
}

TEST(ShippedPictures, ButtonsChangeVisiblyUnderThePointer) {
    // The frame pairs the game passes to Button. The volume button's hover frame is its level plus
    // 4.
    struct Pair {
        const char* name;
        int plain, hover;
    } pairs[] = {{"XOk.png", 0, 1},  {"XOk.png", 2, 3},   {"XOk.png", 4, 5}, {"XOk.png", 6, 7},
                 {"Exit.png", 0, 1}, {"Trash.png", 0, 1}, {"snd.png", 0, 4}, {"snd.png", 1, 5},
                 {"snd.png", 2, 6},  {"snd.png", 3, 7}};
    for (const Pair& p : pairs) {
        const DecodedImage image = LoadImage(p.name);
        // Frame needs hover + 1 whole cells: pair 6 and 7 needs eight, or 32768 pixels.
        ASSERT_GE(image.width * image.height, 64 * 64 * (p.hover + 1)) << p.name;
        EXPECT_GT(DifferingPixels(Frame(image, p.plain), Frame(image, p.hover)), 800)
            << p.name << " frames " << p.plain << "/" << p.hover;
    }
    // The four volume levels look different from one another.
    const DecodedImage volume = LoadImage("snd.png");
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GT(DifferingPixels(Frame(volume, a), Frame(volume, b)), 40) << a << ", " << b;
}

TEST(ShippedPictures, TheJokerIsLightGreySoTheGameCanTintIt) {
    const DecodedImage joker = LoadImage("Spezial.png");
    ASSERT_EQ(joker.width, 64);
    ASSERT_EQ(joker.height, 64);
    double weighted = 0, weight = 0;
    int coloured = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Pixel p = At(joker, x, y);
            // Fully clear pixels are skipped, as their stored colour cannot be seen.
            if (p.a == 0) continue;
            // Grey only: a tint then shows exactly the joker's colour.
            coloured += p.r != p.g || p.g != p.b;
            // Weighted by alpha, so faint edge pixels count for little. Red alone is enough,
            // because the check on coloured requires all three channels to be equal.
            weighted += p.r * p.a;
            weight += p.a;
        }
    EXPECT_EQ(coloured, 0);
    // Stops a fully transparent picture before the division below.
    ASSERT_GT(weight, 0);
    EXPECT_GT(weighted / weight, 160.0);
}

TEST(ShippedPictures, SingleFramePicturesHaveTheirOwnSizes) {
    // The glow reaches beyond the 64-pixel tile it lies under and fades out at its edge.
    const DecodedImage glow = LoadImage("Schein.png");
    EXPECT_GT(glow.width, 64);
    EXPECT_GT(glow.height, 64);
    EXPECT_LE(glow.width, 128);
    EXPECT_LE(glow.height, 128);
    // An undecoded picture may have no pixels to read, and the size checks above do not end the
    // test.
    if (glow.width > 0) {
        EXPECT_EQ(At(glow, 0, 0).a, 0);
        EXPECT_GT(At(glow, glow.width / 2, glow.height / 2).a, 200);
    }

    // The instructions are centred at (448, 153.6) on the title screen: they must keep off
    // the 64-pixel corner buttons and end above the first demonstration row (y = 275).
    const DecodedImage instructions = LoadImage("Steuerung.png");
    ASSERT_GT(instructions.width, 0);
    // The picture is drawn around its centre, so half its size lies on each side. A width of 768
    // gives left = 64 and right = 832, just clear of both corner buttons.
    const double left = 448 - instructions.width / 2.0, right = 448 + instructions.width / 2.0;
    const double top = 153.6 - instructions.height / 2.0,
                 bottom = 153.6 + instructions.height / 2.0;
    // Being clear in one direction is enough: a picture wider than 768 passes if its top is at 64
    // or lower, which allows a height of up to 179.
    EXPECT_TRUE(left >= 64 || top >= 64) << "covers the exit button";
    EXPECT_TRUE(right <= 832 || top >= 64) << "covers the volume button";
    // With the centre at 153.6 this limits the height to 242 pixels.
    EXPECT_LE(bottom, 275.0);
    EXPECT_GE(top, 0.0);
}

DecodedSound LoadSound(const std::string& name) {
    DecodedSound sound;
    std::string error;
    EXPECT_TRUE(DecodeOgg(ReadBytes(kData + "sfx/" + name), &sound, &error))
        << name << ": " << error;
    return sound;
}

TEST(ShippedSounds, AreShortMonoAndAudibleWithoutClipping) {
    for (const char* name :
         {"ButtonHit.ogg", "ButtonPit.ogg", "erease.ogg", "trash.ogg", "mhmh.ogg", "setz.ogg"}) {
        const DecodedSound s = LoadSound(name);
        EXPECT_EQ(s.channels, 1) << name;
        EXPECT_TRUE(s.rate == 44100 || s.rate == 48000) << name << ": " << s.rate;
        // Ends the test before the division by the rate.
        ASSERT_GT(s.rate, 0) << name;
        // Samples divided by rate is the length for one channel, which the check on channels above
        // demands.
        const double seconds = static_cast<double>(s.samples.size()) / s.rate;
        EXPECT_GT(seconds, 0.02) << name;
        EXPECT_LT(seconds, 1.5) << name;
        int peak = 0;
        double energy = 0;
        for (int16_t v : s.samples) {
            // Widened first because -32768 has no positive counterpart in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            energy += static_cast<double>(v) * v;
        }
        // Decibels below full scale: the upper limit of -3 is a peak of about 23200, the lower
        // limit of -20 one of about 3277. The floor of 1 keeps silence from taking the logarithm
        // of 0.
        const double peakDb = 20 * std::log10(std::max(peak, 1) / 32768.0);
        // Energy is a sum of squares, so the factor is 10 and not 20, and the reference is squared
        // too. The limit of -40 is an effective value of about 328. The inner floor avoids
        // dividing by 0 for an empty sound, the outer one the logarithm of 0.
        const double rmsDb =
            10 * std::log10(std::max(energy / std::max<size_t>(s.samples.size(), 1), 1.0) /
                            (32768.0 * 32768.0));
        EXPECT_LE(peakDb, -3.0) << name << " clips too close to full scale";
        EXPECT_GT(peakDb, -20.0) << name << " is nearly silent";
        EXPECT_GT(rmsDb, -40.0) << name << " is nearly silent";
    }
}

TEST(ShippedLevels, AreEightLinesOfThirteenCellsWithTargetsButNoFullLine) {
    std::vector<int> targets;  // in play order: 001 ... 013, then 000
    for (int k = 1; k <= 14; ++k) {
        // The same remainder as in StartNextLevel: 1 to 13 stay as they are and 14 becomes 0.
        const int number = k % 14;
        char name[32];
        std::snprintf(name, sizeof name, "Level/%03d.txt", number);
        const std::vector<uint8_t> bytes = ReadBytes(kData + name);
        const std::string text(bytes.begin(), bytes.end());

        std::vector<std::string> lines;
        size_t start = 0;
        // Cuts the text after every LF. Text behind the last LF is not added as a line, but leaves
        // start short of the end, which the next check reports. A CR would stay in its line and
        // make it 14 characters long.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << name << ": the last line must end with LF";
        ASSERT_EQ(lines.size(), 8u) << name;

        int count = 0;
        std::vector<int> perColumn(13, 0);
        for (const std::string& line : lines) {
            // Must end the test, because the loop below reads 13 characters of the line.
            ASSERT_EQ(line.size(), 13u) << name << ": " << line;
            EXPECT_EQ(line.find_first_not_of("01"), std::string::npos) << name << ": " << line;
            const auto inRow = std::count(line.begin(), line.end(), '1');
            EXPECT_LT(inRow, 13) << name << ": a full row of targets";
            count += static_cast<int>(inRow);
            for (int c = 0; c < 13; ++c) perColumn[c] += line[c] == '1';
        }
        for (int c = 0; c < 13; ++c) EXPECT_LT(perColumn[c], 8) << name << ": full column " << c;
        // The play screen moves on as soon as targetsLeft is 0, so a level without targets would
        // count as finished at once.
        EXPECT_GT(count, 0) << name;
        targets.push_back(count);
    }
    // The levels grow harder in play order; the last one played, 000, has the most targets.
    ASSERT_EQ(targets.size(), 14u);
    // Index i holds level (i + 1) % 14, so the last step, i = 13, compares level 0 with level 13.
    // Equal counts are allowed.
    for (size_t i = 1; i < targets.size(); ++i)
        EXPECT_GE(targets[i], targets[i - 1]) << "level " << (i + 1) % 14 << " after " << i;
    EXPECT_EQ(*std::max_element(targets.begin(), targets.end()), targets.back());
}

}  // namespace
}  // namespace tav
