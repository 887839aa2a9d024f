// Windows: the layout from the program's folder, the installer's marker and %APPDATA%.
#include <shlobj.h>
#include <windows.h>

#include <filesystem>

#include "platform/windows/layout_choice.h"
#include "platform/windows/text.h"

namespace tav {

namespace fs = std::filesystem;

namespace {

// A query that fails counts as not there: the error_code overloads report through ignored instead
// of throwing.
bool Exists(const fs::path& path, bool folder) {
    std::error_code ignored;
    return folder ? fs::is_directory(path, ignored) : fs::is_regular_file(path, ignored);
}

// The player's roaming application data folder (C:\Users\<name>\AppData\Roaming).
std::string RoamingAppData() {
    PWSTR folder = nullptr;
    std::string found;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)) && folder)
        found = Narrow(folder);
    ::CoTaskMemFree(folder);
    // The environment is asked only when the shell call gave nothing. If both fail the result is
    // empty, which ChooseLayout refuses for an installed copy alone.
    if (found.empty()) {
        if (const wchar_t* value = ::_wgetenv(L"APPDATA")) found = Narrow(value);
    }
    return found;
}

}  // namespace

std::optional<Layout> ChooseLayout(const std::string& programFolder, const std::string& appData,
                                   std::string* error) {
    const fs::path program = MachinePath(programFolder);
    if (!Exists(program / L"Data" / L"gfx", true)) {
        if (error) *error = Narrow((program / L"Data" / L"gfx").wstring()) + " is not a folder";
        return std::nullopt;
    }
    // Tested before appData, so a portable copy starts even when that folder is unknown.
    if (!Exists(program / Widen(kInstalledMarker), false)) return Layout{};
    // A relative folder is refused because it would depend on the current directory, which
    // SettleLayout may have just changed.
    if (appData.empty() || !MachinePath(appData).is_absolute()) {
        if (error) *error = "no folder for the scores: the application data folder is unknown";
        return std::nullopt;
    }
    Layout layout;
    layout.playerFolder = Narrow((MachinePath(appData) / L"Tavrimo").lexically_normal().wstring());
    layout.makePlayerFolder = true;
    return layout;
}

bool SettleLayout(const std::string& programFolder, std::string* error) {
    std::error_code ignored;
    std::string folder = programFolder;
    if (folder.empty())
        folder = Narrow(fs::current_path(ignored).wstring());
    else
        ::SetCurrentDirectoryW(Widen(folder).c_str());
    // UseLayout is reached only with a layout in hand, so a failure leaves the one in force
    // untouched; the current directory may already have moved by then.
    const std::optional<Layout> layout = ChooseLayout(folder, RoamingAppData(), error);
    if (!layout) return false;
    UseLayout(*layout);
    return true;
}

}  // namespace tav
