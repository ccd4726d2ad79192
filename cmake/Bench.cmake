find_package(benchmark REQUIRED)
file(GLOB KV_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
# The frame, sky-and-water and mesh indexer benchmarks draw the tests' generated models, the environment database's
# loads need the tests' GL context, and the match benchmark plays the tests'
# scripted match: they need the test support library.
if(NOT TARGET korvane_test_support)
  list(FILTER KV_BENCH_SOURCES EXCLUDE REGEX "(frame|mesh_indexer|match|sky_water|tank_model|startup_exec|start_floor|online|envatlas)_bench\\.cpp$")
endif()
foreach(src ${KV_BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive korvane_lib -Wl,--no-whole-archive korvane_deps benchmark::benchmark_main)
  if(TARGET korvane_test_support)
    target_link_libraries(${name} PRIVATE korvane_test_support)
  endif()
  if(name STREQUAL "online_bench")
    add_dependencies(${name} korvane-gameserver)
  endif()
endforeach()

# The start-up floor (an SDL2 program that shows one GL frame) and the swap probe preloaded into the programs
# start_floor_bench and tools/fps_yardstick.sh time: programs of their own, started by those as a player would.
add_executable(minimal_gl_start ${CMAKE_SOURCE_DIR}/bench/minimal_gl_start.cpp)
target_link_libraries(minimal_gl_start PRIVATE PkgConfig::KV_PKGS OpenGL::GL)
add_library(swap_probe MODULE ${CMAKE_SOURCE_DIR}/bench/swap_probe.c)
target_link_libraries(swap_probe PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(swap_probe PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(TARGET start_floor_bench)
  add_dependencies(start_floor_bench minimal_gl_start swap_probe korvane)
endif()
