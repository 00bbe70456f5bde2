# Fuzz targets, built with clang's libFuzzer (the `fuzz` preset): every kind of data file and
# the level maps, under AddressSanitizer and UndefinedBehaviorSanitizer with its float checks.
# tools/fuzz.sh makes the seed corpus from the shipped assets and runs them; the corpus and
# any crash found stay under build/.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TANDREL_FUZZ needs clang (libFuzzer): use the fuzz preset")
endif()

file(GLOB TANDREL_FUZZ_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/tandrel/*.cpp)
tandrel_platform_sources(TANDREL_FUZZ_APP_SOURCES)
list(REMOVE_ITEM TANDREL_FUZZ_APP_SOURCES ${CMAKE_SOURCE_DIR}/src/app/tandrel/DesktopMain.cpp)
add_executable(data_fuzz ${CMAKE_SOURCE_DIR}/fuzz/DataFuzz.cpp ${TANDREL_FUZZ_APP_SOURCES})
target_link_libraries(data_fuzz PRIVATE tandrel_game tandrel_window)
target_compile_definitions(data_fuzz PRIVATE TANDREL_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")
target_link_options(data_fuzz PRIVATE -fsanitize=fuzzer)

if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/MapFuzz.cpp)
  add_executable(map_fuzz ${CMAKE_SOURCE_DIR}/fuzz/MapFuzz.cpp)
  target_link_libraries(map_fuzz PRIVATE tandrel_level_tool)
  target_link_options(map_fuzz PRIVATE -fsanitize=fuzzer)
endif()

add_executable(store_fuzz ${CMAKE_SOURCE_DIR}/fuzz/StoreFuzz.cpp)
target_link_libraries(store_fuzz PRIVATE tandrel_store)
target_link_options(store_fuzz PRIVATE -fsanitize=fuzzer)
