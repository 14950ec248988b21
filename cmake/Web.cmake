# The browser build (emscripten, WebAssembly, WebGL 2): the same targets as the
# desktop's find_package calls give, made from the sysroot that
# tools/web-deps.sh builds from Debian's sources (SDL2, Bullet, Recast/Detour)
# and from Debian's header-only packages (GLM, nlohmann-json, stb).
set(HH_WEB_SYSROOT "${CMAKE_SOURCE_DIR}/build/web-deps/sysroot" CACHE PATH
    "The libraries built for WebAssembly by tools/web-deps.sh")
if(NOT EXISTS "${HH_WEB_SYSROOT}/.versions")
  message(FATAL_ERROR "No web sysroot in ${HH_WEB_SYSROOT}: run tools/web-deps.sh first (./play --web does)")
endif()

# Header-only packages: never -I/usr/include (it would bring the desktop's C
# library headers along), but a folder of links to just these.
set(HH_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${HH_HOST_HEADERS}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run tools/deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${HH_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()

function(hh_web_interface name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
hh_web_interface(glm::glm "${HH_HOST_HEADERS}")
hh_web_interface(nlohmann_json::nlohmann_json "${HH_HOST_HEADERS}")
# stb is header-only here: engine/render/web/StbImplementation.cpp holds its code.
hh_web_interface(PkgConfig::STB "${HH_HOST_HEADERS}")

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${HH_WEB_SYSROOT}/lib/libSDL2.a"
                                            INTERFACE_INCLUDE_DIRECTORIES "${HH_WEB_SYSROOT}/include/SDL2")

set(BULLET_INCLUDE_DIRS "${HH_WEB_SYSROOT}/include/bullet")
set(BULLET_LIBRARIES "${HH_WEB_SYSROOT}/lib/libBulletDynamics.a" "${HH_WEB_SYSROOT}/lib/libBulletCollision.a"
                     "${HH_WEB_SYSROOT}/lib/libLinearMath.a")
set(RECAST_INCLUDE_DIR "${HH_WEB_SYSROOT}/include/recastnavigation")
set(RECAST_LIB "${HH_WEB_SYSROOT}/lib/libRecast.a")
set(DETOUR_LIB "${HH_WEB_SYSROOT}/lib/libDetour.a")
set(DETOUR_CROWD_LIB "${HH_WEB_SYSROOT}/lib/libDetourCrowd.a")

# The game throws and catches in a few places (JSON parsing, the automation
# protocol's bad requests): keep C++ exceptions, the browser's own kind.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# libc++ 13 has coroutines under std::experimental only (engine/core/Sequence.h maps them), and
# clang 14 warns at every co_await that it will stop accepting that.
list(APPEND HH_WARNINGS -Wno-deprecated-experimental-coroutine)
# clang 14 takes a coroutine's endless loop (a sequence that runs until its owner
# goes) for endless recursion; the desktop's g++ still checks real recursion.
list(APPEND HH_WARNINGS -Wno-infinite-recursion)


# The page around the game: built into <build>/site with the game's files, the
# manifest, the icons and the service worker (tools/web-site.py).
function(hh_web_site target)
  set(site "${CMAKE_BINARY_DIR}/site")
  set(web "${CMAKE_SOURCE_DIR}/app/web")
  set(platform "${CMAKE_SOURCE_DIR}/engine/platform/web")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}")
  # Linking at -O2 runs emscripten's JavaScript optimiser, which needs Debian's acorn.
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
  set(fonts /usr/share/fonts/truetype/dejavu)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp"
       "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sMAXIMUM_MEMORY=536870912
    -sTOTAL_STACK=1048576
    -sEXIT_RUNTIME=0
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    # SDL's Web Audio code calls these; a response file keeps the shell off their '$'.
    "@${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp"
    # SHELL: keeps CMake from merging the repeated flags into one.
    "SHELL:--pre-js ${platform}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/scenes"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf"
    "SHELL:--exclude-file *.md")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${platform}/pre.js")
  file(GLOB_RECURSE scene_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scenes/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${scene_files})
  file(GLOB page_files CONFIGURE_DEPENDS "${web}/*")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND python3 "${CMAKE_SOURCE_DIR}/tools/web-site.py" --page "${web}" --site "${site}"
    COMMENT "Writing the page, manifest, icons and service worker into ${site}"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_files})
endfunction()
