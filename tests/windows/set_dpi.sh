#!/usr/bin/env bash
# set_dpi.sh <dpi>: the DPI of the Wine prefix's desktop (LogPixels, as Windows' display
# settings write it) for the programs started after it; 96 is 100 %.
set -euo pipefail
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
