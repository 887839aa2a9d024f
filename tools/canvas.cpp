/*
 * Wraps cairo and FreeType for drawing pictures: a Canvas owns a surface with its context, while
 * the free functions work on whatever context they are handed. RoundedRect only adds to the path
 * and SetColour only sets the source, so the caller still has to fill or stroke. SetFont must come
 * before text is measured or shown, and its first call loads both fonts. A font that cannot be
 * opened or a PNG that cannot be written throws std::runtime_error.
 */
#include "tools/canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace tav::assets {

namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The FreeType library is started on the first call and shared by later ones. The cairo face only
// borrows the FT_Face, which must therefore outlive it and is not released here.
cairo_font_face_t* LoadFace(const char* path) {
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("cannot start FreeType");
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0)
        throw std::runtime_error(std::string("cannot open font ") + path +
                                 " (install fonts-dejavu-core)");
    // Glyph outlines unhinted so the pictures look the same whatever the hinting defaults.
    return cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
}

// Both files are opened on the first call, whichever weight is asked for, so a missing bold font
// also stops regular text.
cairo_font_face_t* Face(Weight weight) {
    static cairo_font_face_t* regular = LoadFace(kRegularFont);
    static cairo_font_face_t* bold = LoadFace(kBoldFont);
    return weight == Weight::Bold ? bold : regular;
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Above 1 the excess is the share of white mixed in: factor 1.25 takes a channel of 0.2 to 0.2 +
// 0.8 * 0.25 = 0.4, and 2 or more gives pure white.
Rgb Shade(Rgb c, double factor) {
    if (factor <= 1.0) return {c.r * factor, c.g * factor, c.b * factor};
    return Mix(c, {1, 1, 1}, std::min(1.0, factor - 1.0));
}

Canvas::Canvas(int width, int height, int density)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * density, height * density)),
      cr_(nullptr) {
    cairo_surface_set_device_scale(surface_, density, density);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Unrounded glyph metrics keep text widths in proportion at different densities, so a layout
    // does not shift between them.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::WritePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

// The caller owns the returned surface and must destroy it. The source has to be an ARGB32 image
// surface, since its pixels are read directly as 32-bit words.
cairo_surface_t* TintedCopy(cairo_surface_t* source, Rgb tint) {
    cairo_surface_flush(source);
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    double densityX = 1, densityY = 1;
    cairo_surface_get_device_scale(source, &densityX, &densityY);
    cairo_surface_set_device_scale(copy, densityX, densityY);
    const unsigned char* from = cairo_image_surface_get_data(source);
    unsigned char* to = cairo_image_surface_get_data(copy);
    // Strides are in bytes and may exceed w * 4, so rows are found through the byte pointers
    // before the cast.
    const int fromStride = cairo_image_surface_get_stride(source);
    const int toStride = cairo_image_surface_get_stride(copy);
    // Adding 0.5 rounds to the nearest value. The factor must stay within 0..1, or a channel could
    // spill into its neighbour's bits. A white pixel tinted (128/255, 0, 1) becomes 0xff8000ff.
    auto scale = [](uint32_t channel, double f) {
        return static_cast<uint32_t>(channel * f + 0.5);
    };
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(from + y * fromStride);
        auto* out = reinterpret_cast<uint32_t*>(to + y * toStride);
        for (int x = 0; x < w; ++x) {
            // Premultiplied 0xAARRGGBB words: tinting the colour keeps them premultiplied.
            const uint32_t p = in[x];
            out[x] = (p & 0xff000000u) | scale((p >> 16) & 0xff, tint.r) << 16 |
                     scale((p >> 8) & 0xff, tint.g) << 8 | scale(p & 0xff, tint.b);
        }
    }
    // cairo has to be told that the pixels were changed behind its back before it uses the copy.
    cairo_surface_mark_dirty(copy);
    return copy;
}

void SetColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    const double pi = 3.14159265358979323846;
    // Stops cairo from linking an earlier point to the first corner, so the shape can join others
    // in one path. The four arcs run clockwise from the top right, and the sides are the lines
    // cairo adds between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, pi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, pi / 2, pi);
    cairo_arc(cr, x + radius, y + radius, radius, pi, 1.5 * pi);
    cairo_close_path(cr);
}

void SetFont(cairo_t* cr, Weight weight, double pixelSize) {
    cairo_set_font_face(cr, Face(weight));
    cairo_set_font_size(cr, pixelSize);
}

// Measures the advance, not the ink, so side bearings and trailing spaces count.
double TextWidth(cairo_t* cr, const std::string& utf8) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    return extents.x_advance;
}

void TextCentred(cairo_t* cr, const std::string& utf8, double cx, double cy) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    // The bearings lead from the text's origin to its ink box. With bearing 2, width 20 and cx 32
    // the text starts at 20, and its ink covers 22 to 42.
    cairo_move_to(cr, cx - extents.x_bearing - extents.width / 2,
                  cy - extents.y_bearing - extents.height / 2);
    cairo_show_text(cr, utf8.c_str());
}

void TextAt(cairo_t* cr, const std::string& utf8, double x, double y) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8.c_str());
}

}  // namespace tav::assets
