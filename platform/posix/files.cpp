// POSIX (Linux, and the browser's file system): a save is a new file of its own, written,
// fsync'ed and renamed over the old one; its name carries our process id, so a later start can
// tell the leftovers of a dead process from those of one still saving.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/files.h"
#include "platform/layout.h"
#include "platform/machine_files.h"

namespace tav {

// Paths are bytes here; UTF-8 names pass through as they are.
const char kMachineSeparator = '/';

PathKind QueryMachinePath(const std::string& path) {
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) return PathKind::Nothing;
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::File;
}

std::FILE* OpenToRead(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

namespace {

// "/a/b/H.score" -> "/a/b", "/H.score" -> "/", "H.score" -> ".": the folder a file is in.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// A new file beside `path` that no one else uses, so that two writers (or a
// stale leftover of a crashed run) never share it. Returns its descriptor.
int CreateSibling(const std::string& path, std::string* siblingPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *siblingPath =
            path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(siblingPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes the player's folder and any missing folder above it, readable by the player alone,
// when the layout asks for it and the path is one of the player's files.
bool MakePlayerFolderFor(const std::string& gamePath, std::string* error) {
    const Layout& layout = CurrentLayout();
    if (!layout.makePlayerFolder || !IsPlayerFile(gamePath)) return true;
    // Each folder on the way, from the top: "/a", "/a/b", ...
    const std::string& folder = layout.playerFolder;
    std::string made = folder.compare(0, 1, "/") == 0 ? "/" : "";
    for (size_t start = 0; start < folder.size();) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) {
            if (!made.empty() && made.back() != '/') made += '/';
            made.append(folder, start, end - start);
            if (QueryMachinePath(made) != PathKind::Folder && ::mkdir(made.c_str(), 0700) != 0 &&
                errno != EEXIST)
                return Fail(error, "cannot make the folder " + made + ": " + std::strerror(errno));
        }
        start = end + 1;
    }
    return true;
}

// The replacement keeps the permissions of the file it replaces.
void CopyMode(const std::string& from, int toFd) {
    struct stat old = {};
    if (::stat(from.c_str(), &old) == 0) ::fchmod(toFd, old.st_mode & 07777);
}

// Makes the rename itself durable; a failure here loses nothing already
// written, so it is not reported.
void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Only "no such process" counts as ended: a process of another user that we
// may not signal is still running.
bool ProcessEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int RemoveLeftoverSaves(const std::string& gamePath) {
    const std::string path = MapPath(gamePath);
    const std::string base = path.substr(path.rfind('/') + 1);
    const std::string folder = FolderOf(path);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const auto pid = static_cast<pid_t>(
            LeftoverSaveOwner(entry->d_name, base, std::numeric_limits<pid_t>::max()));
        if (pid <= 0 || !ProcessEnded(pid)) continue;
        const std::string leftover = (folder == "/" ? "" : folder) + "/" + entry->d_name;
        struct stat info = {};
        if (::lstat(leftover.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(leftover.c_str()) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

bool WriteFileAtomically(const std::string& gamePath, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    const std::string path = MapPath(gamePath);
    if (QueryPath(gamePath) == PathKind::Folder) return Fail(error, "a folder stands in its place");
    if (!MakePlayerFolderFor(gamePath, error)) return false;

    std::string temp;
    const int fd = CreateSibling(path, &temp);
    if (fd < 0) return Fail(error, std::strerror(errno));
    CopyMode(path, fd);
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Fail(error, std::strerror(savedErrno));
    }
    SyncFolder(path);
    return true;
}

}  // namespace tav
