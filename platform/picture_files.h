// The game's pictures read from their files and decoded to 8-bit RGBA, as the renderer takes
// them. Each target has its own way: the desktop's reads the PNG and decodes it
// (platform/picture_files.cpp, DecodePng); the browser's takes the pixels the page decoded
// from the site's WebP copy of it (platform/web/picture_files.cpp).
#pragma once

#include <string>

#include "platform/decode.h"

namespace tav {

enum class PictureRead {
    Decoded,     // *picture holds it
    Unreadable,  // no such file, or it cannot be read
    Damaged,     // read, but it does not decode: *why says why
};

// The picture at a game path ("Data\gfx\Exit.png"). *why may be null.
PictureRead ReadPicture(const std::string& gamePath, DecodedImage* picture, std::string* why);

}  // namespace tav
