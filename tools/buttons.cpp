/*
 * Builds a button from two layers: DrawBody paints a shadow, a gradient and an outline, then one
 * icon function draws its shape on top. The two exported functions differ in how the icon is
 * chosen, by enumerator or by volume level. Both wrap their work in a cairo save and restore, so
 * the icon functions can leave colour, line width, caps and joins changed. Icon coordinates are
 * fixed numbers within the cell and do not follow the body constants.
 */
#include "tools/buttons.h"

#include <cmath>

#include "tools/canvas.h"

namespace tav::assets {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The body's centre is (4 + 56 / 2, 3.5 + 56 / 2) = (32, 31.5), which is where the OK label is
// centred.
constexpr double kBodyX = 4, kBodyY = 3.5, kBodySize = 56, kBodyRadius = 13;
constexpr Rgb kCrossRed = FromBytes(0xc2, 0x3b, 0x12);

void BodyPath(cairo_t* cr) { RoundedRect(cr, kBodyX, kBodyY, kBodySize, kBodySize, kBodyRadius); }

// The shadow is the body's own shape moved 2 down and painted first, so just its lower rim shows:
// it reaches y = 61.5, the body 59.5.
void DrawBody(cairo_t* cr, bool hover) {
    RoundedRect(cr, kBodyX, kBodyY + 2, kBodySize, kBodySize, kBodyRadius);
    SetColour(cr, {0, 0, 0}, hover ? 0.22 : 0.14);
    cairo_fill(cr);

    // Plain: cool light grey. Under the pointer: warm gold, so the change is plain to see.
    const Rgb top = hover ? FromBytes(0xff, 0xf4, 0xc8) : FromBytes(0xff, 0xff, 0xff);
    const Rgb bottom = hover ? FromBytes(0xff, 0xc4, 0x3a) : FromBytes(0xdc, 0xe2, 0xea);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, kBodyY, 0, kBodyY + kBodySize);
    cairo_pattern_add_color_stop_rgb(fill, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(fill, 1, bottom.r, bottom.g, bottom.b);
    BodyPath(cr);
    cairo_set_source(cr, fill);
    // Keeps the path so the outline below follows the same edge; a plain cairo_fill would leave
    // nothing to stroke.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can be dropped while it is still
    // the source.
    cairo_pattern_destroy(fill);
    SetColour(cr, hover ? FromBytes(0xa8, 0x74, 0x00) : FromBytes(0x7d, 0x87, 0x94));
    cairo_set_line_width(cr, hover ? 2.0 : 1.4);
    cairo_stroke(cr);
}

// Uses up the current path, in the colour already set. The width, round caps and round joins stay
// set for later strokes of the same icon.
void StrokeRound(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// half is the reach from the centre along each axis, before the round caps add to it. The colour
// is the caller's.
void Cross(cairo_t* cr, double cx, double cy, double half, double width) {
    cairo_move_to(cr, cx - half, cy - half);
    cairo_line_to(cr, cx + half, cy + half);
    cairo_move_to(cr, cx + half, cy - half);
    cairo_line_to(cr, cx - half, cy + half);
    StrokeRound(cr, width);
}

void Discard(cairo_t* cr) {
    // A key cap pointing left, as on a keyboard's delete-back key.
    cairo_move_to(cr, 13, 31.5);
    cairo_line_to(cr, 24, 19.5);
    cairo_line_to(cr, 47, 19.5);
    // cairo links an arc to the path's last point with a straight line, so the right side from
    // (51, 23.5) to (51, 39.5) needs no call of its own.
    cairo_arc(cr, 47, 23.5, 4, -kPi / 2, 0);
    cairo_arc(cr, 47, 39.5, 4, 0, kPi / 2);
    cairo_line_to(cr, 24, 43.5);
    cairo_close_path(cr);
    SetColour(cr, kInk);
    StrokeRound(cr, 3.2);
    SetColour(cr, kCrossRed);
    Cross(cr, 36.5, 31.5, 6, 3.6);
}

void Ok(cairo_t* cr) {
    SetFont(cr, Weight::Bold, 23);
    SetColour(cr, kInk);
    TextCentred(cr, "OK", 32, 31.5);
}

void Instructions(cairo_t* cr) {
    // A page with a question mark, and an arrow turning back to it.
    RoundedRect(cr, 27, 10, 24, 32, 3);
    SetColour(cr, {1, 1, 1});
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    SetFont(cr, Weight::Bold, 22);
    TextCentred(cr, "?", 39, 26);

    cairo_arc(cr, 33, 34, 15, 0.5 * kPi, kPi);
    StrokeRound(cr, 3.2);
    // The arc ends at (18, 34), so the arrow head is centred on x = 18, its base at 36 and its
    // point up at 26.5.
    cairo_move_to(cr, 11.5, 36);
    cairo_line_to(cr, 18, 26.5);
    cairo_line_to(cr, 24.5, 36);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.5);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void Trophy(cairo_t* cr) {
    const Rgb gold = FromBytes(0xe0, 0xa8, 0x1c);
    // Handles behind the cup.
    cairo_arc(cr, 21, 24, 6.5, 0.5 * kPi, 1.5 * kPi);
    // Without a new subpath a line would run across from the left handle to the right one.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 43, 24, 6.5, 0.5 * kPi, -0.5 * kPi);
    SetColour(cr, kInk);
    StrokeRound(cr, 3.0);
    // Cup, stem and foot.
    cairo_move_to(cr, 19, 15);
    cairo_line_to(cr, 45, 15);
    cairo_curve_to(cr, 45, 30, 40, 37, 32, 37);
    cairo_curve_to(cr, 24, 37, 19, 30, 19, 15);
    cairo_close_path(cr);
    cairo_rectangle(cr, 29.5, 36, 5, 7);
    RoundedRect(cr, 22, 43, 20, 6, 1.5);
    SetColour(cr, gold);
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // A star on the cup.
    cairo_save(cr);
    cairo_translate(cr, 32, 24.5);
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between tips at 6.0 and notches at 2.6, starting
        // straight up: i = 0 gives (0, -6), which is (32, 18.5) in the cell.
        const double a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 2.6 : 6.0;
        cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(cr);
    // This undoes the translation alone: the path is not part of the saved state and stays where
    // it was built, ready for the fill.
    cairo_restore(cr);
    SetColour(cr, {1, 1, 1});
    cairo_fill(cr);
}

void Power(cairo_t* cr) {
    SetColour(cr, kInk);
    // The ring stays open for 0.62 radians, about 36 degrees, on either side of the top, where the
    // bar passes through.
    cairo_arc(cr, 32, 33, 13, -0.5 * kPi + 0.62, 1.5 * kPi - 0.62);
    StrokeRound(cr, 4.0);
    cairo_move_to(cr, 32, 16);
    cairo_line_to(cr, 32, 32);
    StrokeRound(cr, 4.0);
}

void Bin(cairo_t* cr) {
    SetColour(cr, kInk);
    // Lid with its handle.
    cairo_move_to(cr, 17, 20);
    cairo_line_to(cr, 47, 20);
    StrokeRound(cr, 3.4);
    RoundedRect(cr, 27, 14.5, 10, 6, 2);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    // Body, narrowing to the bottom, with three ribs.
    cairo_move_to(cr, 20, 24);
    cairo_line_to(cr, 44, 24);
    cairo_line_to(cr, 41.5, 48);
    cairo_line_to(cr, 22.5, 48);
    cairo_close_path(cr);
    StrokeRound(cr, 3.0);
    for (double x : {27.0, 32.0, 37.0}) {
        cairo_move_to(cr, x, 29);
        cairo_line_to(cr, x + (x - 32) * 0.12, 43);
    }
    StrokeRound(cr, 2.4);
}

void Speaker(cairo_t* cr, int level) {
    SetColour(cr, kInk);
    cairo_move_to(cr, 12, 26);
    cairo_line_to(cr, 19, 26);
    cairo_line_to(cr, 28, 18);
    cairo_line_to(cr, 28, 46);
    cairo_line_to(cr, 19, 38);
    cairo_line_to(cr, 12, 38);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2.0);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    if (level == 3) {
        SetColour(cr, kCrossRed);
        Cross(cr, 41, 32, 6, 3.6);
        return;
    }
    // Level 0 gives three waves with radii 7.5, 14 and 20.5, level 1 the inner two, level 2 just
    // the innermost. Above 3 the count is negative and the speaker stands alone.
    const int waves = 3 - level;
    for (int i = 0; i < waves; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 28, 32, 7.5 + 6.5 * i, -0.28 * kPi, 0.28 * kPi);
    }
    StrokeRound(cr, 3.0);
}

}  // namespace

void DrawButton(cairo_t* cr, Icon icon, bool hover) {
    cairo_save(cr);
    DrawBody(cr, hover);
    // A value outside the enumerators matches no case and leaves the body without an icon.
    switch (icon) {
        case Icon::Discard: Discard(cr); break;
        case Icon::Ok: Ok(cr); break;
        case Icon::Instructions: Instructions(cr); break;
        case Icon::Trophy: Trophy(cr); break;
        case Icon::Power: Power(cr); break;
        case Icon::Bin: Bin(cr); break;
    }
    cairo_restore(cr);
}

void DrawVolumeButton(cairo_t* cr, int level, bool hover) {
    cairo_save(cr);
    DrawBody(cr, hover);
    Speaker(cr, level);
    cairo_restore(cr);
}

}  // namespace tav::assets
