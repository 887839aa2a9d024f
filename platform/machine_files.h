// The part of the file layer each target does its own way, in platform/<target>/files.cpp:
// these, and WriteFileAtomically and RemoveLeftoverSaves of files.h (a crash-safe save and the
// clean-up after saves cut short need the machine's own calls).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"

namespace tav {

// The separator of the machine's paths, which MapPath writes: '/', or '\\' on Windows.
extern const char kMachineSeparator;

// What a machine path as MapPath gives it (UTF-8) names, symbolic links followed; Nothing
// too when the machine will not say.
PathKind QueryMachinePath(const std::string& path);

// Opens a machine path to read its bytes; nullptr when it cannot be opened.
std::FILE* OpenToRead(const std::string& path);

// Whether a game path is one of the player's own files (in Data\, outside the read-only
// gfx, sfx and Level folders): the files a save may make the player's folder for.
bool IsPlayerFile(const std::string& gamePath);

// The process id in a name that a save gives the new file of `base`, "<base>.new-<pid>-<n>"
// (both numbers plain digits); 0 for any other name, and for ids above maxId, which no
// process of this machine can have.
uint64_t LeftoverSaveOwner(const std::string& name, const std::string& base, uint64_t maxId);

}  // namespace tav
