// UTF-8 and the wide strings of Windows' own calls.
#pragma once

#include <string>

namespace tav {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace tav
