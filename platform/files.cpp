#include "platform/files.h"

#include "platform/layout.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tav {

namespace fs = std::filesystem;

namespace {

// "gfx\\Exit.png" -> true: the path is in one of the game's read-only folders.
bool InReadOnlyFolder(const std::string& rest) {
    const std::string first = rest.substr(0, rest.find('\\'));
    return first == "gfx" || first == "sfx" || first == "Level";
}

// The part after "Data\\", or nullopt for a path outside Data.
std::optional<std::string> InsideData(const std::string& gamePath) {
    static const std::string prefix = "Data\\";
    if (gamePath.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return gamePath.substr(prefix.size());
}

}  // namespace

std::string MapPath(const std::string& gamePath) {
    const std::optional<std::string> rest = InsideData(gamePath);
    std::string path = rest ? *rest : gamePath;
    const char separator = static_cast<char>(fs::path::preferred_separator);
    for (char& ch : path)
        if (ch == '\\') ch = separator;
    if (!rest) return path;
    // The layout's folders are machine paths already: their backslashes stay as they are.
    const Layout& layout = CurrentLayout();
    return (InReadOnlyFolder(*rest) ? layout.dataFolder : layout.playerFolder) + separator + path;
}

PathKind QueryPath(const std::string& gamePath) {
    std::error_code ec;
    const fs::file_status status = fs::status(MapPath(gamePath), ec);
    if (ec || !fs::exists(status)) return PathKind::Nothing;
    return fs::is_directory(status) ? PathKind::Folder : PathKind::File;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& gamePath) {
    if (QueryPath(gamePath) != PathKind::File) return std::nullopt;
    std::ifstream in(MapPath(gamePath), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

#ifndef _WIN32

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
    const std::optional<std::string> rest = InsideData(gamePath);
    if (!layout.makePlayerFolder || !rest || InReadOnlyFolder(*rest)) return true;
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
    struct stat old {};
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

#endif

}  // namespace

#ifndef _WIN32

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

#else

bool WriteFileAtomically(const std::string& gamePath, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    const std::string path = MapPath(gamePath);
    if (QueryPath(gamePath) == PathKind::Folder) return Fail(error, "a folder stands in its place");
    const std::string temp = path + ".new";
    std::error_code ignored;
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return Fail(error, std::strerror(errno));
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), out);
    const bool flushed = std::fflush(out) == 0;
    const int savedErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (written != bytes.size() || !flushed || !closed) {
        fs::remove(temp, ignored);
        return Fail(error, std::strerror(savedErrno ? savedErrno : EIO));
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ignored);
        return Fail(error, ec.message());
    }
    return true;
}

#endif

std::optional<int32_t> ByteReader::ReadInt32() {
    if (Remaining() < 4) {
        pos_ = bytes_.size();
        return std::nullopt;
    }
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(value);
}

std::optional<uint8_t> ByteReader::ReadByte() {
    if (Remaining() < 1) return std::nullopt;
    return bytes_[pos_++];
}

std::optional<std::string> ByteReader::ReadString(size_t length) {
    if (Remaining() < length) {
        pos_ = bytes_.size();
        return std::nullopt;
    }
    std::string text(bytes_.begin() + pos_, bytes_.begin() + pos_ + length);
    pos_ += length;
    return text;
}

std::string ByteReader::ReadLine() {
    std::string line;
    while (pos_ < bytes_.size()) {
        const uint8_t byte = bytes_[pos_++];
        if (byte == '\n' || byte == 0) break;
        if (byte != '\r') line.push_back(static_cast<char>(byte));
    }
    return line;
}

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void PutByte(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

void PutString(std::vector<uint8_t>& out, const std::string& text) {
    for (const char ch : text) out.push_back(static_cast<uint8_t>(ch));
}

}  // namespace tav
