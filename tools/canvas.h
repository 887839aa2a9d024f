// Small drawing helpers on top of cairo shared by every picture the asset
// generator draws: colours, rounded shapes, text in the bundled fonts, PNG output.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace tav::assets {

struct Rgb {
    double r, g, b;  // 0..1
};

constexpr Rgb FromBytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
Rgb Mix(Rgb a, Rgb b, double t);  // t = 0 gives a, 1 gives b
Rgb Shade(Rgb c, double factor);  // factor < 1 darkens, > 1 lightens toward white

// The ink of symbols, icons and text: a dark slate that stays readable on every colour wash.
constexpr Rgb kInk = FromBytes(0x17, 0x1a, 0x21);

// An ARGB surface with its cairo context; both released together. Drawn in game pixels,
// `density` surface pixels to each: a picture for a denser screen from the same drawing.
class Canvas {
public:
    Canvas(int width, int height, int density = 1);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }  // in game pixels
    int height() const { return height_; }

    // Writes the picture as 8-bit RGBA PNG; throws on failure.
    void WritePng(const std::string& path) const;

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A copy of an ARGB image with every pixel multiplied by a colour, as the game's drawing
// colour tints the pictures it draws. The copy keeps the source's density.
cairo_surface_t* TintedCopy(cairo_surface_t* source, Rgb tint);

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

enum class Weight { Regular, Bold };

// Text in DejaVu Sans, loaded from its file so the output does not depend on fontconfig.
// The font faces are opened once and stay open for the whole run.
void SetFont(cairo_t* cr, Weight weight, double pixelSize);
double TextWidth(cairo_t* cr, const std::string& utf8);
// Draws utf8 with its ink box centred on (cx, cy) (cap height for the vertical centre).
void TextCentred(cairo_t* cr, const std::string& utf8, double cx, double cy);
// Draws utf8 with its baseline starting at (x, y).
void TextAt(cairo_t* cr, const std::string& utf8, double x, double y);

}  // namespace tav::assets
