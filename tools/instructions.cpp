/*
 * Draws the help picture: two wide panels on top with the tile slot between them, and four narrow
 * panels below. A panel function paints its background first, then a small scene, then its words
 * through the shared Words. The scenes reuse the tile, joker, glow and button drawings, scaled
 * down from their 64-unit cells, so they follow changes to those. The functions share one context
 * and the order of painting decides what covers what. Colours, widths, caps and joins carry over
 * from one to the next, so each sets what it relies on.
 */
#include "tools/instructions.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/buttons.h"
#include "tools/canvas.h"
#include "tools/tiles.h"

namespace tav::assets {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Rgb kPanel = FromBytes(0xf1, 0xf4, 0xf8);
constexpr Rgb kPanelEdge = FromBytes(0xd2, 0xd9, 0xe2);
constexpr Rgb kGood = FromBytes(0x00, 0x8a, 0x4e);
constexpr Rgb kBurst = FromBytes(0xf0, 0x9a, 0x10);
constexpr double kHeadingSize = 14.5, kBodySize = 13.0, kLineStep = 16.5;

// The title screen puts the tile in hand at the top centre of the window, over this
// picture: (416..480, 32..96) on the screen is this square of the picture.
constexpr double kSlotSize = 64;
// The picture's centre lies at (448, 153.6) on the screen, so its left edge is 448 minus half its
// width, and subtracting that from 416 gives the slot's place in the picture. The slot's middle,
// 32 further on, is then exactly half the width. The numbers must follow the title screen if its
// layout changes.
constexpr double kSlotX = 416 - (448 - kInstructionsWidth / 2.0);
constexpr double kSlotY = 32 - (153.6 - kInstructionsHeight / 2.0);

// The half-unit inset puts the 1-wide outline on whole pixels and keeps it inside the given
// rectangle; drawn on the edge itself it would blur over two rows and be cut at the picture's
// border.
void Panel(cairo_t* cr, double x, double y, double w, double h) {
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 10);
    SetColour(cr, kPanel);
    cairo_fill_preserve(cr);
    SetColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// A heading and body lines, left-aligned at x or centred on x.
void Words(cairo_t* cr, double x, double y, const std::string& heading,
           const std::vector<std::string>& lines, bool centred) {
    // Measures with the font set at the time of the call, so SetFont must come before each use or
    // centred text ends up off centre.
    auto put = [&](const std::string& text, double baseline) {
        const double left = centred ? x - TextWidth(cr, text) / 2 : x;
        TextAt(cr, text, left, baseline);
    };
    SetColour(cr, kInk);
    SetFont(cr, Weight::Bold, kHeadingSize);
    put(heading, y);
    SetFont(cr, Weight::Regular, kBodySize);
    SetColour(cr, kInk, 0.88);
    // The first line sits 19 below the heading's baseline and the others 16.5 apart: a heading at
    // 26 puts three lines at 45, 61.5 and 78.
    for (size_t i = 0; i < lines.size(); ++i) put(lines[i], y + 19 + kLineStep * i);
}

// (x, y) is the top left corner. Dividing by 64 turns the tile's own cell into size units, so
// outlines shrink along with the shape. The colour goes on second, over the finished face.
void MiniTile(cairo_t* cr, double x, double y, double size, int face, int colour) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 64, size / 64);
    DrawTileFace(cr, face, false);
    DrawColourOverlay(cr, colour);
    cairo_restore(cr);
}

// The tint multiplies finished pixels, so the joker is first drawn on a canvas of its own, tinted
// as a copy, and only then painted into the picture.
void MiniJoker(cairo_t* cr, double x, double y, double size, Rgb tint) {
    double density = 1, unused = 1;  // drawn as finely as the picture it goes into
    cairo_surface_get_device_scale(cairo_get_target(cr), &density, &unused);
    // Canvas takes a whole density, so a fractional one is cut down: 1.5 would give 1.
    Canvas joker(64, 64, static_cast<int>(density));
    DrawJoker(joker.cr());
    cairo_surface_t* tinted = TintedCopy(joker.surface(), tint);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 64, size / 64);
    cairo_set_source_surface(cr, tinted, 0, 0);
    // The filter belongs to the current source, so it can only be chosen after the surface has
    // been set. It smooths the joker as it is scaled down.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    // TintedCopy hands over ownership, so the copy is released here, once it has been painted.
    cairo_surface_destroy(tinted);
}

// (cx, cy) is the middle of the tile, not a corner. The glow takes the tile's scale, so it reaches
// past the edges in the same proportion as at full size. It has to be drawn before the tile.
void MiniGlow(cairo_t* cr, double cx, double cy, double tileSize) {
    cairo_save(cr);
    const double scale = tileSize / 64;
    cairo_translate(cr, cx - kGlowSize / 2.0 * scale, cy - kGlowSize / 2.0 * scale);
    cairo_scale(cr, scale, scale);
    DrawGlow(cr);
    cairo_restore(cr);
}

// A round green badge with a tick: "this pair matches".
void Tick(cairo_t* cr, double cx, double cy) {
    // The path must be empty here, as cairo would otherwise draw a line from the last point to the
    // circle. The callers stroke just before.
    cairo_arc(cr, cx, cy, 7.5, 0, 2 * kPi);
    SetColour(cr, kGood);
    cairo_fill_preserve(cr);
    SetColour(cr, {1, 1, 1});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 3.6, cy + 0.2);
    cairo_line_to(cr, cx - 1.0, cy + 2.8);
    cairo_line_to(cr, cx + 3.8, cy - 2.8);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Where the tile in hand appears: a dashed outline with a caption below.
void Slot(cairo_t* cr) {
    // The outline is 3 in from the sides and the bottom of the slot but 6 from the top, which
    // leaves it 58 wide and 55 high.
    const double inset = 3;
    RoundedRect(cr, kSlotX + inset, kSlotY + inset + 3, kSlotSize - 2 * inset,
                kSlotSize - 2 * inset - 3, 9);
    const double dash[] = {4, 3};
    cairo_set_dash(cr, dash, 2, 0);
    SetColour(cr, kInk, 0.35);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    // Dashing would otherwise carry over to the arrow and to the panels drawn after this one.
    cairo_set_dash(cr, nullptr, 0, 0);
    const double cx = kSlotX + kSlotSize / 2;
    // The arrow points up at the slot. Its heights and the caption's are fixed numbers that do not
    // follow kSlotY, while their horizontal place follows kSlotX.
    cairo_move_to(cr, cx, 84);
    cairo_line_to(cr, cx, 65);
    cairo_move_to(cr, cx - 5, 70);
    cairo_line_to(cr, cx, 64);
    cairo_line_to(cr, cx + 5, 70);
    SetColour(cr, kInk, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    SetFont(cr, Weight::Bold, kBodySize);
    SetColour(cr, kInk);
    TextAt(cr, "your tile", cx - TextWidth(cr, "your tile") / 2, 100);
}

void MatchPanel(cairo_t* cr) {
    Panel(cr, 0, 0, 334, 112);
    const double s = 36;
    // The new tile (centre) touches two: one of its colour, one of its symbol.
    MiniTile(cr, 62, 10, s, 4, 4);       // same symbol, other colour
    MiniTile(cr, 26, 10 + s, s, 11, 1);  // same colour, other symbol
    MiniTile(cr, 62, 10 + s, s, 4, 1);   // the new tile
    // One unit larger than the new tile on every side, so the green frame runs around it.
    RoundedRect(cr, 61, 9 + s, s + 2, s + 2, 7);
    SetColour(cr, kGood);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The ticks sit on the middle of the two shared edges: (80, 46) between the new tile and the
    // one above, (62, 64) between it and the one on the left.
    Tick(cr, 62 + s / 2, 10 + s);
    Tick(cr, 62, 10 + s * 1.5);
    Words(cr, 118, 26, "Match every neighbour",
          {"Put your tile next to others.", "Each tile it touches must share",
           "its colour or its symbol: +10."},
          false);
}

// A small four-pointed spark, as thrown off by an exploding line.
void Spark(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx, cy - r);
    // Both control points of a curve are the same point close to the centre, which pulls the edge
    // inwards between two tips. With r = 5 the tips are 5 out and the control points 0.75 along
    // each axis.
    cairo_curve_to(cr, cx + 0.15 * r, cy - 0.15 * r, cx + 0.15 * r, cy - 0.15 * r, cx + r, cy);
    cairo_curve_to(cr, cx + 0.15 * r, cy + 0.15 * r, cx + 0.15 * r, cy + 0.15 * r, cx, cy + r);
    cairo_curve_to(cr, cx - 0.15 * r, cy + 0.15 * r, cx - 0.15 * r, cy + 0.15 * r, cx - r, cy);
    cairo_curve_to(cr, cx - 0.15 * r, cy - 0.15 * r, cx - 0.15 * r, cy - 0.15 * r, cx, cy - r);
    cairo_close_path(cr);
    SetColour(cr, kBurst);
    cairo_fill(cr);
}

void ExplodePanel(cairo_t* cr) {
    const double x0 = 426;
    Panel(cr, x0, 0, 334, 112);
    // A little board: one row complete and bursting, a few other tiles around it.
    const double s = 22, gx = x0 + 16, gy = 12;
    SetColour(cr, FromBytes(136, 136, 136));
    cairo_set_line_width(cr, 1);
    for (int c = 0; c <= 5; ++c) {
        cairo_move_to(cr, gx + s * c + 0.5, gy);
        cairo_line_to(cr, gx + s * c + 0.5, gy + 4 * s);
    }
    for (int r = 0; r <= 4; ++r) {
        cairo_move_to(cr, gx, gy + s * r + 0.5);
        cairo_line_to(cr, gx + 5 * s, gy + s * r + 0.5);
    }
    cairo_stroke(cr);
    MiniTile(cr, gx + s, gy + s, s, 0, 1);
    MiniTile(cr, gx + 3 * s, gy + 3 * s, s, 5, 4);
    // The burst reaches 3 beyond the third row. It is painted before that row's tiles, so it shows
    // as a rim around them.
    cairo_rectangle(cr, gx - 3, gy + 2 * s - 3, 5 * s + 6, s + 6);
    SetColour(cr, kBurst, 0.28);
    cairo_fill(cr);
    // The example has to obey the matching rule itself. Along the row the neighbours share symbol
    // 0, colour 2, symbol 9 and symbol 9. The loose tile above the second column shares its symbol
    // 0, and the one below the fourth shares its colour 4.
    const int faces[] = {0, 0, 9, 9, 9};
    const int colours[] = {1, 2, 2, 4, 3};
    for (int c = 0; c < 5; ++c) MiniTile(cr, gx + s * c, gy + 2 * s, s, faces[c], colours[c]);
    struct At {
        double x, y, r;
    };
    // Offsets are from the board's corner, where the full row spans 44 to 66 in height, so the
    // sparks fall just above, below and to the right of it. They come last to lie over the grid
    // and tiles.
    for (const At& a : {At{-4, 36, 5}, At{24, 38, 4}, At{60, 35, 6}, At{95, 37, 4}, At{113, 50, 5},
                        At{8, 74, 4}, At{48, 73, 5}, At{84, 75, 4}, At{118, 72, 4}})
        Spark(cr, gx + a.x, gy + a.y, a.r);
    Words(cr, x0 + 150, 26, "Fill a line",
          {"A full row or column", "explodes: +50 for", "every tile in it."}, false);
}

void GlowPanel(cairo_t* cr, double x, double y, double w, double h) {
    Panel(cr, x, y, w, h);
    // The four lower panels all centre their scene 30 below the top and put the heading at 71, so
    // pictures and words line up across them.
    const double s = 38, cx = x + w / 2, cy = y + 30;
    MiniGlow(cr, cx, cy, s);
    MiniTile(cr, cx - s / 2, cy - s / 2, s, 8, 3);
    Words(cr, cx, y + 71, "Clear the glow", {"Explode every glowing", "tile: next level!"}, true);
}

void JokerPanel(cairo_t* cr, double x, double y, double w, double h) {
    Panel(cr, x, y, w, h);
    const double s = 38, cx = x + w / 2, cy = y + 30;
    MiniJoker(cr, cx - s / 2, cy - s / 2, s, FromBytes(128, 0, 255));
    Words(cr, cx, y + 71, "The joker", {"It matches everything.", "Binned, it pays +100."}, true);
}

void Mouse(cairo_t* cr, double x, double y) {
    const double w = 26, h = 38, split = 15;
    RoundedRect(cr, x, y, w, h, 12);
    SetColour(cr, {1, 1, 1});
    cairo_fill(cr);
    // The right button, pressed.
    cairo_save(cr);
    // Clipping to the body gives the pressed button the mouse's rounded corner. A clip can only be
    // narrowed, so the save and restore around it are what bring back the full drawing area.
    RoundedRect(cr, x, y, w, h, 12);
    cairo_clip(cr);
    cairo_rectangle(cr, x + w / 2, y, w / 2, split);
    SetColour(cr, kBurst);
    cairo_fill(cr);
    cairo_restore(cr);
    RoundedRect(cr, x, y, w, h, 12);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, x, y + split);
    cairo_line_to(cr, x + w, y + split);
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w / 2, y + split);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void BinPanel(cairo_t* cr, double x, double y, double w, double h) {
    Panel(cr, x, y, w, h);
    const double cx = x + w / 2, cy = y + 30;
    cairo_save(cr);
    // The button is 44 wide and the mouse 26, so the group runs from cx - 46 to cx + 48 with the
    // word between them.
    cairo_translate(cr, cx - 46, cy - 22);
    cairo_scale(cr, 44.0 / 64, 44.0 / 64);
    DrawButton(cr, Icon::Bin, false);
    cairo_restore(cr);
    SetFont(cr, Weight::Bold, kBodySize);
    SetColour(cr, kInk);
    TextCentred(cr, "or", cx + 9, cy);
    Mouse(cr, cx + 22, cy - 19);
    // The escape takes exactly four digits, so this reads as a minus sign followed by 20.
    Words(cr, cx, y + 71, "Discard", {"The bin or a right click", "throws a tile away: \u221220."},
          true);
}

void Clock(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    SetColour(cr, {1, 1, 1});
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    // Twenty minutes marked as a third of the dial.
    cairo_move_to(cr, cx, cy);
    // Angles start at three o'clock, so -0.5 * kPi is the top, and 20 of 60 minutes is a turn of 2
    // * kPi / 3, ending at four o'clock. The line from the centre to the arc's start is added by
    // cairo.
    cairo_arc(cr, cx, cy, r - 3.5, -0.5 * kPi, -0.5 * kPi + 2 * kPi / 3);
    cairo_close_path(cr);
    SetColour(cr, kBurst, 0.85);
    cairo_fill(cr);
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * kPi * i / 12;
        cairo_move_to(cr, cx + (r - 4) * std::cos(a), cy + (r - 4) * std::sin(a));
        cairo_line_to(cr, cx + (r - 1.5) * std::cos(a), cy + (r - 1.5) * std::sin(a));
    }
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // One bent line makes both hands, meeting at the centre: the first points to twelve, the
    // second along the end of the marked sector. With r = 21 they are 16 and 14 long.
    cairo_move_to(cr, cx, cy - r + 5);
    cairo_line_to(cr, cx, cy);
    cairo_line_to(cr, cx + (r - 7) * std::cos(-0.5 * kPi + 2 * kPi / 3),
                  cy + (r - 7) * std::sin(-0.5 * kPi + 2 * kPi / 3));
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void ClockPanel(cairo_t* cr, double x, double y, double w, double h) {
    Panel(cr, x, y, w, h);
    const double cx = x + w / 2, cy = y + 30;
    Clock(cr, cx, cy, 21);
    Words(cr, cx, y + 71, "20 minutes", {"Score as much as", "you can in time."}, true);
}

}  // namespace

void DrawInstructions(cairo_t* cr) {
    cairo_save(cr);
    MatchPanel(cr);
    Slot(cr);
    ExplodePanel(cr);
    // The upper panels are 112 high, so starting at 120 leaves 8 between the rows. The width left
    // over by four panels is shared among three gaps, so the last panel ends at the picture's
    // right edge; a width of 760 would give gaps of 8 as well.
    const double y = 120, h = kInstructionsHeight - y, w = 184,
                 gap = (kInstructionsWidth - 4 * w) / 3;
    GlowPanel(cr, 0, y, w, h);
    JokerPanel(cr, w + gap, y, w, h);
    BinPanel(cr, 2 * (w + gap), y, w, h);
    ClockPanel(cr, 3 * (w + gap), y, w, h);
    cairo_restore(cr);
}

}  // namespace tav::assets
