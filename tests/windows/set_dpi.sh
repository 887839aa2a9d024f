#!/usr/bin/env bash
# set_dpi.sh <dpi>: the DPI of the Wine prefix's desktop (LogPixels, as Windows' display
# settings write it) for the programs started after it; 96 is 100 %. As on Windows, where a
# new DPI for the whole desktop takes a new sign-in, the session starts anew: Wine 10 (Debian
# 13) keeps the DPI its session started with for the monitor, and a game started at 150 %
# after one at 200 % got a window sized for both (1792 x 1560); Wine 8 read it at each start.
set -euo pipefail
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
bash "$(dirname "${BASH_SOURCE[0]}")/reset_wine.sh"
