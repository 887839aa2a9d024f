// The browser's pictures as the page holds them (platform/web/pre.js): decoded by the browser
// from the site's WebP copies, and uploaded from there straight into the program's textures;
// their pixels never come into the program. ReadPicture (platform/picture_files.h) gives a
// picture's size only.
#pragma once

#include <string>

namespace tav {

// Whether the picture at a game path comes with the late files and is not in yet, at any
// density (those the title never draws: cmake/web.cmake).
bool PictureComesLater(const std::string& gamePath);

// Uploads the page's decoded copy of the picture at a game path (of the density read), exactly
// as stored, into the 2D texture bound now, with its top left corner at (x, y). False with
// *why.
bool UploadPicture(const std::string& gamePath, int x, int y, std::string* why);

}  // namespace tav
