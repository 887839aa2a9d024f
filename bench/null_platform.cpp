/*
 * Does the real work that a run without drawing still needs: settling the program's folder and
 * learning picture sizes. LoadImage appends a size to images_ and returns its index, which the
 * width and height lookups take back, also when DrawImage counts a quad.
 */
#include "bench/null_platform.h"

#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/layout.h"

namespace tav::bench {

namespace {

// Needs at + 3 inside the buffer; bytes 00 00 02 80 give 640.
int BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int>((uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                            (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]});
}

}  // namespace

bool NullPlatform::ChangeToProgramFolder(std::string* error) {
    std::error_code ignored;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return SettleLayout(ignored ? "" : program.parent_path().string(), error);
}

ImageId NullPlatform::LoadImage(const std::string& path, int frames, std::string* error) {
    const auto bytes = ReadWholeFile(path);
    // Signature (8), IHDR length and type (8), then width and height.
    if (!bytes || bytes->size() < 24) {
        if (error) *error = "cannot read " + MapPath(path);
        return -1;
    }
    Size size{64, 64};
    // A picture with several frames stays 64 x 64 whatever its header says, so its quads count as
    // tiles.
    if (frames <= 1) size = {BigEndian32(*bytes, 16), BigEndian32(*bytes, 20)};
    images_.push_back(size);
    return static_cast<ImageId>(images_.size()) - 1;
}

int NullPlatform::ImageWidth(ImageId image) {
    // The -1 of a failed load gives width 0.
    return image >= 0 && static_cast<size_t>(image) < images_.size() ? images_[image].w : 0;
}

int NullPlatform::ImageHeight(ImageId image) {
    return image >= 0 && static_cast<size_t>(image) < images_.size() ? images_[image].h : 0;
}

}  // namespace tav::bench
