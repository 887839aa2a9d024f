// Linux: the layout from the program's real folder and the XDG environment.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/machine_files.h"
#include "platform/posix/layout_choice.h"

namespace tav {

namespace {

bool IsFolder(const std::string& path) { return QueryMachinePath(path) == PathKind::Folder; }

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// "a" + "b" -> "a/b"; "a/" + "b" -> "a/b"; "" + "b" -> "b".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The path written plainly, by its text alone (as std::filesystem's lexically_normal):
// runs of slashes made one, every "." and every "name/.." taken out, ".." at the root
// dropped; "" stays "", and what comes to nothing is ".". "/a/./b/../c" -> "/a/c",
// "a/b/.." -> "a/", "../x/../" -> "..".
std::string Normal(const std::string& path) {
    if (path.empty()) return path;
    std::vector<std::string> names;
    bool slashAfter = false;  // whether the last name is followed by a slash
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") {
            slashAfter = true;
            continue;
        }
        const bool up = name == "..";
        if (up && !names.empty() && names.back() != "..") {
            names.pop_back();
            slashAfter = true;
        } else if (!up || !IsAbsolute(path)) {
            names.push_back(name);
            slashAfter = false;
        }
    }
    std::string normal = IsAbsolute(path) ? "/" : "";
    for (size_t i = 0; i < names.size(); i++) normal += (i > 0 ? "/" : "") + names[i];
    if (slashAfter && !names.empty() && names.back() != "..") normal += '/';
    return normal.empty() ? "." : normal;
}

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

// The working folder; empty when the machine cannot say.
std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() >= (1u << 20)) return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

std::optional<Layout> ChooseLayout(const LayoutInputs& inputs, std::string* error) {
    const std::string program = Normal(inputs.programFolder);
    const std::string portable = Join(Join(program, "Data"), "gfx");
    if (IsFolder(portable)) return Layout{};

    const std::string shared = Normal(Join(program, "../share/games/tavrimo/Data"));
    if (!IsFolder(Join(shared, "gfx"))) {
        if (error) *error = "neither " + portable + " nor " + Join(shared, "gfx") + " is a folder";
        return std::nullopt;
    }

    std::string player;
    if (IsAbsolute(inputs.xdgDataHome))
        player = Join(inputs.xdgDataHome, "tavrimo");
    else if (IsAbsolute(inputs.home))
        player = Join(inputs.home, ".local/share/tavrimo");
    else {
        if (error)
            *error = "no folder for the scores: neither XDG_DATA_HOME nor HOME is an absolute path";
        return std::nullopt;
    }
    Layout layout;
    layout.dataFolder = shared;
    layout.playerFolder = Normal(player);
    // "/a/tavrimo/" and "/a/tavrimo" are one folder; keep the shorter name.
    if (layout.playerFolder.size() > 1 && layout.playerFolder.back() == '/')
        layout.playerFolder.pop_back();
    layout.makePlayerFolder = true;
    return layout;
}

bool SettleLayout(const std::string& programFolder, std::string* error) {
    std::string folder = programFolder;
    if (folder.empty())
        folder = WorkingFolder();
    else
        (void)::chdir(folder.c_str());
    const std::optional<Layout> layout =
        ChooseLayout({folder, Environment("XDG_DATA_HOME"), HomeFolder()}, error);
    if (!layout) return false;
    UseLayout(*layout);
    return true;
}

}  // namespace tav
