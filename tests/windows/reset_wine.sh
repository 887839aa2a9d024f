#!/usr/bin/env bash
# Ends the Wine session of the prefix (its wineserver and the desktop process that holds the
# display it started with) and starts a new persistent one: the next start sees the display
# of its own environment.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
wineserver -p
