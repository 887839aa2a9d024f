// File access for the game's data files: paths written with backslashes,
// binary streams of little-endian 32-bit integers and bytes, text lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tav {

// A game path to a machine path: every backslash to '/', and the leading "Data" to the folder
// the layout (platform/layout.h) gives it. In the portable layout "Data\Level\001.txt" ->
// "Data/Level/001.txt"; installed, "Data\H.score" -> "/home/ann/.local/share/tavrimo/H.score".
std::string MapPath(const std::string& gamePath);

enum class PathKind { Nothing, File, Folder };
PathKind QueryPath(const std::string& gamePath);

// Reads a whole file; nullopt when it cannot be opened or read (a folder,
// no permission, no such file).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& gamePath);

// Writes a whole file safely: a new file of its own in the same folder,
// flushed to disk, then renamed over the old one. On failure the old file is
// left as it was, the new one removed, and *error says why.
bool WriteFileAtomically(const std::string& gamePath, const std::vector<uint8_t>& bytes,
                         std::string* error);

// Sequential reader over bytes already in memory. Reads past the end fail
// (return nullopt) and leave the reader at the end.
class ByteReader {
public:
    explicit ByteReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::optional<int32_t> ReadInt32();  // 4 bytes little-endian
    std::optional<uint8_t> ReadByte();
    // `length` bytes, each becoming the character with that code.
    std::optional<std::string> ReadString(size_t length);
    // A line ends at LF, NUL or the end of the data; the ending byte is
    // consumed, CR bytes are dropped wherever they stand. At the end of the
    // data every further line reads as empty.
    std::string ReadLine();
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    size_t Remaining() const { return bytes_.size() - pos_; }

    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// Appends little-endian values to a byte buffer.
void PutInt32(std::vector<uint8_t>& out, int32_t value);
void PutByte(std::vector<uint8_t>& out, uint8_t value);
// One byte per character: the low 8 bits of its code.
void PutString(std::vector<uint8_t>& out, const std::string& text);

}  // namespace tav
