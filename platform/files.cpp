#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tav {

namespace fs = std::filesystem;

std::string MapPath(const std::string& gamePath) {
    std::string path = gamePath;
    const char separator = static_cast<char>(fs::path::preferred_separator);
    for (char& ch : path)
        if (ch == '\\') ch = separator;
    return path;
}

PathKind QueryPath(const std::string& gamePath) {
    std::error_code ec;
    const fs::file_status status = fs::status(MapPath(gamePath), ec);
    if (ec || !fs::exists(status)) return PathKind::Nothing;
    return fs::is_directory(status) ? PathKind::Folder : PathKind::File;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& gamePath) {
    const std::string path = MapPath(gamePath);
    if (QueryPath(gamePath) != PathKind::File) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

namespace {

// Flushes a written file's contents to the disk before it replaces the old one.
bool FlushToDisk(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return true;
#else
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

}  // namespace

bool WriteFileAtomically(const std::string& gamePath, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    const std::string path = MapPath(gamePath);
    const std::string temp = path + ".new";
    auto fail = [&](const std::string& why) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        if (error) *error = why;
        return false;
    };
    if (QueryPath(gamePath) == PathKind::Folder) return fail("a folder stands in its place");
    {
        std::FILE* out = std::fopen(temp.c_str(), "wb");
        if (!out) return fail(std::strerror(errno));
        const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), out);
        const bool flushed = std::fflush(out) == 0;
        const int savedErrno = errno;
        const bool closed = std::fclose(out) == 0;
        if (written != bytes.size() || !flushed || !closed)
            return fail(std::strerror(savedErrno ? savedErrno : EIO));
    }
    if (!FlushToDisk(temp)) return fail(std::strerror(errno));
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) return fail(ec.message());
    return true;
}

std::optional<int32_t> ByteReader::ReadInt32() {
    if (bytes_.size() - pos_ < 4 || pos_ > bytes_.size()) {
        pos_ = bytes_.size();
        return std::nullopt;
    }
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(value);
}

std::optional<uint8_t> ByteReader::ReadByte() {
    if (pos_ >= bytes_.size()) return std::nullopt;
    return bytes_[pos_++];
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

}  // namespace tav
