# The browser build (emcc): the engine, the game and the command line's App, linked into one page.
# tools/web passes the folders of the libraries it built from Debian's sources.
foreach(lib SDL2 BULLET FREETYPE SQLITE3)
  if(NOT CUBESWARM_WEB_${lib})
    message(FATAL_ERROR "CUBESWARM_WEB_${lib} is not set: build with tools/web")
  endif()
endforeach()

# Header-only libraries come from the machine's /usr/include, one folder each: the whole of /usr/include
# would put glibc's headers in front of emcc's own.
set(WEB_HEADERS ${CMAKE_BINARY_DIR}/headers)
file(MAKE_DIRECTORY ${WEB_HEADERS})
foreach(dir glm nlohmann)
  if(NOT EXISTS ${WEB_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${WEB_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()

set(WEB_FLAGS -fexceptions)
add_library(web_deps INTERFACE)
target_include_directories(web_deps SYSTEM INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/web/include ${WEB_HEADERS}
  /usr/include/stb
  ${CUBESWARM_WEB_SDL2}/include ${CUBESWARM_WEB_BULLET}/include/bullet
  ${CUBESWARM_WEB_FREETYPE}/include/freetype2 ${CUBESWARM_WEB_SQLITE3}/include)
target_compile_options(web_deps INTERFACE ${WEB_FLAGS})
target_compile_definitions(web_deps INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
target_link_libraries(web_deps INTERFACE
  ${CUBESWARM_WEB_SDL2}/lib/libSDL2.a
  ${CUBESWARM_WEB_BULLET}/lib/libBulletDynamics.a ${CUBESWARM_WEB_BULLET}/lib/libBulletCollision.a
  ${CUBESWARM_WEB_BULLET}/lib/libLinearMath.a
  ${CUBESWARM_WEB_FREETYPE}/lib/libfreetype.a ${CUBESWARM_WEB_SQLITE3}/lib/libsqlite3.a)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/src/*.cpp)
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
# The page is the game: the Prototype scene (a workbench for the prototype components) and the navigation it
# alone uses (Recast/Detour) stay desktop-only.
list(FILTER ENGINE_SOURCES EXCLUDE REGEX ".*/engine/src/navigation/.*")
# Nor the debug inspector: it is for a desktop window with a keyboard, and Dear ImGui is not built for the page.
list(FILTER ENGINE_SOURCES EXCLUDE REGEX ".*/engine/src/debug/.*")
list(FILTER GAME_SOURCES EXCLUDE REGEX ".*/game/(prototype/Following|scene/PrototypeScene)\\.cpp$")
add_executable(cubeswarm_web ${ENGINE_SOURCES} ${GAME_SOURCES} ${APP_SOURCES} web/stb.c)
set_target_properties(cubeswarm_web PROPERTIES OUTPUT_NAME cubeswarm SUFFIX .js)
if(CUBESWARM_UNITY)
  set_target_properties(cubeswarm_web PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
endif()
target_include_directories(cubeswarm_web PRIVATE engine/include engine/src ${CMAKE_CURRENT_SOURCE_DIR})
# emcc's clang finds coroutines in std::experimental and says so on every routine.
target_compile_options(cubeswarm_web PRIVATE -Wall -Wextra -Wno-deprecated-experimental-coroutine)
target_link_libraries(cubeswarm_web PRIVATE web_deps)

set(WEB_FONTS /usr/share/fonts/truetype/dejavu)
target_link_options(cubeswarm_web PRIVATE ${WEB_FLAGS}
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency]
  -lidbfs.js -lhtml5.js
  # SDL's Web Audio driver calls emcc's JavaScript helpers from its inline JavaScript. emcc's own SDL port
  # asks for them; an SDL built from source does not, and without them opening the audio throws inside
  # main. A file, as their names start with a $ that no shell quoting survives here.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/sdl-js-functions.txt"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${WEB_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET cubeswarm_web APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js ${CMAKE_CURRENT_SOURCE_DIR}/web/sdl-js-functions.txt)
# The page is index.html beside cubeswarm.js, .wasm and .data.
add_custom_command(TARGET cubeswarm_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/manifest.json ${CMAKE_BINARY_DIR}/manifest.json)
