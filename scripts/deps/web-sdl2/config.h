/* The browser build's settings, read before every SDL source: SDL's own for Emscripten
   (include/SDL_config_emscripten.h), less what a page's program never uses and every visitor
   would download.
   - The C library's printf and scanf families, strtod and iconv: SDL's own formatting,
     scanning and UTF conversions serve instead (its error texts, its hints' numbers, the
     joystick mapping's numbers), and the C library's number formatting and reading, long
     doubles and all, and its tables of legacy character sets stay out.
   - Loading shared libraries: a page has none to load (its OpenGL ES comes linked in).
   - The disk audio driver, which writes the sound to a file when asked for by name. */
#include "SDL_config.h"

#undef HAVE_SSCANF
#undef HAVE_VSSCANF
#undef HAVE_VSNPRINTF
#undef HAVE_STRTOD
#undef HAVE_ATOF
#undef HAVE_ICONV

#undef SDL_LOADSO_DLOPEN
#define SDL_LOADSO_DUMMY 1

#undef SDL_AUDIO_DRIVER_DISK
