// Linux: the layout from the program's real folder and the XDG environment.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/posix/layout_choice.h"

namespace tav {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

bool IsAbsolute(const std::string& path) { return !path.empty() && fs::path(path).is_absolute(); }

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $HOME when it is an absolute path, else the home folder of the account we run as.
std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (IsAbsolute(home)) return home;
    // getpwuid_r puts the entry's strings in this buffer, so pw_dir must be copied into home
    // before the buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        home = found->pw_dir;
    // When the account lookup fails too, this may still be an empty or relative HOME; ChooseLayout
    // tests it again.
    return home;
}

}  // namespace

// Tries the portable layout first, so a Data\gfx beside the program wins over installed data. It
// only inspects folders and makes none.
std::optional<Layout> ChooseLayout(const LayoutInputs& inputs, std::string* error) {
    const fs::path program = fs::path(inputs.programFolder).lexically_normal();
    if (IsFolder(program / "Data" / "gfx")) return Layout{};

    // Resolved by text alone: a program in "/usr/bin" looks in "/usr/share/games/tavrimo/Data".
    const fs::path shared =
        (program / ".." / "share" / "games" / "tavrimo" / "Data").lexically_normal();
    if (!IsFolder(shared / "gfx")) {
        if (error)
            *error = "neither " + (program / "Data" / "gfx").string() + " nor " +
                     (shared / "gfx").string() + " is a folder";
        return std::nullopt;
    }

    fs::path player;
    // A relative XDG_DATA_HOME is passed over as if unset, since it would move with the working
    // directory.
    if (IsAbsolute(inputs.xdgDataHome))
        player = fs::path(inputs.xdgDataHome) / "tavrimo";
    else if (IsAbsolute(inputs.home))
        player = fs::path(inputs.home) / ".local" / "share" / "tavrimo";
    else {
        if (error)
            *error = "no folder for the scores: neither XDG_DATA_HOME nor HOME is an absolute path";
        return std::nullopt;
    }
    Layout layout;
    layout.dataFolder = shared.string();
    layout.playerFolder = player.lexically_normal().string();
    // "/a/tavrimo/" and "/a/tavrimo" are one folder; keep the shorter name.
    if (layout.playerFolder.size() > 1 && layout.playerFolder.back() == '/')
        layout.playerFolder.pop_back();
    // Nothing is created here; the flag lets the first save make the folder.
    layout.makePlayerFolder = true;
    return layout;
}

bool SettleLayout(const std::string& programFolder, std::string* error) {
    std::error_code ignored;
    std::string folder = programFolder;
    // The working directory is changed before the layout is put to use, because the portable
    // layout's "Data" is relative to it.
    if (folder.empty())
        folder = fs::current_path(ignored).string();
    else
        fs::current_path(folder, ignored);
    const std::optional<Layout> layout =
        ChooseLayout({folder, Environment("XDG_DATA_HOME"), HomeFolder()}, error);
    // On failure the previous layout stays in force, though the working directory may already have
    // changed.
    if (!layout) return false;
    UseLayout(*layout);
    return true;
}

}  // namespace tav
