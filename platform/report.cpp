#include "platform/report.h"

#include <cstdio>

namespace tav {

// Through C's stdio rather than std::cerr: the browser's program then carries none of the
// C++ streams' machinery (locales, their number and money formats).
void Report(const std::string& message) {
    const std::string line = "Tavrimo: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tav
