// Writes a font's glyph file: every code 0..255 the font has, at a pixel size and density,
// rasterised by the desktop's FreeType code (platform/sdl/freetype_glyphs.cpp). The web build
// runs it, compiled for Node against the browser's FreeType, for each density the browser
// draws at (cmake/web.cmake); the browser's tests compare its files with this same program's
// native build's, made from the system's FreeType.
//
//   make_glyphs <font.ttf> <pixel size> <density> <out.glyphs>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/glyphs.h"
#include "platform/sdl/freetype_glyphs.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make_glyphs <font.ttf> <pixel size> <density> <out.glyphs>\n";
        return 2;
    }
    const int pixelSize = std::atoi(argv[2]), density = std::atoi(argv[3]);
    if (pixelSize < 1 || density < 1) {
        std::cerr << "make_glyphs: a pixel size and a density of 1 or more\n";
        return 2;
    }
    std::string why;
    auto font = tav::FreeTypeGlyphs::Open(argv[1], 0, pixelSize, density, &why);
    if (!font) {
        std::cerr << "make_glyphs: " << why << "\n";
        return 1;
    }
    const tav::GlyphSet set = tav::CollectGlyphs(*font, pixelSize);
    const std::vector<uint8_t> bytes = tav::EncodeGlyphFile(set);
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "make_glyphs: cannot write " << argv[4] << "\n";
        return 1;
    }
    int glyphs = 0;
    for (const auto& glyph : set.glyphs) glyphs += glyph.has_value();
    std::cout << argv[4] << ": " << glyphs << " glyphs, " << bytes.size() << " bytes\n";
    return 0;
}
