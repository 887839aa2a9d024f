// What the game tells the player on standard error: one line, "Tavrimo: <message>".
#pragma once

#include <string>

namespace tav {

// Writes "Tavrimo: <message>\n" to standard error, as one write.
void Report(const std::string& message);

}  // namespace tav
