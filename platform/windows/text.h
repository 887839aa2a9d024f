// UTF-8 and the wide strings of Windows' own calls.
#pragma once

#include <filesystem>
#include <string>

namespace tav {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// A machine path as MapPath gives it (UTF-8) to one the standard library opens as meant.
std::filesystem::path MachinePath(const std::string& path);

}  // namespace tav
