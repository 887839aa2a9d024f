/*
 * Reads the whole file, then decodes it as PNG; a failed read returns before *picture or *why is
 * touched.
 */
#include "platform/picture_files.h"

#include "platform/files.h"

namespace tav {

PictureRead ReadPicture(const std::string& gamePath, DecodedImage* picture, std::string* why) {
    const auto bytes = ReadWholeFile(gamePath);
    if (!bytes) return PictureRead::Unreadable;
    return DecodePng(*bytes, picture, why) ? PictureRead::Decoded : PictureRead::Damaged;
}

}  // namespace tav
