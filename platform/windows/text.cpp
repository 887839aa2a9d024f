/*
 * Converts between UTF-8 and UTF-16 with two calls each way, the first to measure and the second
 * to fill a string of that size; empty input or a failed measurement gives an empty string.
 */
#include "platform/windows/text.h"

#include <windows.h>

namespace tav {

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    // An explicit length instead of -1 keeps a terminating zero out of the result.
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace tav
