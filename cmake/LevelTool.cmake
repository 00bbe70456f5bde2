# The designer's level tool: `tandrel-levels` builds level scenes from their text maps,
# checks and solves the configured levels and writes the level table. Everything but its
# main() is the library `tandrel_level_tool`, so the tests play by the same rules as the tool.
# Included from the top-level CMakeLists.txt after the game's own targets exist.

file(GLOB TANDREL_LEVELS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/levels/*.cpp)
list(REMOVE_ITEM TANDREL_LEVELS_SOURCES ${CMAKE_SOURCE_DIR}/src/app/levels/main.cpp)
add_library(tandrel_level_tool STATIC ${TANDREL_LEVELS_SOURCES})
target_include_directories(tandrel_level_tool PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(tandrel_level_tool PRIVATE ${TANDREL_WARNINGS})
target_link_libraries(tandrel_level_tool PUBLIC tandrel_game)

add_executable(tandrel-levels ${CMAKE_SOURCE_DIR}/src/app/levels/main.cpp)
target_compile_options(tandrel-levels PRIVATE ${TANDREL_WARNINGS})
target_link_libraries(tandrel-levels PRIVATE tandrel_level_tool)
target_compile_definitions(tandrel-levels PRIVATE TANDREL_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")

if(TANDREL_TESTS)
  if(TARGET game_tests)
    target_link_libraries(game_tests PRIVATE tandrel_level_tool)
  endif()
  # The win screen's layout is checked on the final position of every level's shortest win.
  if(TARGET window_tests)
    target_link_libraries(window_tests PRIVATE tandrel_level_tool)
  endif()
  # What CI asks of the shipped levels: every scene is what its map builds, every level is
  # well formed, and every level can be won, as it stands and mirrored.
  add_test(NAME levels.ScenesMatchTheirMaps
           COMMAND tandrel-levels --assets ${CMAKE_SOURCE_DIR}/assets build --check)
  add_test(NAME levels.Check COMMAND tandrel-levels --assets ${CMAKE_SOURCE_DIR}/assets check)
  add_test(NAME levels.SolveAll COMMAND tandrel-levels --assets ${CMAKE_SOURCE_DIR}/assets solve --all)
  set_tests_properties(levels.ScenesMatchTheirMaps levels.Check levels.SolveAll PROPERTIES TIMEOUT 120)
endif()

if(TANDREL_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(levels_bench ${CMAKE_SOURCE_DIR}/bench/levels_bench.cpp)
  target_compile_options(levels_bench PRIVATE ${TANDREL_WARNINGS})
  target_link_libraries(levels_bench PRIVATE tandrel_level_tool benchmark::benchmark)
  target_compile_definitions(levels_bench PRIVATE TANDREL_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")
endif()
