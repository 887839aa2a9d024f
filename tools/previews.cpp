/*
 * Loads the nine finished pictures once, lays their frames out on white canvases saved as PNG
 * files, and prints how far apart the six tile colours look. WritePreviews builds the Pictures,
 * which throws on an unreadable picture before any page is written, then lends them read-only to
 * each page. The pages place frames by their centres through Sheet::Draw; the colour report
 * renders sample tiles and measures those. Level patterns come straight from their text files, so
 * both the pictures, at 64 pixels a cell, and the levels must be written first.
 */
#include "tools/previews.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/canvas.h"

namespace tav::assets {

namespace {

constexpr Rgb kWhite = {1, 1, 1};

// A picture file read back and cut into frames as the game does.
class Sheet {
public:
    explicit Sheet(const std::string& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {
        // Cairo hands back an error surface, not null, for a missing or damaged file, so the
        // status is the only sign of failure.
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot read " + path);
    }
    ~Sheet() { cairo_surface_destroy(surface_); }
    // Each Sheet owns its surface; a copy would destroy the same surface twice.
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    // Frame n of a 64 x 64 grid (or the whole picture when single) centred on (x, y), in
    // the game's drawing colour and alpha, sampled nearest as the game does.
    void Draw(cairo_t* cr, int frame, double x, double y, Rgb tint = kWhite, double alpha = 1,
              bool single = false) const {
        // Frames count along the rows: in a picture 256 wide, frame 6 has column 2 and row 1, so
        // its cell starts at (128, 64). With single the whole picture is the one cell and frame
        // must be 0. A picture narrower than 64 needs single, or columns would be 0 and divide by
        // zero.
        const int fw = single ? width() : 64, fh = single ? height() : 64;
        const int columns = width() / fw;
        const int sx = (frame % columns) * fw, sy = (frame / columns) * fh;
        cairo_surface_t* source = surface_;
        const bool tinted = tint.r != 1 || tint.g != 1 || tint.b != 1;
        // White leaves the colours as they are and uses the sheet itself. Any other tint makes a
        // new surface that this call must release at the end.
        if (tinted) source = TintedCopy(surface_, tint);
        cairo_save(cr);
        const double left = x - fw / 2.0, top = y - fh / 2.0;
        // The clip keeps neighbouring frames out, because the source below is the whole sheet,
        // shifted so that the cell's corner lands on (left, top).
        cairo_rectangle(cr, left, top, fw, fh);
        cairo_clip(cr);
        cairo_set_source_surface(cr, source, left - sx, top - sy);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        if (tinted) cairo_surface_destroy(source);
    }

    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

struct Pictures {
    // Members load in the order they are declared below; if one throws, those already loaded are
    // released again.
    explicit Pictures(const std::string& gfx)
        : tiles(gfx + "/TileSet.png"),
          colours(gfx + "/colors6x64.png"),
          joker(gfx + "/Spezial.png"),
          glow(gfx + "/Schein.png"),
          buttons(gfx + "/XOk.png"),
          exit(gfx + "/Exit.png"),
          trash(gfx + "/Trash.png"),
          volume(gfx + "/snd.png"),
          instructions(gfx + "/Steuerung.png") {}
    Sheet tiles, colours, joker, glow, buttons, exit, trash, volume, instructions;

    void Piece(cairo_t* cr, int face, int colour, double x, double y) const {
        tiles.Draw(cr, face, x, y);
        colours.Draw(cr, colour, x, y);
    }
    // The glow goes first so that the piece covers its middle; pulse is the glow's alpha and
    // leaves the piece opaque.
    void Target(cairo_t* cr, int face, int colour, double x, double y, double pulse) const {
        glow.Draw(cr, 0, x, y, kWhite, pulse, true);
        Piece(cr, face, colour, x, y);
    }
    void Joker(cairo_t* cr, Rgb tint, double x, double y, double alpha = 1) const {
        joker.Draw(cr, 0, x, y, tint, alpha, true);
    }
};

void FillWhite(cairo_t* cr) {
    SetColour(cr, kWhite);
    cairo_paint(cr);
}

void Label(cairo_t* cr, const std::string& text, double x, double y) {
    SetFont(cr, Weight::Bold, 13);
    SetColour(cr, {0.35, 0.35, 0.4});
    TextAt(cr, text, x, y);
}

// The board's grid lines: one pixel, grey 136, on pixel centres.
void Grid(cairo_t* cr, int left, int top, int cols, int rows) {
    SetColour(cr, FromBytes(136, 136, 136));
    cairo_set_line_width(cr, 1);
    // One line more than there are cells, to close the far edge. The half pixel makes a one-pixel
    // stroke fill exactly one pixel column instead of greying two, and the extra 1 in the length
    // fills the last corner pixel.
    for (int c = 0; c <= cols; ++c) {
        cairo_move_to(cr, left + 64 * c + 0.5, top);
        cairo_line_to(cr, left + 64 * c + 0.5, top + 64 * rows + 1);
    }
    for (int r = 0; r <= rows; ++r) {
        cairo_move_to(cr, left, top + 64 * r + 0.5);
        cairo_line_to(cr, left + 64 * cols + 1, top + 64 * r + 0.5);
    }
    cairo_stroke(cr);
}

// Text as the game draws scores and the clock: an 18-pixel sans face, centred.
void GameText(cairo_t* cr, const std::string& text, double x, double y) {
    SetFont(cr, Weight::Regular, 18);
    SetColour(cr, {0, 0, 0});
    TextCentred(cr, text, x, y);
}

// A file that cannot be opened gives no lines and no error, so the callers show an empty pattern.
std::vector<std::string> ReadLevel(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Colour-vision simulation (Machado, Oliveira and Fernandes 2009, full severity), applied
// to linear RGB.
using Matrix = std::array<double, 9>;
// The matrices are stored row by row, one row for each resulting channel. Each row sums to 1
// within rounding, so greys and the white ground keep their colour.
constexpr Matrix kProtan = {0.152286, 1.052583,  -0.204868, 0.114503, 0.786281,
                            0.099216, -0.003882, -0.048116, 1.051998};
constexpr Matrix kDeutan = {0.367322, 0.860646,  -0.227968, 0.280085, 0.672501,
                            0.047413, -0.011820, 0.042940,  0.968881};
constexpr Matrix kTritan = {1.255528, -0.076749, -0.178779, -0.078411, 0.930809,
                            0.147602, 0.004733,  0.691367,  0.303900};

double ToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double ToGamma(double v) {
    // The matrices can leave the range: pure green under kProtan gives red 1.052583 and blue
    // -0.048116, which become 1 and 0 here. Without the clamp the bytes packed in SimulateArea
    // would spill into each other.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

Rgb Simulate(const Matrix& m, Rgb c) {
    const double r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    return {ToGamma(m[0] * r + m[1] * g + m[2] * b), ToGamma(m[3] * r + m[4] * g + m[5] * b),
            ToGamma(m[6] * r + m[7] * g + m[8] * b)};
}

// Rewrites every pixel of an opaque-on-white area as seen with a colour-vision deficiency.
void SimulateArea(cairo_surface_t* surface, int x0, int y0, int w, int h, const Matrix& m) {
    // The area is given in surface pixels and must lie inside the surface, as nothing checks it.
    // Cairo needs the flush before its pixels are touched directly and the dirty mark afterwards,
    // or it may work from stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = y0; y < y0 + h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = row[x];
            const Rgb seen = Simulate(
                m, {((p >> 16) & 0xff) / 255.0, ((p >> 8) & 0xff) / 255.0, (p & 0xff) / 255.0});
            auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
            // The alpha is set to full, not carried over; with opaque pixels the premultiplied
            // channels read above are the plain colours.
            row[x] = 0xff000000u | byte(seen.r) << 16 | byte(seen.g) << 8 | byte(seen.b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// CIE L*a*b* of an sRGB colour (D65), for the colour-difference figures.
std::array<double, 3> Lab(Rgb c) {
    const double r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    // The divisors are the white point, so white comes out at about L 100 with a and b near 0.
    // Black takes the straight branch of f, where 16/116 gives L = 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The colour a tile's middle shows: the overlay's pixel over the face's pixel, sampled
// from the written pictures away from the symbol.
Rgb TileMiddle(const Pictures& p, int colour) {
    // The piece fills the probe exactly, and pixel (54, 54) lies 22 right of and below its centre.
    // The white ground keeps the result opaque even where the pictures are translucent.
    Canvas probe(64, 64);
    FillWhite(probe.cr());
    p.Piece(probe.cr(), 0, colour, 32, 32);
    cairo_surface_flush(probe.surface());
    const auto* data = cairo_image_surface_get_data(probe.surface());
    const uint32_t px = reinterpret_cast<const uint32_t*>(
        data + 54 * cairo_image_surface_get_stride(probe.surface()))[54];
    return {((px >> 16) & 0xff) / 255.0, ((px >> 8) & 0xff) / 255.0, (px & 0xff) / 255.0};
}

// Tries all 15 pairs of the six colours for each kind of vision and keeps the smallest
// straight-line distance in Lab. The simulation comes before Lab because it works on RGB. On a tie
// the first pair found stays.
void ReportColourDistances(const Pictures& p) {
    struct Vision {
        const char* name;
        const Matrix* m;
    };
    const Vision visions[] = {
        {"normal", nullptr}, {"protan", &kProtan}, {"deutan", &kDeutan}, {"tritan", &kTritan}};
    for (const Vision& v : visions) {
        double least = 1e9;
        int a = 0, b = 0;
        for (int i = 0; i < 6; ++i)
            for (int j = i + 1; j < 6; ++j) {
                auto seen = [&](int k) {
                    const Rgb c = TileMiddle(p, k);
                    return Lab(v.m ? Simulate(*v.m, c) : c);
                };
                const auto li = seen(i), lj = seen(j);
                const double d = std::hypot(li[0] - lj[0], li[1] - lj[1], li[2] - lj[2]);
                if (d < least) least = d, a = i, b = j;
            }
        std::printf("tile colours, %s vision: closest pair %d/%d, delta E %.1f\n", v.name, a, b,
                    least);
    }
}

// Hands out the current y and moves it past the section: from y = 10, a height of 96 returns 10
// and leaves 106 for the next call.
double SectionTop(double& y, double height) {
    const double top = y;
    y += height;
    return top;
}

void ContactSheet(const Pictures& p, const std::string& dataDir, const std::string& path) {
    // The height is fixed while the sections add up: with instructions 232 high, the last section
    // starts at 1402 and its lower captions stand at 1604. A taller section needs a taller canvas.
    Canvas sheet(1140, 1610);
    cairo_t* cr = sheet.cr();
    FillWhite(cr);
    const double step = 68, x0 = 44;
    double y = 10;

    double top = SectionTop(y, 96);
    Label(cr, "TileSet: the sixteen faces (letters A to P)", 10, top + 14);
    for (int f = 0; f < 16; ++f) p.tiles.Draw(cr, f, x0 + step * f, top + 56);

    top = SectionTop(y, 30 + 6 * step);
    Label(cr, "Every face under every colour (face, then colour overlay)", 10, top + 14);
    for (int c = 0; c < 6; ++c)
        for (int f = 0; f < 16; ++f) p.Piece(cr, f, c, x0 + step * f, top + 56 + step * c);

    top = SectionTop(y, 96);
    Label(cr, "Greyed letter tiles (colour 64, 64, 64) and a name drawn edge to edge", 10,
          top + 14);
    for (int f = 0; f < 8; ++f) p.tiles.Draw(cr, f, x0 + step * f, top + 56, FromBytes(64, 64, 64));
    const std::string name = "PABLO";
    // A letter's frame is its distance from 'A', so only A to P have a tile: P is 15, O is 14.
    for (size_t k = 0; k < name.size(); ++k)
        p.tiles.Draw(cr, name[k] - 'A', 620 + 64.0 * k, top + 56);

    top = SectionTop(y, 120);
    Label(cr,
          "Colour overlays alone | joker plain, tinted (128,0,255), (255,64,0), (0,200,255) | "
          "exploding at alpha 0.6, 0.3 | glow | target at pulse 1 and 0.5",
          10, top + 14);
    double x = x0;
    for (int c = 0; c < 6; ++c, x += step) p.colours.Draw(cr, c, x, top + 64);
    x += 14;
    const Rgb tints[] = {kWhite, FromBytes(128, 0, 255), FromBytes(255, 64, 0),
                         FromBytes(0, 200, 255)};
    for (const Rgb& t : tints) {
        p.Joker(cr, t, x, top + 64);
        x += step;
    }
    p.Joker(cr, FromBytes(200, 170, 40), x, top + 64, 0.6);
    x += step;
    p.Joker(cr, FromBytes(40, 220, 120), x, top + 64, 0.3);
    x += step + 18;
    p.glow.Draw(cr, 0, x, top + 64, kWhite, 1, true);
    x += 104;
    p.Target(cr, 7, 3, x, top + 64, 1.0);
    x += 104;
    p.Target(cr, 2, 0, x, top + 64, 0.5);

    top = SectionTop(y, 30 + 2 * step + 10);
    Label(cr,
          "Colour-vision check, all six colours: normal | protanopia / deuteranopia | tritanopia",
          10, top + 14);
    // Four groups of the same six colours, on faces 0 to 5 at the left and 6 to 11 at the right.
    // The upper left group is left untouched as the normal view.
    for (int row = 0; row < 2; ++row)
        for (int half = 0; half < 2; ++half)
            for (int c = 0; c < 6; ++c)
                p.Piece(cr, c + 6 * half, c, x0 + step * c + half * 470, top + 58 + step * row);
    cairo_surface_flush(sheet.surface());
    // This must follow the drawing, since it rewrites finished pixels. Tiles cover top + 26 to top
    // + 90 in the first row and start at top + 94 in the second, so the two-pixel overlap of the
    // areas falls on white only.
    SimulateArea(sheet.surface(), 470, static_cast<int>(top + 22), 440, 70, kProtan);
    SimulateArea(sheet.surface(), 0, static_cast<int>(top + 22 + step), 460, 70, kDeutan);
    SimulateArea(sheet.surface(), 470, static_cast<int>(top + 22 + step), 440, 70, kTritan);

    top = SectionTop(y, 96);
    Label(cr, "XOk (0-7: discard, OK, instructions, high scores; plain/pointer) | Exit | Trash", 10,
          top + 14);
    for (int f = 0; f < 8; ++f) p.buttons.Draw(cr, f, x0 + step * f, top + 56);
    for (int f = 0; f < 2; ++f) p.exit.Draw(cr, f, x0 + step * (8.4 + f), top + 56);
    for (int f = 0; f < 2; ++f) p.trash.Draw(cr, f, x0 + step * (10.8 + f), top + 56);

    top = SectionTop(y, 96);
    Label(cr, "snd: full, 2/3, 1/3, muted; then the same under the pointer", 10, top + 14);
    for (int f = 0; f < 8; ++f)
        p.volume.Draw(cr, f, x0 + step * (f + (f >= 4 ? 0.4 : 0)), top + 56);

    top = SectionTop(y, 30 + p.instructions.height() + 12);
    Label(cr,
          "Steuerung (" + std::to_string(p.instructions.width()) + " x " +
              std::to_string(p.instructions.height()) + ")",
          10, top + 14);
    p.instructions.Draw(cr, 0, 12 + p.instructions.width() / 2.0,
                        top + 24 + p.instructions.height() / 2.0, kWhite, 1, true);

    top = SectionTop(y, 215);
    Label(cr, "Levels in play order: 001 ... 013, then 000", 10, top + 14);
    for (int k = 0; k < 14; ++k) {
        // Play order starts at 1 and wraps: k = 12 gives 013 and k = 13 gives 000.
        const int number = (k + 1) % 14;
        char file[16];
        std::snprintf(file, sizeof file, "%03d", number);
        const auto lines = ReadLevel(dataDir + "/Level/" + file + ".txt");
        // Seven patterns to a row. Thirteen squares at 9 pixels take 117 of the 156 across; eight
        // rows take 72 of the 92 down, which leaves room for the caption at 86.
        const double lx = 10 + (k % 7) * 156, ly = top + 24 + (k / 7) * 92;
        int targets = 0;
        for (size_t r = 0; r < lines.size(); ++r)
            for (size_t c = 0; c < lines[r].size(); ++c) {
                cairo_rectangle(cr, lx + c * 9, ly + r * 9, 8, 8);
                const bool on = lines[r][c] == '1';
                targets += on;
                SetColour(cr, on ? FromBytes(0xf0, 0xa0, 0x10) : FromBytes(0xe6, 0xe8, 0xec));
                cairo_fill(cr);
            }
        SetFont(cr, Weight::Regular, 11);
        SetColour(cr, kInk);
        TextAt(cr, std::string(file) + ": " + std::to_string(targets) + " targets", lx, ly + 86);
    }
    sheet.WritePng(path);
}

void TitleMock(const Pictures& p, const std::string& path) {
    Canvas screen(896, 768);
    cairo_t* cr = screen.cr();
    FillWhite(cr);
    p.exit.Draw(cr, 0, 32, 32);
    p.volume.Draw(cr, 1, 864, 32);
    p.instructions.Draw(cr, 0, 448, 153.6f, kWhite, 1, true);
    p.buttons.Draw(cr, 2, 448, 720);
    // Cells start at 192 and 275, so their centres are 224 + 64 * c and 307. The first row varies
    // the face under one colour, the second the colour on one face.
    Grid(cr, 192, 275, 8, 1);
    Grid(cr, 192, 428, 8, 1);
    const int rowA[] = {4, 9, 13, 0, 7};
    for (int c = 0; c < 5; ++c) p.Piece(cr, rowA[c], 2, 224 + 64 * c, 307);
    const int rowB[] = {5, 0, 3, 1};
    for (int c = 0; c < 4; ++c) p.Piece(cr, 11, rowB[c], 224 + 64 * c, 460);
    // Drawn after the instructions because it overlaps them: the piece covers y = 32 to 96 and the
    // picture starts at 37.6.
    p.Piece(cr, 6, 2, 448, 64);
    screen.WritePng(path);
}

void PlayMock(const Pictures& p, const std::string& dataDir, const std::string& path) {
    Canvas screen(896, 768);
    cairo_t* cr = screen.cr();
    FillWhite(cr);
    p.exit.Draw(cr, 0, 32, 32);
    p.volume.Draw(cr, 5, 864, 32);
    GameText(cr, "17:42", 224, 64);
    GameText(cr, "1240", 672, 64);
    p.trash.Draw(cr, 0, 448, 720);
    p.buttons.Draw(cr, 0, 96, 32);
    Grid(cr, 32, 128, 13, 8);
    const auto level = ReadLevel(dataDir + "/Level/006.txt");
    unsigned seed = 7;
    // A fixed seed repeats the same sequence each run. The unsigned product wraps harmlessly, and
    // the upper half is used because the low bits of such a generator repeat quickly. A first call
    // with n = 16 gives 52332 % 16 = 12.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % n);
    };
    // The extra bounds keep a short or missing level file from being read past its end.
    for (int r = 0; r < 8 && r < static_cast<int>(level.size()); ++r)
        for (int c = 0; c < 13 && c < static_cast<int>(level[r].size()); ++c)
            if (level[r][c] == '1')
                p.Target(cr, next(16), next(6), 64 + 64 * c, 160 + 64 * r, 0.85);
    // A few placed pieces in a chain of matches, a joker, and a line exploding.
    p.Piece(cr, 3, 1, 64, 608);
    // Neighbours share a face or a colour: 3/1 and 3/4 the face, 3/4 and 10/4 the colour. They are
    // painted after the targets and so cover any in the same cells.
    p.Piece(cr, 3, 4, 128, 608);
    p.Piece(cr, 10, 4, 192, 608);
    p.Joker(cr, FromBytes(128, 0, 255), 256, 608);
    p.Piece(cr, 10, 0, 320, 608);
    // Column 12 of the board, x = 64 + 64 * 12. The tint stays within a byte down to the last row,
    // (235, 233, 45).
    for (int r = 0; r < 8; ++r)
        p.Joker(cr, FromBytes(60 + 25 * r, 128 + 15 * r, 255 - 30 * r), 832, 160 + 64 * r, 0.55);
    p.Piece(cr, 14, 5, 448, 64);
    screen.WritePng(path);
}

void NameEntryMock(const Pictures& p, const std::string& path) {
    Canvas screen(896, 768);
    cairo_t* cr = screen.cr();
    FillWhite(cr);
    p.exit.Draw(cr, 0, 32, 32);
    p.volume.Draw(cr, 3, 864, 32);
    p.glow.Draw(cr, 0, 448, 92.16f, kWhite, 0.8, true);
    p.buttons.Draw(cr, 7, 448, 92.16f);
    GameText(cr, "23150", 448, 168.96f);
    const std::string name = "CAB";
    // Centres the name on x = 448: three letters stand at 384, 448 and 512.
    for (size_t k = 0; k < name.size(); ++k)
        p.tiles.Draw(cr, name[k] - 'A', 448 + 64.0 * k - 32.0 * (name.size() - 1), 230);
    for (int i = 0; i < 16; ++i) p.tiles.Draw(cr, i, 340 + 72 * (i % 4), 345 + 72 * (i / 4));
    p.buttons.Draw(cr, 1, 716, 453);
    p.buttons.Draw(cr, 2, 448, 720);
    // A second, greyed copy of the grid shows the look with five letters typed.
    for (int i = 0; i < 4; ++i)
        p.tiles.Draw(cr, i, 90 + 72 * (i % 2), 600 + 72 * (i / 2), FromBytes(64, 64, 64));
    p.buttons.Draw(cr, 2, 806, 720, FromBytes(64, 64, 64));
    screen.WritePng(path);
}

}  // namespace

void WritePreviews(const std::string& dataDir, const std::string& outDir) {
    const Pictures pictures(dataDir + "/gfx");
    ContactSheet(pictures, dataDir, outDir + "/contact_sheet.png");
    TitleMock(pictures, outDir + "/mock_title.png");
    PlayMock(pictures, dataDir, outDir + "/mock_play.png");
    NameEntryMock(pictures, outDir + "/mock_name_entry.png");
    ReportColourDistances(pictures);
}

}  // namespace tav::assets
