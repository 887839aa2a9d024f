// Board::LoadLevel on any bytes as a level file. Each cell must hold a target
// exactly where an independent reading of the file finds a "1".
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "rules/board.h"
#include "rules/piece.h"
#include "shell/frame_loop.h"
#include "tests/fake_platform.h"
#include "ui/globals.h"

namespace {

constexpr int kRows = 8, kCols = 13;

struct Marks {
    bool target[kCols][kRows] = {};
    int count = 0;
};

// The file's rule, read byte by byte: lines end at LF or NUL, CR takes no
// position, only the first eight lines and thirteen positions count.
Marks ExpectedMarks(const uint8_t* data, size_t size) {
    Marks marks;
    int row = 0, column = 0;
    for (size_t i = 0; i < size && row < kRows; ++i) {
        const uint8_t byte = data[i];
        if (byte == '\n' || byte == 0) {
            ++row;
            column = 0;
        } else if (byte != '\r') {
            if (byte == '1' && column < kCols) {
                marks.target[column][row] = true;
                ++marks.count;
            }
            ++column;
        }
    }
    return marks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tav;
    static FakePlatform machine;
    fuzz::EnterScratchFolder();
    fuzz::WriteFile("Data/Level/007.txt", data, size);

    platform = &machine;
    ResetAllGlobals();
    machine.ResetRecords();
    mainBoard.LoadLevel(7);

    const Marks expected = ExpectedMarks(data, size);
    FUZZ_CHECK(targetsLeft == expected.count);
    FUZZ_CHECK(pieceList.size() == static_cast<size_t>(expected.count));
    FUZZ_CHECK(!currentPiece);
    for (int c = 0; c < kCols; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const PieceRef& cell = mainBoard.cells[c][r];
            FUZZ_CHECK(static_cast<bool>(cell) == expected.target[c][r]);
            if (!cell) continue;
            FUZZ_CHECK(cell->isTarget);
            FUZZ_CHECK(cell->targetX == mainBoard.CellCentreX(c));
            FUZZ_CHECK(cell->targetY == mainBoard.CellCentreY(r));
        }
    }
    return 0;
}
