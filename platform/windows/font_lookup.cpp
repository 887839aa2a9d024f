// Windows: the fonts registered with the system, as listed under
// HKLM (all users) and HKCU (this user) \Software\Microsoft\Windows NT\CurrentVersion\Fonts:
// value names such as "Arial (TrueType)" or "Cambria & Cambria Math (TrueType)" (a collection,
// one face per name), data the file, relative to %windir%\Fonts or a full path.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/font_lookup.h"
#include "platform/windows/text.h"

namespace tav {

namespace {

constexpr const wchar_t* kFontsKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr const wchar_t* kSubstitutesKey =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";

struct Registered {
    std::wstring name;  // "Arial (TrueType)"
    std::wstring file;  // "arial.ttf"
};

std::vector<Registered> RegisteredFonts(HKEY root) {
    std::vector<Registered> fonts;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, kFontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return fonts;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        wchar_t data[1024];
        DWORD nameLength = 512;
        DWORD dataBytes = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        const LSTATUS status = ::RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                               reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        data[dataBytes / sizeof(wchar_t)] = L'\0';
        fonts.push_back({std::wstring(name, nameLength), data});
    }
    ::RegCloseKey(key);
    return fonts;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& ch : text) ch = static_cast<wchar_t>(::towlower(ch));
    return text;
}

// The face index of `family` among the " & "-separated families of a registered name, whose
// "(TrueType)" or "(OpenType)" tail is dropped; -1 when it is not one of them.
int FaceOf(const std::wstring& registeredName, const std::wstring& family) {
    std::wstring names = registeredName;
    const size_t paren = names.rfind(L" (");
    if (paren != std::wstring::npos) names.resize(paren);
    int face = 0;
    size_t start = 0;
    for (;;) {
        const size_t amp = names.find(L" & ", start);
        if (Lower(names.substr(start, amp - start)) == Lower(family)) return face;
        if (amp == std::wstring::npos) return -1;
        start = amp + 3;
        ++face;
    }
}

std::wstring FontsFolder() {
    wchar_t windows[MAX_PATH];
    const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"C:\\Windows\\Fonts";
    return std::wstring(windows, length) + L"\\Fonts";
}

std::wstring FullPath(const std::wstring& file) {
    const bool absolute =
        (file.size() > 2 && file[1] == L':') || (file.size() > 1 && file[0] == L'\\');
    return absolute ? file : FontsFolder() + L"\\" + file;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The registered file of exactly this family, this user's fonts first.
std::wstring FindFamily(const std::wstring& family, int* faceIndex) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const Registered& font : RegisteredFonts(root)) {
            const int face = FaceOf(font.name, family);
            if (face < 0) continue;
            const std::wstring path = FullPath(font.file);
            if (!IsFile(path)) continue;
            *faceIndex = face;
            return path;
        }
    return {};
}

// The family the system puts in place of `family` ("Helv" -> "MS Sans Serif"), if any.
std::wstring Substitute(const std::wstring& family) {
    wchar_t value[256];
    DWORD bytes = sizeof(value);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kSubstitutesKey, family.c_str(), RRF_RT_REG_SZ, nullptr,
                       value, &bytes) != ERROR_SUCCESS)
        return {};
    return value;
}

}  // namespace

// The family itself; else the system's substitute for it; else the sans-serif faces every
// Windows (and Wine) has for its own windows.
std::string FindSystemFont(const std::string& family, int* faceIndex) {
    std::vector<std::wstring> candidates{Widen(family)};
    if (std::wstring other = Substitute(Widen(family)); !other.empty()) candidates.push_back(other);
    candidates.insert(candidates.end(), {L"Segoe UI", L"Tahoma", L"Microsoft Sans Serif"});
    for (const std::wstring& candidate : candidates) {
        if (candidate.empty()) continue;
        int face = 0;
        const std::wstring path = FindFamily(candidate, &face);
        if (path.empty()) continue;
        *faceIndex = face;
        return Narrow(path);
    }
    return {};
}

}  // namespace tav
