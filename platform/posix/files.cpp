// POSIX (Linux, and the browser's file system): a save is a new file of its own, written,
// fsync'ed and renamed over the old one; its name carries our process id, so a later start can
// tell the leftovers of a dead process from those of one still saving.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/files.h"
#include "platform/layout.h"
#include "platform/machine_files.h"

namespace tav {

namespace fs = std::filesystem;

// Paths are bytes here; UTF-8 names pass through as they are.
std::filesystem::path MachinePath(const std::string& path) { return path; }

namespace {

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
    fs::path made;
    for (const fs::path& part : fs::path(layout.playerFolder)) {
        made /= part;
        std::error_code ignored;
        if (fs::is_directory(made, ignored)) continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return Fail(error,
                        "cannot make the folder " + made.string() + ": " + std::strerror(errno));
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
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Only "no such process" counts as ended: a process of another user that we
// may not signal is still running.
bool ProcessEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int RemoveLeftoverSaves(const std::string& gamePath) {
    const fs::path path(MapPath(gamePath));
    const std::string base = path.filename().string();
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto pid = static_cast<pid_t>(LeftoverSaveOwner(it->path().filename().string(), base,
                                                              std::numeric_limits<pid_t>::max()));
        if (pid <= 0 || !ProcessEnded(pid)) continue;
        struct stat info = {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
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
