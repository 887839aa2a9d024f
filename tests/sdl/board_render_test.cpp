// The play board with the game's own pictures, drawn by the real SDL platform
// offscreen and read back. The frame is compared with one composed here from
// the decoded PNGs, so a tile one pixel off its cell, a lost grid pixel or a
// wrong tint shows. The frame is also saved as a PNG to look at: in the folder
// named by TAV_SHOT_DIR, else in the folder the test was started from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/decode.h"
#include "platform/sdl/sdl_platform.h"
#include "rules/board.h"
#include "rules/piece.h"
#include "shell/frame_loop.h"
#include "tests/test_media.h"
#include "ui/globals.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 896, kH = 768;
constexpr int kLeft = 32, kTop = 128, kCols = 13, kRows = 8, kCell = 64;
constexpr int kGrey = 136;
// Blending is done by the renderer in 8 bits; allow its rounding, no more.
constexpr int kTolerance = 3;

struct Rgb {
    float r = 255, g = 255, b = 255;
};

bool Near(const Rgb& a, const Rgb& b, int tolerance = kTolerance) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

std::string Show(const Rgb& c) {
    return "(" + std::to_string(std::lround(c.r)) + ", " + std::to_string(std::lround(c.g)) + ", " +
           std::to_string(std::lround(c.b)) + ")";
}

// A picture cut into frames the way the game cuts it: 64 x 64 cells left to
// right, top to bottom, or the whole picture as one frame.
struct Sheet {
    DecodedImage image;
    int frameW = 0, frameH = 0, columns = 1;

    // Texel (u, v) of a frame as colour and alpha 0..1.
    Rgb Texel(int frame, int u, int v, float* alpha) const {
        const int x = (frame % columns) * frameW + u, y = (frame / columns) * frameH + v;
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        *alpha = p[3] / 255.0f;
        return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    }
};

Sheet DecodeSheet(const fs::path& file, int frames) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    Sheet sheet;
    std::string error;
    EXPECT_TRUE(DecodePng(bytes, &sheet.image, &error)) << file << ": " << error;
    sheet.frameW = frames > 1 ? kCell : sheet.image.width;
    sheet.frameH = frames > 1 ? kCell : sheet.image.height;
    sheet.columns = std::max(1, sheet.image.width / std::max(1, sheet.frameW));
    return sheet;
}

// A frame composed in floating point with plain alpha blending.
struct Canvas {
    std::vector<Rgb> pixels = std::vector<Rgb>(static_cast<size_t>(kW) * kH);

    Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y) * kW + x]; }
    const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y) * kW + x]; }

    // Lines at every 64th pixel from the board's corner, both ends included.
    void Grid() {
        const Rgb grey{kGrey, kGrey, kGrey};
        for (int c = 0; c <= kCols; ++c)
            for (int y = kTop; y <= kTop + kRows * kCell; ++y) At(kLeft + kCell * c, y) = grey;
        for (int r = 0; r <= kRows; ++r)
            for (int x = kLeft; x <= kLeft + kCols * kCell; ++x) At(x, kTop + kCell * r) = grey;
    }

    // A frame with its top-left corner at (left, top), tinted and faded.
    void Draw(const Sheet& sheet, int frame, int left, int top, Rgb tint, float fade) {
        for (int v = 0; v < sheet.frameH; ++v)
            for (int u = 0; u < sheet.frameW; ++u) {
                float alpha = 0;
                const Rgb texel = sheet.Texel(frame, u, v, &alpha);
                const int x = left + u, y = top + v;
                if (alpha <= 0 || x < 0 || y < 0 || x >= kW || y >= kH) continue;
                const float a = alpha * fade;
                Rgb& dst = At(x, y);
                dst.r = texel.r * tint.r / 255 * a + dst.r * (1 - a);
                dst.g = texel.g * tint.g / 255 * a + dst.g * (1 - a);
                dst.b = texel.b * tint.b / 255 * a + dst.b * (1 - a);
            }
    }
};

// What goes where: sixteen faces in all six colours, a joker and a target,
// each in a cell of its own with empty cells all round it.
struct Placement {
    int face, colour, c, r;
    bool isTarget;
};

std::vector<Placement> Layout() {
    std::vector<Placement> layout;
    int face = 0;
    for (int r = 1; r < kRows; r += 2)
        for (int c = 1; c < kCols; c += 2) {
            if (c == 7 && r == 3) {
                layout.push_back({6, 3, c, r, true});
            } else if (c == 9 && r == 3) {
                layout.push_back({kJokerFace, 0, c, r, false});
            } else if (r < 7) {
                layout.push_back({face, face % 6, c, r, false});
                ++face;
            }
        }
    return layout;
}

// Joker components beyond 0..255, as the colour cycle leaves them; drawn clamped.
constexpr int kJokerRed = 300, kJokerGreen = -40, kJokerBlue = 160;
const Rgb kJokerTint{255, 0, 160};

struct Box {
    int left = kW, top = kH, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "x " << box.left << ".." << box.right << ", y " << box.top << ".." << box.bottom;
}

class BoardRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        oldFolder_ = fs::current_path();
        oldPlatform_ = platform;
        folder_ = fs::temp_directory_path() / ("tav_board_render_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The game reads "Data\gfx\..." from its own folder; lend it the real one.
        fs::create_directory_symlink(fs::path(TAV_SOURCE_DIR) / "Data", folder_ / "Data");
        fs::current_path(folder_);

        ResetAllGlobals();
        machine_ = std::make_unique<SdlPlatform>();
        std::string error;
        ASSERT_TRUE(machine_->OpenWindow("Tavrimo", kW, kH, &error)) << error;
        platform = machine_.get();
        for (auto [handle, path, frames] :
             {std::tuple{&imgTiles, "TileSet.png", 16},
              std::tuple{&imgColours, "colors6x64.png", 6},
              std::tuple{&imgSpecial, "Spezial.png", 1}, std::tuple{&imgGlow, "Schein.png", 1}}) {
            *handle = machine_->LoadImage(std::string("Data\\gfx\\") + path, frames, &error);
            ASSERT_GE(*handle, 0) << path << ": " << error;
        }
        const fs::path gfx = fs::path(TAV_SOURCE_DIR) / "Data" / "gfx";
        tiles_ = DecodeSheet(gfx / "TileSet.png", 16);
        colours_ = DecodeSheet(gfx / "colors6x64.png", 6);
        special_ = DecodeSheet(gfx / "Spezial.png", 1);
        glow_ = DecodeSheet(gfx / "Schein.png", 1);
        ASSERT_EQ(glow_.frameW, 96);
    }

    void TearDown() override {
        ResetAllGlobals();
        imgTiles = imgColours = imgSpecial = imgGlow = -1;
        platform = oldPlatform_;
        machine_.reset();
        fs::current_path(oldFolder_);
        fs::remove_all(folder_);
    }

    // Every piece starts at the top centre, as new pieces do, and flies to its cell.
    void PlacePieces(const std::vector<Placement>& layout) {
        for (const Placement& p : layout) {
            Piece::Create(p.face, p.colour, 448.0f, 64.0f, p.isTarget);
            mainBoard.cells[p.c][p.r] =
                Piece::SendCurrentTo(mainBoard.CellCentreX(p.c), mainBoard.CellCentreY(p.r));
        }
        jokerRed = kJokerRed, jokerGreen = kJokerGreen, jokerBlue = kJokerBlue;
    }

    void DrawFrame() {
        platform->Clear();
        mainBoard.DrawGrid();
        Piece::UpdateAll();
    }

    bool AllLanded() const {
        return std::all_of(pieceList.begin(), pieceList.end(),
                           [](const PieceRef& p) { return p->targetX == kNotFlying; });
    }

    Canvas Grab() {
        std::vector<uint32_t> argb;
        int width = 0, height = 0;
        EXPECT_TRUE(machine_->ReadPixels(&argb, &width, &height));
        EXPECT_EQ(width, kW);
        EXPECT_EQ(height, kH);
        Canvas frame;
        if (width != kW || height != kH) return frame;
        for (size_t i = 0; i < argb.size(); ++i)
            frame.pixels[i] = {static_cast<float>((argb[i] >> 16) & 0xFF),
                               static_cast<float>((argb[i] >> 8) & 0xFF),
                               static_cast<float>(argb[i] & 0xFF)};
        return frame;
    }

    // The frame the game should show, every piece moved by (dx, dy) pixels.
    Canvas Expected(const std::vector<Placement>& layout, int dx = 0, int dy = 0) const {
        Canvas canvas;
        canvas.Grid();
        for (const Placement& p : layout) {
            const int left = kLeft + kCell * p.c + dx, top = kTop + kCell * p.r + dy;
            // At nowMs 900 the glow pulse is at its height: alpha |sin 90°| = 1.
            if (p.isTarget) canvas.Draw(glow_, 0, left - 16, top - 16, {}, 1.0f);
            if (p.face == kJokerFace) {
                canvas.Draw(special_, 0, left, top, kJokerTint, 1.0f);
            } else {
                canvas.Draw(tiles_, p.face, left, top, {}, 1.0f);
                canvas.Draw(colours_, p.colour, left, top, {}, 1.0f);
            }
        }
        return canvas;
    }

    void SaveShot(const Canvas& frame) {
        std::vector<uint32_t> rgba;
        rgba.reserve(frame.pixels.size());
        for (const Rgb& p : frame.pixels)
            rgba.push_back(static_cast<uint32_t>(p.r) << 24 | static_cast<uint32_t>(p.g) << 16 |
                           static_cast<uint32_t>(p.b) << 8 | 0xFF);
        const char* shotDir = std::getenv("TAV_SHOT_DIR");
        const fs::path dir = shotDir && *shotDir ? fs::path(shotDir) : oldFolder_;
        fs::create_directories(dir);
        const fs::path file =
            dir / ("board_render_" + std::string(machine_->RendererName()) + ".png");
        WriteBytes(file.string(), EncodeRgba(kW, kH, rgba));
        std::printf("board frame saved to %s\n", file.c_str());
    }

    std::unique_ptr<SdlPlatform> machine_;
    Sheet tiles_, colours_, special_, glow_;
    Platform* oldPlatform_ = nullptr;
    fs::path folder_, oldFolder_;
};

// Pixels where two frames differ by more than the blending tolerance.
std::vector<std::pair<int, int>> Mismatches(const Canvas& actual, const Canvas& expected) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (!Near(actual.At(x, y), expected.At(x, y))) out.emplace_back(x, y);
    return out;
}

// The box of pixels in [x0, x1) x [y0, y1) clearly drawn over the bare grid;
// the faintest edge of the glow is left out, where rounding could tip it.
Box Ink(const Canvas& frame, const Canvas& bare, int x0, int y0, int x1, int y1) {
    Box box;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (Near(frame.At(x, y), bare.At(x, y), 8)) continue;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    return box;
}

TEST_F(BoardRenderTest, LandedPiecesSitExactlyInTheirCellsBetweenTheGridLines) {
    const std::vector<Placement> layout = Layout();
    ASSERT_EQ(layout.size(), 18u);
    PlacePieces(layout);
    nowMs = 900;
    for (int frame = 0; frame < 100 && !AllLanded(); ++frame) DrawFrame();
    ASSERT_TRUE(AllLanded()) << "every piece lands within 100 frames";
    for (const Placement& p : layout) {
        const PieceRef& piece = mainBoard.cells[p.c][p.r];
        EXPECT_EQ(piece->x, kLeft + kCell * p.c + 32.0f);
        EXPECT_EQ(piece->y, kTop + kCell * p.r + 32.0f);
    }
    DrawFrame();
    const Canvas actual = Grab();
    SaveShot(actual);
    const Canvas expected = Expected(layout);
    Canvas bare;
    bare.Grid();

    // The whole frame, pixel for pixel.
    const auto wrong = Mismatches(actual, expected);
    for (size_t i = 0; i < std::min<size_t>(wrong.size(), 8); ++i) {
        const auto [x, y] = wrong[i];
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Show(actual.At(x, y))
                      << ", expected " << Show(expected.At(x, y));
    }
    EXPECT_EQ(wrong.size(), 0u) << "pixels that differ from the composed frame";
    // The comparison would see the pieces one pixel off in either direction.
    EXPECT_GT(Mismatches(actual, Expected(layout, 1, 0)).size(), 2000u);
    EXPECT_GT(Mismatches(actual, Expected(layout, 0, -1)).size(), 2000u);

    // Grid lines: every pixel no piece was drawn over is grey 136, end pixels
    // included; one pixel beyond each end is white.
    const Rgb grey{kGrey, kGrey, kGrey}, white{};
    int bareGrid = 0, allGrid = 0, notGrey = 0;
    for (int y = kTop; y <= kTop + kRows * kCell; ++y)
        for (int x = kLeft; x <= kLeft + kCols * kCell; ++x) {
            if ((x - kLeft) % kCell != 0 && (y - kTop) % kCell != 0) continue;
            ++allGrid;
            if (!Near(expected.At(x, y), grey, 0)) continue;  // under a piece
            ++bareGrid;
            if (Near(actual.At(x, y), grey, 0)) continue;
            if (++notGrey <= 4)
                ADD_FAILURE() << "grid pixel (" << x << ", " << y << ") is "
                              << Show(actual.At(x, y));
        }
    EXPECT_EQ(notGrey, 0) << "bare grid pixels that are not grey 136";
    EXPECT_GT(bareGrid, allGrid * 3 / 4) << "most of the grid is left bare";
    auto expectPixel = [&](int x, int y, const Rgb& colour) {
        EXPECT_TRUE(Near(actual.At(x, y), colour, 0))
            << "(" << x << ", " << y << ") is " << Show(actual.At(x, y));
    };
    for (auto [x, y] :
         {std::pair{32, 128}, {864, 128}, {32, 640}, {864, 640}, {448, 128}, {32, 384}})
        expectPixel(x, y, grey);
    for (auto [x, y] : {std::pair{31, 128},
                        {32, 127},
                        {865, 128},
                        {864, 127},
                        {31, 640},
                        {32, 641},
                        {865, 640},
                        {864, 641}})
        expectPixel(x, y, white);

    // Each tile's ink stays inside its cell's 64 x 64 square and fills the same
    // box as the composed tile; the glow of the target reaches 16 pixels beyond.
    for (const Placement& p : layout) {
        SCOPED_TRACE(::testing::Message() << "cell " << p.c << ", " << p.r << " face " << p.face);
        const int left = kLeft + kCell * p.c, top = kTop + kCell * p.r;
        const Box ink = Ink(actual, bare, left - 32, top - 32, left + 96, top + 96);
        EXPECT_EQ(ink, Ink(expected, bare, left - 32, top - 32, left + 96, top + 96));
        const int reach = p.isTarget ? 16 : 0;
        EXPECT_GE(ink.left, left - reach);
        EXPECT_GE(ink.top, top - reach);
        EXPECT_LE(ink.right, left + 63 + reach);
        EXPECT_LE(ink.bottom, top + 63 + reach);
        if (!p.isTarget) continue;
        EXPECT_LT(ink.left, left - 8) << "the glow shows left of the cell";
        EXPECT_GT(ink.right, left + 63 + 8) << "and right of it";
        const Rgb beside = actual.At(left - 4, top + 32);
        EXPECT_GT(beside.r, beside.b + 40) << "the glow is warm: " << Show(beside);
    }

    // The joker is its picture tinted with the clamped colour (255, 0, 160):
    // no green anywhere, where unclamped components would wrap around.
    const Placement joker = *std::find_if(layout.begin(), layout.end(),
                                          [](const Placement& p) { return p.face == kJokerFace; });
    const int jokerLeft = kLeft + kCell * joker.c, jokerTop = kTop + kCell * joker.r;
    int opaque = 0;
    for (int v = 0; v < 64; ++v)
        for (int u = 0; u < 64; ++u) {
            float alpha = 0;
            const Rgb texel = special_.Texel(0, u, v, &alpha);
            if (alpha < 1) continue;
            ++opaque;
            const Rgb tinted{texel.r, 0, texel.b * 160 / 255};
            ASSERT_TRUE(Near(actual.At(jokerLeft + u, jokerTop + v), tinted))
                << "joker texel (" << u << ", " << v << ") is "
                << Show(actual.At(jokerLeft + u, jokerTop + v)) << ", expected " << Show(tinted);
        }
    EXPECT_GT(opaque, 64 * 64 / 2);
}

}  // namespace
}  // namespace tav
