// Game pixels and screen pixels: the small decisions the platform makes when
// the screen has more pixels per game pixel than one, kept apart from SDL so
// they can be checked alone. Nothing above platform/ uses them.
#pragma once

#include <string>

namespace tav {

// The player's own scale (the TAVRIMO_SCALE setting): a number from 0.5 to 4,
// such as "2" or "1.5". 0 when the text is empty, no number or out of range.
double ParseScale(const char* text);

// The scale an X desktop asks for through its resources (the RESOURCE_MANAGER
// text, "Xft.dpi:\t192" among its lines): dpi / 96. 0 when it says nothing.
double ScaleFromResources(const std::string& resources);

// The densest whole scale a frame is drawn at, and so the densest pictures and
// glyphs looked for.
constexpr int kMaxWholeScale = 3;

// The whole scale a frame is drawn at for a screen scale: the next whole
// number (1.25 -> 2, 2 -> 2), from 1 to kMaxWholeScale.
int WholeScale(double scale);

// Where a picture drawn for `density` game pixels lives: "Data\gfx\XOk.png"
// at 2 is "Data\gfx-2x\XOk.png". Density 1, or a path outside a gfx folder,
// is the path itself.
std::string DensityPath(const std::string& gamePath, int density);

// The largest size of the aspect of width x height that fits into room
// (width x height itself when it fits). Never smaller than 1 x 1.
struct Extent {
    int width = 0, height = 0;
};
Extent FitInside(Extent size, Extent room);

// Where a frame of `game` goes in an output of `output` pixels that the window manager may
// have given any size: the largest box of the frame's aspect, centred, with margins on two
// opposite sides; the whole output where that box is within a pixel of it both ways (a size
// of the aspect rounded to whole pixels). The whole output too when either size is empty.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};
Box FrameBox(Extent output, Extent game);

// One axis of the pointer: the game pixel under the centre of the window unit `unit`, for a
// window `units` long that has `pixels` screen pixels, whose frame box starts at pixel
// `origin` and is `length` pixels long over `game` game pixels. A unit over a margin gives a
// game pixel outside 0 .. game - 1.
int GamePixelAt(int unit, int units, int pixels, int origin, int length, int game);

}  // namespace tav
