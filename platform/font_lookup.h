// Where a font family's file is on this machine; each target has its own way of asking
// (platform/<target>/font_lookup.cpp).
#pragma once

#include <string>

namespace tav {

// The file of the machine's best match for a font family ("Arial"), with its face index in
// *faceIndex; empty when there is none.
std::string FindSystemFont(const std::string& family, int* faceIndex);

}  // namespace tav
