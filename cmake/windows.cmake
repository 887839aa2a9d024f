# The Windows build (cmake/mingw-w64.cmake, preset windows): one tavrimo.exe with every
# library linked in, a GUI program that imports only Windows' own DLLs, the same bytes from
# every build of one commit.

# The libraries' static link lines from their pkg-config files (SDL2 adds the Windows system
# libraries it needs). SDL's own WinMain and its renaming of main are left out: the program
# has its own main, the same on every target.
foreach(lib SDL2 PNG VORBISFILE FREETYPE)
  set(flags ${${lib}_STATIC_LDFLAGS})
  list(REMOVE_ITEM flags -lSDL2main -mwindows)
  set_property(TARGET PkgConfig::${lib} PROPERTY INTERFACE_LINK_LIBRARIES "${flags}")
  set(flags ${${lib}_STATIC_CFLAGS_OTHER})
  list(REMOVE_ITEM flags -Dmain=SDL_main)
  set_property(TARGET PkgConfig::${lib} PROPERTY INTERFACE_COMPILE_OPTIONS "${flags}")
endforeach()
target_compile_definitions(tav_sdl PUBLIC SDL_MAIN_HANDLED)

# No path of the machine it was built on inside the program.
foreach(target tav_platform_core tav_game tav_freetype tav_sdl tavrimo)
  target_compile_options(${target} PRIVATE
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
endforeach()

# The registered-fonts lookup reads the registry; the layout asks the shell for %APPDATA%.
target_link_libraries(tav_platform_core PUBLIC advapi32 shell32 ole32 uuid)

# A GUI program (no console window); no symbol table, no time stamp in the file header.
set_target_properties(tavrimo PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(tavrimo PRIVATE -s -Wl,--no-insert-timestamp)

# The program's icon (drawn by tools/, see tools/make_assets.sh), its version information from
# the project's version, and its manifest (Windows 10 and 11, aware of each monitor's DPI: the
# game draws in the monitor's own pixels, UTF-8 narrow paths).
enable_language(RC)
set(TAV_ICON_FILE ${CMAKE_SOURCE_DIR}/packaging/icons/tavrimo.ico)
set(TAV_MANIFEST_FILE ${CMAKE_BINARY_DIR}/tavrimo.manifest)
set(TAV_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tavrimo.manifest ${TAV_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tavrimo.rc.in ${CMAKE_BINARY_DIR}/tavrimo.rc
  @ONLY)
target_sources(tavrimo PRIVATE ${CMAKE_BINARY_DIR}/tavrimo.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/tavrimo.rc PROPERTIES
  OBJECT_DEPENDS "${TAV_ICON_FILE};${TAV_MANIFEST_FILE}")
