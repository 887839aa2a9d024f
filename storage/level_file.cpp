#include "storage/level_file.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "rules/board.h"
#include "ui/globals.h"

namespace tav {

namespace {

// Targets start at the top centre of the window, where the player's pieces
// appear too, and fly to their cells from there.
constexpr float kTargetStartX = windowWidth / 2.0f;
constexpr float kTargetStartY = 64;

}  // namespace

std::string LevelFileNumber(int32_t n) {
    const std::string digits = std::to_string(n);
    if (digits.size() == 1) return "00" + digits;
    if (digits.size() == 2) return "0" + digits;
    return digits;
}

std::string LevelFilePath(int32_t n) { return "Data\\Level\\" + LevelFileNumber(n) + ".txt"; }

// Every "1" of the file's first eight lines becomes a target piece in that
// cell. A missing or unreadable file is an empty level.
void Board::LoadLevel(int32_t n) {
    targetsLeft = 0;
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(LevelFilePath(n));
    if (!bytes) return;
    ByteReader reader(std::move(*bytes));
    for (int32_t r = 0; r < rows; ++r) {
        const std::string line = reader.ReadLine();
        const size_t width = std::min(line.size(), static_cast<size_t>(std::max(cols, 0)));
        for (int32_t c = 0; static_cast<size_t>(c) < width; ++c) {
            if (line[c] != '1') continue;
            const int32_t colour = platform->RandomInt(0, 5);
            const int32_t face = platform->RandomInt(0, 15);
            Piece::Create(face, colour, kTargetStartX, kTargetStartY, true);
            cells[c][r] = Piece::SendCurrentTo(CellCentreX(c), CellCentreY(r));
            ++targetsLeft;
        }
    }
}

}  // namespace tav
