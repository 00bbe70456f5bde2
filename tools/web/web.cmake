# The browser build's libraries, from the cache that tools/web/deps.sh fills. Include this
# after project() in a build configured with emcmake:
#
#   set(TANDREL_WEB_DEPS /path/to/web-deps)      # default: <repo>/build/web-deps
#   include(tools/web/web.cmake)
#
# It defines the same target names the desktop build gets from find_package, so the game's
# targets link unchanged:
#   SDL2::SDL2, SQLite::SQLite3,
#   nlohmann_json::nlohmann_json, fmt::fmt, glm::glm, stb::stb     (header-only: one folder)
#   Tandrel::ImGui   the ImGui core with its SDL2 and OpenGL ES 3 backends
#   tandrel_web_link_options(<target>)   the page's link flags (WebGL2, IDBFS, memory, ...)
# and the variables TANDREL_WEB_INCLUDE_DIR (header-only folder), TANDREL_WEB_SDL2_INCLUDE_DIRS
# and TANDREL_WEB_IMGUI_INCLUDE_DIRS.

include_guard(GLOBAL)

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "tools/web/web.cmake is for the browser build: configure with emcmake cmake ...")
endif()

get_filename_component(_tandrel_web_repo "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(TANDREL_WEB_DEPS "${_tandrel_web_repo}/build/web-deps" CACHE PATH
    "Folder filled by tools/web/deps.sh (SDL2, SQLite, ImGui sources, header links)")
get_filename_component(_deps "${TANDREL_WEB_DEPS}" ABSOLUTE)

foreach(_f sdl2/lib/libSDL2.a sdl2/include/SDL2/SDL.h
           sqlite/sqlite3.c imgui/imgui.cpp imgui/backends/imgui_impl_opengl3.cpp
           include/nlohmann/json.hpp include/fmt/format.h include/glm/glm.hpp)
  if(NOT EXISTS "${_deps}/${_f}")
    message(FATAL_ERROR "The browser build's libraries are missing (${_deps}/${_f}): run "
                        "tools/web/deps.sh ${_deps}")
  endif()
endforeach()

# Debian's emscripten runs its JS optimiser with node and needs the system's node modules
# (acorn, terser) for every link above -O0; the launcher sets them for the link alone, so
# nobody has to remember an export.
foreach(_lang C CXX)
  if(NOT CMAKE_${_lang}_LINKER_LAUNCHER)
    set(CMAKE_${_lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  endif()
endforeach()

# The game catches the JSON library's exceptions on a bad file; emscripten turns them off
# unless every object and the link ask for them. WebAssembly's own exceptions (every browser
# with WebGL 2 and the page's other needs has them) instead of emscripten's JavaScript ones,
# which wrapped every call that may throw in an invoke_ through JavaScript.
# _LIBCPP_NO_RTTI only takes std::function's target() and target_type() away (the game calls
# neither): each of its lambdas otherwise keeps its mangled type name in the page's data.
# typeid and dynamic_cast, which the game uses, are untouched.
add_compile_options(-fwasm-exceptions -D_LIBCPP_NO_RTTI)
add_link_options(-fwasm-exceptions)
# clang 14 warns on every coroutine through <experimental/coroutine>, the only header
# emscripten 3.1.6's libc++ has; with warnings as errors that would stop the build.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

set(TANDREL_WEB_INCLUDE_DIR "${_deps}/include")
# Both spellings SDL code uses: <SDL.h> (as sdl2-config gives) and <SDL2/SDL.h>.
set(TANDREL_WEB_SDL2_INCLUDE_DIRS "${_deps}/sdl2/include/SDL2" "${_deps}/sdl2/include")
set(TANDREL_WEB_IMGUI_INCLUDE_DIRS "${_deps}/imgui" "${_deps}/imgui/backends")

# --- SDL2, prebuilt static -------------------------------------------------------------
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
  set_target_properties(SDL2::SDL2 PROPERTIES
    IMPORTED_LOCATION "${_deps}/sdl2/lib/libSDL2.a"
    INTERFACE_INCLUDE_DIRECTORIES "${TANDREL_WEB_SDL2_INCLUDE_DIRS}")
  # SDL's audio resumes the browser's AudioContext on the first gesture and calls back
  # through dynCall; emscripten 3.1.6 drops both unless asked to keep them. The list goes
  # through a file: a '$' on a link line is eaten by CMake's, Ninja's or the shell's quoting.
  set(_funcs "${CMAKE_BINARY_DIR}/tandrel-web-library-funcs.txt")
  file(WRITE "${_funcs}" "['$autoResumeAudioContext','$dynCall']")
  target_link_options(SDL2::SDL2 INTERFACE
    "SHELL:-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_funcs}"
    "SHELL:-sMIN_WEBGL_VERSION=2" "SHELL:-sMAX_WEBGL_VERSION=2")
endif()

# --- header-only libraries, one folder of links --------------------------------------------
# Never /usr/include itself: glibc's and libstdc++'s headers there would shadow emscripten's.
foreach(_t nlohmann_json::nlohmann_json fmt::fmt glm::glm stb::stb)
  if(NOT TARGET ${_t})
    add_library(${_t} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${_t} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${TANDREL_WEB_INCLUDE_DIR}")
  endif()
endforeach()
# Debian ships fmt as a compiled library for x86 only; in the browser it is header-only.
set_property(TARGET fmt::fmt APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)

# --- SQLite from the amalgamation ------------------------------------------------------------
# Single-threaded like the page (SDL is built without threads): no mutexes to pay for.
# No extension loading, as a browser has no dlopen.
if(NOT TARGET SQLite::SQLite3)
  add_library(tandrel_web_sqlite3 STATIC "${_deps}/sqlite/sqlite3.c")
  target_include_directories(tandrel_web_sqlite3 SYSTEM PUBLIC "${_deps}/sqlite")
  # Nor what the preference store never asks for, which the page would carry for nothing:
  # the JSON functions, shared cache, progress callbacks, declared column types, deprecated
  # calls and the write-ahead log (the page's store keeps a rollback journal: WAL needs shared
  # memory, which IDBFS has not).
  target_compile_definitions(tandrel_web_sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                             SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0 SQLITE_OMIT_JSON
                             SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_PROGRESS_CALLBACK
                             SQLITE_OMIT_DECLTYPE SQLITE_OMIT_DEPRECATED SQLITE_OMIT_WAL
                             SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_MAX_EXPR_DEPTH=0)
  # Upstream code: its warnings are not ours to fix. Optimised like the page (for size in the
  # MinSizeRel page, where a faster SQLite would buy nothing a player sees).
  target_compile_options(tandrel_web_sqlite3 PRIVATE -w $<$<CONFIG:RelWithDebInfo,Release>:-O2>)
  add_library(SQLite::SQLite3 ALIAS tandrel_web_sqlite3)
endif()

# --- Dear ImGui: the core and the two backends the game draws with -----------------------------
if(NOT TARGET Tandrel::ImGui)
  add_library(tandrel_web_imgui STATIC
    "${_deps}/imgui/imgui.cpp" "${_deps}/imgui/imgui_draw.cpp" "${_deps}/imgui/imgui_tables.cpp"
    "${_deps}/imgui/imgui_widgets.cpp"
    "${_deps}/imgui/backends/imgui_impl_sdl.cpp" "${_deps}/imgui/backends/imgui_impl_opengl3.cpp")
  target_include_directories(tandrel_web_imgui SYSTEM PUBLIC ${TANDREL_WEB_IMGUI_INCLUDE_DIRS})
  # WebGL2 is OpenGL ES 3.0: the backend must pick the ES 3 headers and "#version 300 es".
  target_compile_definitions(tandrel_web_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
  target_compile_options(tandrel_web_imgui PRIVATE -w $<$<CONFIG:RelWithDebInfo,Release>:-O2>)
  target_link_libraries(tandrel_web_imgui PUBLIC SDL2::SDL2)
  add_library(Tandrel::ImGui ALIAS tandrel_web_imgui)
endif()

# --- the page ---------------------------------------------------------------------------------
# Link flags every page of ours takes: IDBFS for the preference store, a heap that may grow
# (levels differ in size), and the runtime calls the page's own script uses.
function(tandrel_web_link_options target)
  target_link_options(${target} PRIVATE
    -lidbfs.js
    "SHELL:-sALLOW_MEMORY_GROWTH=1"
    "SHELL:-sFORCE_FILESYSTEM=1"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
    "SHELL:-sMINIFY_HTML=0")
endfunction()
