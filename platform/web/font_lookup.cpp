// The browser: there are no system fonts to ask. The site carries Liberation Sans (SIL Open
// Font License, its text beside the site), which has the metrics of the family the game asks
// for and is what the Linux desktop's fontconfig picks for it, so the text looks the same;
// it carries the font's glyphs, rasterised as the desktop does (platform/web/font_glyphs.cpp).
#include "platform/font_lookup.h"

#include "platform/web/browser_files.h"

namespace tav {

std::string FindSystemFont(const std::string& /*family*/, int* faceIndex) {
    *faceIndex = 0;
    return kBundledFontFile;
}

}  // namespace tav
