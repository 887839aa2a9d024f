#include "tools/icon.h"

#include <cairo-svg.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/canvas.h"
#include "tools/tiles.h"

namespace tav::assets {

namespace {

constexpr const char* kAppId = "org.tavrimo.Tavrimo";
constexpr int kPngSizes[] = {32, 48, 64, 128, 256};
constexpr int kSvgSize = 256;
// The sizes Windows picks from for its title bars, taskbar, Start menu and Explorer views.
constexpr int kIcoSizes[] = {16, 24, 32, 48, 64, 256};

// Two by two cells of 64 with a margin around them, so the icon sits in its square like
// the other icons of a desktop theme.
constexpr double kMargin = 4.0;
constexpr double kDesignSize = 2 * 64 + 2 * kMargin;

// Four tiles that may lie together: the top pair shares its face, the left pair its
// colour, and so on round the square, the rule a player learns first.
struct IconTile {
    int face, colour;
};
constexpr IconTile kTiles[4] = {{4, 0}, {4, 4}, {0, 0}, {0, 4}};  // stars and discs
// With no letter in the corner the symbol moves to the middle of the tile and grows a little.
constexpr double kSymbolX = 32.0, kSymbolY = 31.5, kSymbolHalf = 18.5;

void DrawIcon(cairo_t* cr, double size) {
    cairo_save(cr);
    cairo_scale(cr, size / kDesignSize, size / kDesignSize);
    cairo_translate(cr, kMargin, kMargin);
    for (int n = 0; n < 4; ++n) {
        cairo_save(cr);
        cairo_translate(cr, (n % 2) * 64, (n / 2) * 64);
        DrawTileFace(cr, -1, false);  // the tile without symbol or letter
        cairo_save(cr);
        cairo_translate(cr, kSymbolX, kSymbolY);
        cairo_scale(cr, kSymbolHalf, kSymbolHalf);
        SetColour(cr, kInk);
        DrawSymbol(cr, kTiles[n].face);
        cairo_restore(cr);
        DrawColourOverlay(cr, kTiles[n].colour);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

std::string ThemeFolder(const std::string& iconDir, const std::string& size) {
    const std::string folder = iconDir + "/hicolor/" + size + "/apps";
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteSvg(const std::string& path) {
    cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), kSvgSize, kSvgSize);
    cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    DrawIcon(cr, kSvgSize);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The Windows program's icon: one PNG-compressed image of every size in kIcoSizes, behind
// the icon file's directory (a 6-byte header, a 16-byte entry per image).
void WriteIco(const std::string& path) {
    std::vector<std::string> images;
    const std::string scratch = path + ".part.png";
    for (const int size : kIcoSizes) {
        Canvas canvas(size, size);
        DrawIcon(canvas.cr(), size);
        canvas.WritePng(scratch);
        std::ifstream in(scratch, std::ios::binary);
        images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(scratch);
    std::string ico;
    PutLe(ico, 0, 2);  // reserved
    PutLe(ico, 1, 2);  // an icon, not a cursor
    PutLe(ico, static_cast<uint32_t>(images.size()), 2);
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = kIcoSizes[i];
        PutLe(ico, size >= 256 ? 0 : size, 1);  // 0 stands for 256
        PutLe(ico, size >= 256 ? 0 : size, 1);
        PutLe(ico, 0, 1);   // no palette
        PutLe(ico, 0, 1);   // reserved
        PutLe(ico, 1, 2);   // planes
        PutLe(ico, 32, 2);  // bits per pixel
        PutLe(ico, static_cast<uint32_t>(images[i].size()), 4);
        PutLe(ico, offset, 4);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::string& image : images) ico += image;
    std::ofstream out(path, std::ios::binary);
    out << ico;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WriteIcons(const std::string& iconDir) {
    for (const int size : kPngSizes) {
        Canvas canvas(size, size);
        DrawIcon(canvas.cr(), size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        canvas.WritePng(ThemeFolder(iconDir, name) + "/" + kAppId + ".png");
    }
    WriteSvg(ThemeFolder(iconDir, "scalable") + "/" + kAppId + ".svg");
    WriteIco(iconDir + "/tavrimo.ico");
}

}  // namespace tav::assets
