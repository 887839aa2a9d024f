// The part of the file layer each target does its own way, in platform/<target>/files.cpp:
// these two, and WriteFileAtomically and RemoveLeftoverSaves of files.h (a crash-safe save
// and the clean-up after saves cut short need the machine's own calls).
#pragma once

#include <filesystem>
#include <string>

namespace tav {

// A machine path as MapPath gives it (UTF-8) to one the standard library opens as meant.
std::filesystem::path MachinePath(const std::string& path);

// Whether a game path is one of the player's own files (in Data\, outside the read-only
// gfx, sfx and Level folders): the files a save may make the player's folder for.
bool IsPlayerFile(const std::string& gamePath);

}  // namespace tav
