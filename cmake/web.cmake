# The browser build: the program (main_web.cpp with platform/web/'s platform and loop), its
# preloaded files and the page around it, all in build-web/site/, a static site that runs from
# any host and any sub-path.
set(TAV_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(TAV_WEB_FONT /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf CACHE FILEPATH
  "Liberation Sans, bundled as the game's font (Debian's fonts-liberation)")
set(TAV_WEB_FONT_LICENCE /usr/share/doc/fonts-liberation/copyright CACHE FILEPATH
  "The font's licence text")
set(web_dir ${CMAKE_SOURCE_DIR}/platform/web)

# The pictures as the site carries them: each PNG as lossless WebP (cwebp, keeping the colour
# of transparent pixels: -exact), about half the bytes, which the build checks to decode
# (dwebp) to exactly the PNG's pixels. Each density is a package of its own (pictures-1x.data,
# pictures-2x.data: cmake/web/pictures.js says how it is laid out), which the page fetches and
# has the browser decode (platform/web/pre.js): the page asks for the one its screen needs, so
# no visitor downloads both.
find_program(TAV_CWEBP cwebp REQUIRED)
find_program(TAV_DWEBP dwebp REQUIRED)
find_program(TAV_NODE node REQUIRED)
set(pictures_js ${CMAKE_SOURCE_DIR}/cmake/web/pictures.js)
set(TAV_WEB_PICTURE_PACKAGES)
foreach(density 1 2)
  set(folder gfx)
  if(density GREATER 1)
    set(folder gfx-${density}x)
  endif()
  set(webp_dir ${CMAKE_BINARY_DIR}/pictures-${density}x)
  file(GLOB pictures_in CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Data/${folder}/*.png)
  set(webps)
  foreach(picture IN LISTS pictures_in)
    get_filename_component(name ${picture} NAME_WE)
    set(webp ${webp_dir}/${name}.webp)
    add_custom_command(OUTPUT ${webp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${webp_dir}
      COMMAND ${TAV_NODE} ${pictures_js} encode ${TAV_CWEBP} ${TAV_DWEBP} ${picture} ${webp}
      DEPENDS ${picture} ${pictures_js} ${CMAKE_SOURCE_DIR}/cmake/web/png_pixels.js
      COMMENT "Making ${folder}/${name}.png into WebP for the site")
    list(APPEND webps ${webp})
  endforeach()
  set(package ${TAV_SITE_DIR}/pictures-${density}x.data)
  add_custom_command(OUTPUT ${package}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAV_SITE_DIR}
    COMMAND ${TAV_NODE} ${pictures_js} pack ${package} ${webps}
    DEPENDS ${webps} ${pictures_js}
    COMMENT "Packing the ${density}x pictures for the site")
  list(APPEND TAV_WEB_PICTURE_PACKAGES ${package})
endforeach()
add_custom_target(web_pictures ALL DEPENDS ${TAV_WEB_PICTURE_PACKAGES})

# The platform and the loop are compiled in with main(), not taken from a library: the
# functions they export to the page (EMSCRIPTEN_KEEPALIVE) are then always linked.
add_executable(tavrimo main_web.cpp ${TAV_WEB_PROGRAM_SOURCES})
# The game's own code is built for size too.
foreach(target tavrimo tav_game tav_sdl tav_platform_core)
  target_compile_options(${target} PRIVATE -Oz)
endforeach()
# The libraries are static: each one's own dependencies follow it (zlib is FreeType's, for the
# compressed fonts its TrueType tables may come in: WOFF).
target_link_libraries(tavrimo PRIVATE tav_game tav_sdl -L${TAV_WEB_DEPS}/lib SDL2 freetype
  vorbisfile vorbis ogg z)
set_target_properties(tavrimo PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${TAV_SITE_DIR})
# The program's JavaScript (Emscripten's runtime, its OpenGL and file system, SDL's browser
# parts, platform/web/pre.js) goes through Closure Compiler, which renames what the page never
# names and leaves out what nothing calls: 49.6 kB gzipped before, 31.6 kB after. Debian's
# closure-compiler is too old for this Emscripten; scripts/web.sh installs the release it was
# made with from npm and names its binary here.
set(TAV_CLOSURE_COMPILER "" CACHE FILEPATH
  "Closure Compiler's binary (cmake/web/closure/, installed by scripts/web.sh)")
if(NOT EXISTS "${TAV_CLOSURE_COMPILER}")
  message(FATAL_ERROR "No Closure Compiler at '${TAV_CLOSURE_COMPILER}': build with bash scripts/web.sh")
endif()
set_target_properties(tavrimo PROPERTIES CXX_LINKER_LAUNCHER
  "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs;EM_CLOSURE_COMPILER=${TAV_CLOSURE_COMPILER}")
target_link_options(tavrimo PRIVATE
  # For size: the whole program is downloaded on the first visit.
  -Oz
  --closure 1
  -sMALLOC=emmalloc
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sMAX_WEBGL_VERSION=1
  # SDL's drawing uses no WebGL extension: left to itself, Emscripten switches on every one the
  # browser offers as the program takes the canvas's context, each a wait on the GPU process.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  # What SDL's browser audio and video call from JavaScript (their names start with a "$",
  # which no build tool passes through unharmed, hence the file).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library_funcs.json
  -lidbfs.js
  "SHELL:--pre-js ${web_dir}/pre.js"
  # The sounds and levels where the installed layout has them, and the font; the pictures
  # come in a package of their own, above.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/Data/sfx@/share/games/tavrimo/Data/sfx"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/Data/Level@/share/games/tavrimo/Data/Level"
  "SHELL:--preload-file ${TAV_WEB_FONT}@/share/fonts/LiberationSans-Regular.ttf")
# Only what the package holds.
file(GLOB_RECURSE TAV_WEB_DATA CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Data/sfx/*
  ${CMAKE_SOURCE_DIR}/Data/Level/*)
add_custom_command(TARGET tavrimo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DDATA=${TAV_SITE_DIR}/tavrimo.data -DSCRIPT=${TAV_SITE_DIR}/tavrimo.js
    -P ${CMAKE_SOURCE_DIR}/cmake/web/package_id.cmake
  COMMENT "Naming the data package after its digest")
set_property(TARGET tavrimo APPEND PROPERTY LINK_DEPENDS ${web_dir}/pre.js
  ${web_dir}/library_funcs.json ${TAV_WEB_DATA} ${CMAKE_SOURCE_DIR}/cmake/web/package_id.cmake)

# The page, its script, the manifest, the service worker, the icons and the licences.
file(GLOB TAV_WEB_PAGE CONFIGURE_DEPENDS ${web_dir}/site/*.html ${web_dir}/site/*.js
  ${web_dir}/site/*.css ${web_dir}/site/*.webmanifest)
add_custom_command(OUTPUT ${TAV_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAV_SITE_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E copy ${TAV_WEB_PAGE} ${TAV_SITE_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy
    ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/scalable/apps/org.tavrimo.Tavrimo.svg
    ${TAV_SITE_DIR}/icons/tavrimo.svg
  COMMAND ${CMAKE_COMMAND} -E copy
    ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/64x64/apps/org.tavrimo.Tavrimo.png
    ${TAV_SITE_DIR}/icons/tavrimo-64.png
  COMMAND ${CMAKE_COMMAND} -E copy
    ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/256x256/apps/org.tavrimo.Tavrimo.png
    ${TAV_SITE_DIR}/icons/tavrimo-256.png
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${TAV_SITE_DIR}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${TAV_WEB_FONT_LICENCE} ${TAV_SITE_DIR}/LICENSE-font.txt
  DEPENDS ${TAV_WEB_PAGE}
  COMMENT "Writing the page around the program")
add_custom_target(web_page ALL DEPENDS ${TAV_SITE_DIR}/index.html)

# The service worker lists every file of the site and a digest of them all, so it comes last.
add_custom_target(web_service_worker ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${TAV_SITE_DIR} -DTEMPLATE=${web_dir}/sw.js.in
    -P ${CMAKE_SOURCE_DIR}/cmake/web/service_worker.cmake
  COMMENT "Writing the service worker")
add_dependencies(web_service_worker tavrimo web_page web_pictures)
