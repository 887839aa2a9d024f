#include "platform/web/browser_files.h"

#include <emscripten.h>

namespace tav {

void SyncPlayerFiles() {
    // Module.tavSyncPlayerFiles is defined in platform/web/pre.js.
    EM_ASM({ Module["tavSyncPlayerFiles"](); });
}

}  // namespace tav
