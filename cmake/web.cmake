# The browser build: the program (main_web.cpp with platform/web/'s platform and loop), its
# data packages and the page around it, all in build-web/site/, a static site that runs from
# any host and any sub-path.
set(TAV_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(TAV_WEB_FONT /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf CACHE FILEPATH
  "Liberation Sans, the game's font, bundled as its glyphs (Debian's fonts-liberation)")
set(TAV_WEB_FONT_LICENCE /usr/share/doc/fonts-liberation/copyright CACHE FILEPATH
  "The font's licence text")
set(web_dir ${CMAKE_SOURCE_DIR}/platform/web)

# The pictures as the site carries them: each PNG as lossless WebP (cwebp, keeping the colour
# of transparent pixels: -exact), about half the bytes, which the build checks to decode
# (dwebp) to exactly the PNG's pixels. Each density is a package of its own (pictures-1x.data,
# pictures-2x.data: cmake/web/pictures.js says how it is laid out), which the page fetches and
# has the browser decode (platform/web/pre.js): the page asks for the one its screen needs, so
# no visitor downloads both. The pictures the title never draws (the bin, and the glow of the
# targets and of the name's heading: the play and the name screens') are a second package per
# density (pictures-late-1x.data, pictures-late-2x.data), which comes with the late files,
# after the title's first frame. The joker's picture stays in the first: the title's
# demonstration draws it as its full rows explode.
set(TAV_WEB_LATE_PICTURES Trash Schein)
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
  set(late_webps)
  foreach(picture IN LISTS pictures_in)
    get_filename_component(name ${picture} NAME_WE)
    set(webp ${webp_dir}/${name}.webp)
    add_custom_command(OUTPUT ${webp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${webp_dir}
      COMMAND ${TAV_NODE} ${pictures_js} encode ${TAV_CWEBP} ${TAV_DWEBP} ${picture} ${webp}
      DEPENDS ${picture} ${pictures_js} ${CMAKE_SOURCE_DIR}/cmake/web/png_pixels.js
      COMMENT "Making ${folder}/${name}.png into WebP for the site")
    if(name IN_LIST TAV_WEB_LATE_PICTURES)
      list(APPEND late_webps ${webp})
    else()
      list(APPEND webps ${webp})
    endif()
  endforeach()
  set(package ${TAV_SITE_DIR}/pictures-${density}x.data)
  set(late_package ${TAV_SITE_DIR}/pictures-late-${density}x.data)
  add_custom_command(OUTPUT ${package} ${late_package}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAV_SITE_DIR}
    COMMAND ${TAV_NODE} ${pictures_js} pack ${package} ${webps} --later ${late_package} ${late_webps}
    DEPENDS ${webps} ${late_webps} ${pictures_js}
    COMMENT "Packing the ${density}x pictures for the site")
  list(APPEND TAV_WEB_PICTURE_PACKAGES ${package} ${late_package})
endforeach()
add_custom_target(web_pictures ALL DEPENDS ${TAV_WEB_PICTURE_PACKAGES})

# The font as the browser draws it: its glyph files, one for each whole scale the frame is
# drawn at (1 to 3, platform/screen_scale.cpp) at the size the game asks for
# (shell/frame_loop.cpp), each rasterised when the site is built by the desktop's FreeType code
# compiled for Node against the browser's FreeType (tools/make_glyphs.cpp); the program has no
# font engine. Named as platform/glyphs.h's GlyphFileOf names them, beside where the font is
# in the browser's files (platform/web/browser_files.h).
set(TAV_WEB_FONT_SIZE 18)
add_executable(tav_make_glyphs ${CMAKE_SOURCE_DIR}/tools/make_glyphs.cpp)
target_link_libraries(tav_make_glyphs PRIVATE tav_freetype -L${TAV_WEB_DEPS}/lib freetype z)
# Node's own files; the program compiled as it starts (Emscripten 3.1.6's asynchronous start
# asks Node's fetch() for the .wasm by its path, which that refuses).
# Its FreeType uses WebAssembly's SIMD (scripts/deps/web.sh says why).
target_link_options(tav_make_glyphs PRIVATE -sENVIRONMENT=node -sNODERAWFS=1
  -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0 -msimd128)
set(TAV_WEB_GLYPH_FILES)
set(TAV_WEB_GLYPH_PRELOADS)
foreach(density 1 2 3)
  set(name LiberationSans-Regular-${TAV_WEB_FONT_SIZE}px-${density}x.glyphs)
  set(glyphs ${CMAKE_BINARY_DIR}/glyphs/${name})
  add_custom_command(OUTPUT ${glyphs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/glyphs
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/web/node.sh $<TARGET_FILE:tav_make_glyphs> ${TAV_WEB_FONT}
      ${TAV_WEB_FONT_SIZE} ${density} ${glyphs}
    DEPENDS tav_make_glyphs ${TAV_WEB_FONT}
    COMMENT "Rasterising the font's glyphs at ${density}x")
  list(APPEND TAV_WEB_GLYPH_FILES ${glyphs})
  list(APPEND TAV_WEB_GLYPH_PRELOADS --preload ${glyphs}@/share/fonts/${name})
endforeach()
add_custom_target(web_glyphs DEPENDS ${TAV_WEB_GLYPH_FILES})

# The sounds as the site carries them: each .ogg decoded here, by the libvorbis built for the
# browser, under Node, into the samples the program plays (platform/decode.h), so the program
# needs no Vorbis decoder: 127 kB less of it to download (70 kB gzipped) and compile before the
# first frame, for 72 kB more of sounds (gzipped) to download after it (2027-01-04). All in one
# step into a folder of their own, which then holds no other file.
file(GLOB TAV_WEB_SOUNDS_IN CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Data/sfx/*.ogg)
add_executable(tav_sound_samples ${CMAKE_SOURCE_DIR}/tools/sound_samples.cpp)
# The libraries are static: each one's own dependencies follow it.
target_link_libraries(tav_sound_samples PRIVATE tav_decode_ogg tav_platform_core
  -L${TAV_WEB_DEPS}/lib vorbisfile vorbis ogg)
# As the program decoded them: for size, from the same libraries.
target_compile_options(tav_decode_ogg PRIVATE -Oz)
# Node reads and writes the machine's files; the program is compiled as it starts (Debian
# 12's Emscripten would fetch() it, which Node cannot do for a file).
target_link_options(tav_sound_samples PRIVATE -sENVIRONMENT=node -sNODERAWFS=1
  -sWASM_ASYNC_COMPILATION=0)
set(TAV_WEB_SOUNDS_DIR ${CMAKE_BINARY_DIR}/sfx)
set(sound_args)
set(TAV_WEB_SOUNDS)
foreach(sound IN LISTS TAV_WEB_SOUNDS_IN)
  get_filename_component(name ${sound} NAME_WE)
  list(APPEND sound_args ${sound} ${TAV_WEB_SOUNDS_DIR}/${name}.samples)
  list(APPEND TAV_WEB_SOUNDS ${TAV_WEB_SOUNDS_DIR}/${name}.samples)
endforeach()
# The target's name runs the program under Node (CMAKE_CROSSCOMPILING_EMULATOR).
add_custom_command(OUTPUT ${TAV_WEB_SOUNDS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAV_WEB_SOUNDS_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAV_WEB_SOUNDS_DIR}
  COMMAND tav_sound_samples ${sound_args}
  DEPENDS tav_sound_samples ${TAV_WEB_SOUNDS_IN}
  COMMENT "Decoding the sounds for the site")
add_custom_target(web_sounds DEPENDS ${TAV_WEB_SOUNDS})

# The platform and the loop are compiled in with main(), not taken from a library: the
# functions they export to the page (EMSCRIPTEN_KEEPALIVE) are then always linked.
add_executable(tavrimo main_web.cpp ${TAV_WEB_PROGRAM_SOURCES})
# The game's own code is built for size too.
foreach(target tavrimo tav_game tav_sdl tav_platform_core)
  target_compile_options(${target} PRIVATE -Oz)
endforeach()
# The libraries are static: each one's own dependencies follow it. The program's only library
# is SDL: the build decodes the sounds and rasterises the glyphs, the browser decodes the
# pictures.
target_link_libraries(tavrimo PRIVATE tav_game tav_sdl -L${TAV_WEB_DEPS}/lib SDL2)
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
  "SHELL:--js-library ${web_dir}/framebuffer_status.js"
  "SHELL:--pre-js ${web_dir}/pre.js"
  # The program carries no file: every one comes in a data package of its own (the pictures
  # above, the late files below), whose script needs the file system's calls and the run
  # dependencies on the program's Module, which a program built with no --preload-file
  # exports only when asked to.
  -sFORCE_FILESYSTEM=1)
set_property(TARGET tavrimo APPEND PROPERTY LINK_DEPENDS ${web_dir}/pre.js
  ${web_dir}/library_funcs.json ${web_dir}/framebuffer_status.js)

# The late files: what the title's first frame does not need (the sounds and levels where the
# installed layout has them, the sounds as their samples, and the font's glyphs), in late.data with its script late.js. The page
# asks for them once the first frame has shown (site.js), so that they never share the
# network with the program and the pictures; the program holds back what needs them until
# they are in (platform/web/pre.js, browser_loop.cpp). More files go in as more --preload
# arguments.
find_program(TAV_FILE_PACKAGER file_packager.py REQUIRED
  HINTS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools)
file(GLOB_RECURSE late_in CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Data/Level/*)
set(late ${TAV_SITE_DIR}/late)
add_custom_command(OUTPUT ${late}.data ${late}.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAV_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E chdir ${TAV_SITE_DIR} ${TAV_FILE_PACKAGER} late.data
    --preload ${TAV_WEB_SOUNDS_DIR}@/share/games/tavrimo/Data/sfx
    --preload ${CMAKE_SOURCE_DIR}/Data/Level@/share/games/tavrimo/Data/Level
    ${TAV_WEB_GLYPH_PRELOADS}
    --js-output=late.js --no-node
  COMMAND ${CMAKE_COMMAND} -DDATA=${late}.data -DSCRIPT=${late}.js
    -P ${CMAKE_SOURCE_DIR}/cmake/web/package_id.cmake
  DEPENDS ${late_in} ${TAV_WEB_SOUNDS} ${TAV_WEB_GLYPH_FILES}
    ${CMAKE_SOURCE_DIR}/cmake/web/package_id.cmake
  COMMENT "Packing the late files for the site")
add_custom_target(web_late ALL DEPENDS ${late}.data ${late}.js)
# A build folder from before them still has the program's own package, which the service
# worker would list as a file of the site.
file(REMOVE ${TAV_SITE_DIR}/tavrimo.data)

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
add_dependencies(web_service_worker tavrimo web_page web_pictures web_late)
