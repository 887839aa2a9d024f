// Tavrimo in a browser: the start's first mark, the player's files' place, then the browser's
// platform, which the page's loop runs (platform/web/).
#include <cstdlib>

#include "platform/web/browser_files.h"
#include "platform/web/browser_loop.h"
#include "platform/web/browser_platform.h"

int main() {
    tav::Mark(tav::Step::Main);
    setenv("XDG_DATA_HOME", tav::kPlayerRoot, 1);
    // Static: the loop goes on after main() returns.
    static tav::BrowserPlatform browser;
    return tav::RunInBrowser(browser);
}
