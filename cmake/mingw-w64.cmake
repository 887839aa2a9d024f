# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model), used by the
# windows preset and by scripts/deps/windows.sh for the libraries. TAV_DEPS_PREFIX names the
# folder the libraries were installed into; pkg-config and find_* look there and nowhere on
# the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAV_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TAV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAV_MINGW}-windres)
set(CMAKE_AR ${TAV_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAV_MINGW}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TAV_MINGW})
if(DEFINED ENV{TAV_DEPS_PREFIX} AND NOT TAV_DEPS_PREFIX)
  set(TAV_DEPS_PREFIX $ENV{TAV_DEPS_PREFIX})
endif()
if(TAV_DEPS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TAV_DEPS_PREFIX})
  # try_compile projects see the same prefix.
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAV_DEPS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${TAV_DEPS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in: the program needs no MinGW runtime DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
