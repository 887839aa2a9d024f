/*
 * Paints the picture files at a chosen density. WriteImages pairs each file name with a cell
 * painter, and WriteGrid moves the origin to each cell in turn, so painters work in the same
 * 64-unit square at any density. The glow and the instructions have sizes of their own and get a
 * canvas each.
 */
#include "tools/sheets.h"

#include <functional>

#include "tools/buttons.h"
#include "tools/canvas.h"
#include "tools/instructions.h"
#include "tools/tiles.h"

namespace tav::assets {

namespace {

constexpr int kCell = 64;

// Draws `count` cells into a grid `columns` wide, cell n at column n % columns, row
// n / columns: the order in which the game cuts its frames.
void WriteGrid(const std::string& path, int density, int count, int columns,
               const std::function<void(cairo_t*, int)>& drawCell) {
    // Rounds up so that a part-filled last row still fits: 8 cells in 4 columns give 2 rows, 9
    // would give 3.
    const int rows = (count + columns - 1) / columns;
    Canvas canvas(columns * kCell, rows * kCell, density);
    for (int n = 0; n < count; ++n) {
        // Undoes the shift and any state the painter leaves behind. No clip is set, so a painter
        // that strays outside its square marks the neighbouring cell.
        cairo_save(canvas.cr());
        cairo_translate(canvas.cr(), (n % columns) * kCell, (n / columns) * kCell);
        drawCell(canvas.cr(), n);
        cairo_restore(canvas.cr());
    }
    canvas.WritePng(path);
}

// Frames of the button sheet in pairs: plain, then under the pointer.
constexpr Icon kButtonSheet[] = {Icon::Discard, Icon::Ok, Icon::Instructions, Icon::Trophy};

}  // namespace

void WriteImages(const std::string& gfxDir, int density) {
    WriteGrid(gfxDir + "/TileSet.png", density, kFaceCount, 4,
              [](cairo_t* cr, int n) { DrawTileFace(cr, n); });
    WriteGrid(gfxDir + "/colors6x64.png", density, kColourCount, kColourCount,
              [](cairo_t* cr, int n) { DrawColourOverlay(cr, n); });
    WriteGrid(gfxDir + "/Spezial.png", density, 1, 1, [](cairo_t* cr, int) { DrawJoker(cr); });
    {
        Canvas glow(kGlowSize, kGlowSize, density);
        DrawGlow(glow.cr());
        glow.WritePng(gfxDir + "/Schein.png");
    }
    // Frame 5 is entry 5 / 2 = 2, Instructions, under the pointer. The 8 must stay twice the
    // length of kButtonSheet.
    WriteGrid(gfxDir + "/XOk.png", density, 8, 8,
              [](cairo_t* cr, int n) { DrawButton(cr, kButtonSheet[n / 2], n % 2 == 1); });
    WriteGrid(gfxDir + "/Exit.png", density, 2, 2,
              [](cairo_t* cr, int n) { DrawButton(cr, Icon::Power, n == 1); });
    WriteGrid(gfxDir + "/Trash.png", density, 2, 2,
              [](cairo_t* cr, int n) { DrawButton(cr, Icon::Bin, n == 1); });
    WriteGrid(gfxDir + "/snd.png", density, 8, 4,
              [](cairo_t* cr, int n) { DrawVolumeButton(cr, n % 4, n >= 4); });
    {
        Canvas picture(kInstructionsWidth, kInstructionsHeight, density);
        DrawInstructions(picture.cr());
        picture.WritePng(gfxDir + "/Steuerung.png");
    }
}

}  // namespace tav::assets
