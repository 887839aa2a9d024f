# Settings for the release packages (scripts/package.sh turns them on with -DTAV_PACKAGE=ON).
option(TAV_PACKAGE "Build for the release packages: hardened like Debian's own packages" OFF)
if(TAV_PACKAGE)
  add_compile_options(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# What the package script needs to know about this build, read back as shell assignments.
file(WRITE ${CMAKE_BINARY_DIR}/package.env
  "version=${PROJECT_VERSION}\nrelease_date=${TAV_RELEASE_DATE}\n")
