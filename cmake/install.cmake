# Installed layout: the program in <prefix>/games/, the read-only pictures, sounds and levels in
# <prefix>/share/games/tavrimo/Data/. The program finds that folder from its own real location
# (../share/games/tavrimo/Data), so no absolute path is compiled in and any prefix works.
# The player's H.score and OPT are never installed; the game writes them in the player's folder.
include(GNUInstallDirs)

# Fixed, not settings: the program looks for its data at ../share/games/tavrimo/Data from the
# folder it runs in (platform/layout.cpp), so these two must stay in step with that.
set(TAV_INSTALL_GAMESDIR "games")
set(TAV_INSTALL_DATADIR "share/games/tavrimo/Data")

# No path of the machine it was built on inside the program, not even in its debugging
# information: sources and build folder are both named ".".
foreach(target tav_platform_core tav_game tav_freetype tav_sdl tavrimo)
  target_compile_options(${target} PRIVATE
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
endforeach()

# The installed program carries no run path: every library it needs is a system library.
set_target_properties(tavrimo PROPERTIES
  INSTALL_RPATH ""
  INSTALL_REMOVE_ENVIRONMENT_RPATH ON)

install(TARGETS tavrimo RUNTIME DESTINATION ${TAV_INSTALL_GAMESDIR})

# From the sources, not the build copy, so that scores or options left there by a run never
# end up in an installation. Permissions are fixed, whatever the umask.
install(DIRECTORY
    ${CMAKE_SOURCE_DIR}/Data/gfx
    ${CMAKE_SOURCE_DIR}/Data/gfx-2x
    ${CMAKE_SOURCE_DIR}/Data/sfx
    ${CMAKE_SOURCE_DIR}/Data/Level
  DESTINATION ${TAV_INSTALL_DATADIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
