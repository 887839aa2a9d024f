/*
 * Draws the playing pieces as cairo paths, in layers that run from back to front. Symbols are
 * built in a unit space around the origin with y pointing down; DrawTileFace moves and scales that
 * space into the cell before it calls DrawSymbol, which picks the shape by face number. Path
 * helpers only append to the current path, and a later fill or stroke paints and clears it. The
 * functions that draw whole pieces or symbols save and restore the cairo state, so a caller's
 * source, line settings and transform survive them.
 */
#include "tools/tiles.h"

#include <cmath>
#include <string>

namespace tav::assets {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tile's body inside its 64 x 64 cell; the margin lets the grid lines show between tiles.
constexpr double kBodyX = 2.5, kBodyY = 2.0, kBodySize = 59.0, kBodyRadius = 9.0;
// Where the symbol sits: a little right of and below the centre, clear of the corner letter.
constexpr double kSymbolX = 33.5, kSymbolY = 34.5, kSymbolHalf = 16.5;

void BodyPath(cairo_t* cr) { RoundedRect(cr, kBodyX, kBodyY, kBodySize, kBodySize, kBodyRadius); }

void Polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

// Fills the current path with softened corners, as if the shape were moulded.
void FillRounded(cairo_t* cr, double cornerWidth) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, cornerWidth);
    // The fill keeps the path because the stroke traces the same outline. Half of the stroke falls
    // outside, so the shape grows by cornerWidth / 2 in the current units: 0.16 adds 0.08, about
    // 1.3 cell units at a scale of 16.5.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void Disc(cairo_t* cr, double x, double y, double r) {
    // Without a new subpath, cairo would draw a line from the current point to the start of the
    // arc. With it, several discs can gather in one path and share one fill.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

void StarPath(cairo_t* cr, int points, double outer, double inner, double cy) {
    for (int i = 0; i < 2 * points; ++i) {
        // Starts at the top and steps by half a point's angle, so even steps land on tips and odd
        // ones on notches. Five points give ten corners 36 degrees apart; with outer 1.08 and cy
        // 0.08 the top tip is at y = -1.0.
        const double a = -kPi / 2 + i * kPi / points;
        const double r = i % 2 ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void Heart(cairo_t* cr) {
    // The lobes are circles of radius 0.5 centred at x = -0.5 and 0.5, so they meet at (0, -0.36),
    // where the first arc ends and the second begins. The straight sides run from the lobes down
    // to the tip at (0, 0.98).
    const double r = 0.5, cy = -0.36;
    cairo_move_to(cr, 0, 0.98);
    cairo_line_to(cr, -0.5 - r * std::cos(kPi / 4), cy + r * std::sin(kPi / 4));
    cairo_arc(cr, -0.5, cy, r, 0.75 * kPi, 2 * kPi);
    cairo_arc(cr, 0.5, cy, r, kPi, 2.25 * kPi);
    cairo_close_path(cr);
    FillRounded(cr, 0.1);
}

void Plus(cairo_t* cr) {
    RoundedRect(cr, -0.95, -0.3, 1.9, 0.6, 0.1);
    cairo_fill(cr);
    RoundedRect(cr, -0.3, -0.95, 0.6, 1.9, 0.1);
    cairo_fill(cr);
}

// The outer disc minus an offset disc, traced along both arcs between their crossings.
void Crescent(cairo_t* cr) {
    const double r1 = 0.95, cx2 = 0.45, cy2 = -0.3, r2 = 0.8;
    const double d = std::hypot(cx2, cy2);
    // The outlines cross on a chord at right angles to the line between the centres. along is the
    // distance from the origin to that chord and across is half its length: about 0.51 and 0.80
    // here, giving crossings near (0.87, 0.38) and (-0.02, -0.95).
    const double along = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const double across = std::sqrt(r1 * r1 - along * along);
    const double ux = cx2 / d, uy = cy2 / d;
    const double px1 = along * ux - across * uy, py1 = along * uy + across * ux;
    const double px2 = along * ux + across * uy, py2 = along * uy - across * ux;
    const double a1 = std::atan2(py1, px1), a2 = std::atan2(py2, px2);
    // Takes the long way round the outer disc: a1 is about 24 degrees and a2 about -91, so a full
    // turn is added and the arc runs on to 269, through the bottom and the left.
    cairo_arc(cr, 0, 0, r1, a1, a2 + (a2 < a1 ? 2 * kPi : 0));
    const double b2 = std::atan2(py2 - cy2, px2 - cx2), b1 = std::atan2(py1 - cy2, px1 - cx2);
    // Running backwards keeps the return on the part of the offset disc's edge that lies inside
    // the outer disc, which hollows out the crescent and ends at the first crossing.
    cairo_arc_negative(cr, cx2, cy2, r2, b2, b1);
    cairo_close_path(cr);
    FillRounded(cr, 0.06);
}

void Bolt(cairo_t* cr) {
    Polygon(cr, {{-0.1, -1.05},
                 {0.62, -1.05},
                 {0.16, -0.22},
                 {0.68, -0.22},
                 {-0.36, 1.08},
                 {-0.04, 0.14},
                 {-0.6, 0.14}});
    FillRounded(cr, 0.08);
}

void Drop(cairo_t* cr) {
    cairo_move_to(cr, 0, -1.08);
    cairo_curve_to(cr, 0.22, -0.62, 0.7, -0.18, 0.7, 0.32);
    // Each side curve has its nearer control point straight above the joint, at x = 0.7 or -0.7,
    // so it runs into this lower half circle without a kink.
    cairo_arc(cr, 0, 0.32, 0.7, 0, kPi);
    cairo_curve_to(cr, -0.7, -0.18, -0.22, -0.62, 0, -1.08);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Clover(cairo_t* cr) {
    Disc(cr, 0, -0.5, 0.43);
    Disc(cr, -0.5, 0.08, 0.43);
    Disc(cr, 0.5, 0.08, 0.43);
    // Plugs the gap between the leaves, whose lower two have centres 1.0 apart but are only 0.86
    // wide.
    Disc(cr, 0, -0.05, 0.3);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0, 0.1);
    cairo_curve_to(cr, 0.02, 0.5, 0.12, 0.8, 0.32, 1.02);
    cairo_stroke(cr);
}

void Notes(cairo_t* cr) {
    for (const auto& [x, y] : {std::pair{-0.52, 0.68}, std::pair{0.58, 0.48}}) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -0.4);
        cairo_scale(cr, 0.4, 0.29);
        Disc(cr, 0, 0, 1);
        // Cairo transforms points as they are added, so the tilted ellipse stays in the path after
        // the restore, while the stems that follow are drawn upright.
        cairo_restore(cr);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, -0.28, -0.62, 0.16, 1.3);
    cairo_rectangle(cr, 0.82, -0.84, 0.16, 1.3);
    cairo_fill(cr);
    Polygon(cr, {{-0.28, -0.62}, {0.98, -0.98}, {0.98, -0.66}, {-0.28, -0.3}});
    cairo_fill(cr);
}

void Crown(cairo_t* cr) {
    Polygon(cr, {{-0.95, -0.5},
                 {-0.48, 0.02},
                 {0, -0.78},
                 {0.48, 0.02},
                 {0.95, -0.5},
                 {0.8, 0.48},
                 {-0.8, 0.48}});
    FillRounded(cr, 0.1);
    RoundedRect(cr, -0.82, 0.62, 1.64, 0.3, 0.06);
    cairo_fill(cr);
    Disc(cr, -0.95, -0.62, 0.15);
    Disc(cr, 0, -0.92, 0.15);
    Disc(cr, 0.95, -0.62, 0.15);
    cairo_fill(cr);
}

void Leaf(cairo_t* cr) {
    cairo_save(cr);
    cairo_rotate(cr, -kPi / 4);
    cairo_move_to(cr, -1.12, 0);
    cairo_curve_to(cr, -0.6, -0.75, 0.5, -0.8, 1.2, 0);
    cairo_curve_to(cr, 0.5, 0.8, -0.6, 0.75, -1.12, 0);
    cairo_close_path(cr);
    // The midrib is a slit through the blade, so the tile shows through it.
    cairo_move_to(cr, -0.8, -0.045);
    cairo_line_to(cr, 0.85, -0.02);
    cairo_line_to(cr, 0.85, 0.02);
    cairo_line_to(cr, -0.8, 0.045);
    cairo_close_path(cr);
    cairo_restore(cr);
    // The slit's outline runs the same way round as the blade's, so the winding rule would fill
    // it; even-odd leaves it open. The rule is put back afterwards because other shapes count on
    // overlapping discs staying filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void Cloud(cairo_t* cr) {
    Disc(cr, -0.52, 0.2, 0.44);
    Disc(cr, 0.02, -0.18, 0.62);
    Disc(cr, 0.56, 0.22, 0.42);
    cairo_fill(cr);
    RoundedRect(cr, -0.96, 0.2, 1.94, 0.44, 0.22);
    cairo_fill(cr);
}

void Fish(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, -0.2, 0);
    cairo_scale(cr, 0.78, 0.55);
    Disc(cr, 0, 0, 1);
    cairo_restore(cr);
    Disc(cr, -0.55, -0.12, 0.11);  // the eye, a hole through the body
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Polygon(cr, {{0.45, 0}, {1.02, -0.58}, {0.9, 0}, {1.02, 0.58}});
    FillRounded(cr, 0.1);
}

}  // namespace

// The index is not checked: colour must be from 0 to kColourCount - 1.
Rgb TileColour(int colour) {
    static const Rgb kColours[kColourCount] = {
        FromBytes(213, 94, 0),    // vermillion
        FromBytes(240, 228, 66),  // yellow
        FromBytes(0, 158, 115),   // bluish green
        FromBytes(86, 180, 233),  // sky blue
        FromBytes(0, 114, 178),   // blue
        FromBytes(96, 44, 112),   // plum: the palette's reddish purple made darker, so that
                                  // it stays apart from the green for red-green blind eyes
    };
    return kColours[colour];
}

void DrawSymbol(cairo_t* cr, int face) {
    cairo_save(cr);
    switch (face) {
        case 0:
            Disc(cr, 0, 0, 0.95);
            cairo_fill(cr);
            break;
        case 1:
            RoundedRect(cr, -0.84, -0.84, 1.68, 1.68, 0.14);
            cairo_fill(cr);
            break;
        case 2:
            Polygon(cr, {{0, -1.0}, {1.02, 0.82}, {-1.02, 0.82}});
            FillRounded(cr, 0.16);
            break;
        case 3:
            Polygon(cr, {{0, -1.08}, {0.82, 0}, {0, 1.08}, {-0.82, 0}});
            FillRounded(cr, 0.1);
            break;
        case 4:
            StarPath(cr, 5, 1.08, 0.46, 0.08);
            FillRounded(cr, 0.1);
            break;
        case 5: Heart(cr); break;
        case 6: Plus(cr); break;
        case 7: Crescent(cr); break;
        case 8: Bolt(cr); break;
        case 9: Drop(cr); break;
        case 10: Clover(cr); break;
        case 11: Notes(cr); break;
        case 12: Crown(cr); break;
        case 13: Leaf(cr); break;
        case 14: Cloud(cr); break;
        case 15: Fish(cr); break;
        default: break;
    }
    cairo_restore(cr);
}

void DrawTileFace(cairo_t* cr, int face, bool withLetter) {
    cairo_save(cr);
    // A soft shadow below the tile lifts it off the board.
    RoundedRect(cr, kBodyX, kBodyY + 1.5, kBodySize, kBodySize, kBodyRadius);
    SetColour(cr, {0, 0, 0}, 0.16);
    cairo_fill(cr);

    cairo_pattern_t* base = cairo_pattern_create_linear(0, kBodyY, 0, kBodyY + kBodySize);
    cairo_pattern_add_color_stop_rgb(base, 0, 0.992, 0.988, 0.976);
    cairo_pattern_add_color_stop_rgb(base, 1, 0.905, 0.893, 0.872);
    BodyPath(cr);
    cairo_set_source(cr, base);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(base);
    SetColour(cr, FromBytes(0x8a, 0x86, 0x80));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // Symbol.
    cairo_save(cr);
    cairo_translate(cr, kSymbolX, kSymbolY);
    // One symbol unit becomes 16.5 cell units, so a shape from -1 to 1 covers x from 17 to 50.
    // Stroke widths inside DrawSymbol scale with it.
    cairo_scale(cr, kSymbolHalf, kSymbolHalf);
    SetColour(cr, kInk);
    DrawSymbol(cr, face);
    cairo_restore(cr);

    // The letter this face stands for in names, small in the top-left corner.
    if (!withLetter) {
        // This path leaves early, so it has to undo the outer save itself.
        cairo_restore(cr);
        return;
    }
    SetFont(cr, Weight::Bold, 11.5);
    SetColour(cr, kInk, 0.9);
    const std::string letter(1, static_cast<char>('A' + face));
    TextCentred(cr, letter, 12.5, 12.0);
    cairo_restore(cr);
}

void DrawColourOverlay(cairo_t* cr, int colour) {
    const Rgb c = TileColour(colour);
    cairo_save(cr);
    cairo_pattern_t* wash = cairo_pattern_create_linear(0, kBodyY, 0, kBodyY + kBodySize);
    cairo_pattern_add_color_stop_rgba(wash, 0, c.r, c.g, c.b, 0.38);
    cairo_pattern_add_color_stop_rgba(wash, 1, c.r, c.g, c.b, 0.56);
    BodyPath(cr);
    cairo_set_source(cr, wash);
    cairo_fill(cr);
    cairo_pattern_destroy(wash);

    // A solid rim just inside the edge carries the colour at full strength.
    RoundedRect(cr, kBodyX + 2.5, kBodyY + 2.5, kBodySize - 5, kBodySize - 5, kBodyRadius - 2.5);
    SetColour(cr, c);
    // A width of 5 on a path inset by 2.5 covers the band from the body's edge to 5 units inside
    // it. The corner radius shrinks by the same 2.5, which keeps the corners concentric.
    cairo_set_line_width(cr, 5.0);
    cairo_stroke(cr);
    BodyPath(cr);
    SetColour(cr, Shade(c, 0.62));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawJoker(cairo_t* cr) {
    cairo_save(cr);
    RoundedRect(cr, kBodyX, kBodyY + 1.5, kBodySize, kBodySize, kBodyRadius);
    SetColour(cr, {0, 0, 0}, 0.16);
    cairo_fill(cr);

    // Grey levels only: the game multiplies them by the joker's colour.
    cairo_pattern_t* body = cairo_pattern_create_linear(0, kBodyY, 0, kBodyY + kBodySize);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.80, 0.80, 0.80);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.56, 0.56, 0.56);
    BodyPath(cr);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    SetColour(cr, {0.3, 0.3, 0.3});
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);

    RoundedRect(cr, kBodyX + 2.2, kBodyY + 2.2, kBodySize - 4.4, kBodySize - 4.4, kBodyRadius - 2);
    SetColour(cr, {1, 1, 1}, 0.9);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);

    // A big four-pointed sparkle with two small ones.
    struct Sparkle {
        double x, y, r;
    };
    for (const Sparkle& s : {Sparkle{32, 33, 21}, Sparkle{48.5, 15.5, 6.5}, Sparkle{15, 49, 5.5}}) {
        // Tips on the axes, sides curving in toward the centre; each quarter is the
        // previous one turned by 90 degrees: (x, y) -> (-y, x).
        cairo_move_to(cr, s.x, s.y - s.r);
        double ax = 0, ay = -1;
        for (int i = 0; i < 4; ++i) {
            // (ax, ay) points at the tip just reached and (bx, by) at the next, going clockwise
            // from the top. Both control points share one spot near the centre: (34.52, 30.48) for
            // the large sparkle's first side, between the tips (32, 12) and (53, 33).
            const double bx = -ay, by = ax;
            cairo_curve_to(cr, s.x + s.r * (0.12 * ax + 0.12 * bx),
                           s.y + s.r * (0.12 * ay + 0.12 * by), s.x + s.r * (0.12 * ax + 0.12 * bx),
                           s.y + s.r * (0.12 * ay + 0.12 * by), s.x + s.r * bx, s.y + s.r * by);
            ax = bx;
            ay = by;
        }
        cairo_close_path(cr);
    }
    SetColour(cr, {1, 1, 1});
    cairo_fill_preserve(cr);
    SetColour(cr, {0.22, 0.22, 0.22});
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawGlow(cairo_t* cr) {
    const double c = kGlowSize / 2.0;
    cairo_save(cr);
    // The last stop is transparent and lies at radius 48, where the circle touches the square;
    // cairo extends it into the corners, so no square edge shows. The 0.62 stop is about 30 units
    // out, just past half the body's 59.
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(glow, 0.00, 1.0, 0.93, 0.55, 1.0);
    cairo_pattern_add_color_stop_rgba(glow, 0.62, 1.0, 0.80, 0.20, 0.95);
    cairo_pattern_add_color_stop_rgba(glow, 0.80, 1.0, 0.66, 0.10, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1.00, 1.0, 0.60, 0.05, 0.0);
    cairo_rectangle(cr, 0, 0, kGlowSize, kGlowSize);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_restore(cr);
}

}  // namespace tav::assets
