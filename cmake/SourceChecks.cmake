# Checks that keep the builds the default one does not make working (-DKORVANE_SOURCE_CHECKS=ON):
# - every header under src/ compiles alone (a file of its own that includes only it), so a non-unity build
#   never meets a header that leans on what an earlier one included;
# - the fuzz targets (tests/fuzz/*_fuzz.cpp) compile under the default compiler, each with the plain driver,
#   so they still build when clang and libFuzzer are used (KORVANE_FUZZ). -DKORVANE_FUZZ_REPLAY=ON also
#   links each into fuzzplain_<name>, which replays inputs named on its command line.
file(GLOB_RECURSE KV_CHECKED_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*.h)
set(KV_HEADER_CHECK_SOURCES "")
foreach(header ${KV_CHECKED_HEADERS})
  string(REGEX REPLACE "[/.]" "_" stem ${header})
  set(check ${CMAKE_BINARY_DIR}/header_check/${stem}.cpp)
  # Written only when its text changes, so a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
  list(APPEND KV_HEADER_CHECK_SOURCES ${check})
endforeach()
add_library(header_check OBJECT ${KV_HEADER_CHECK_SOURCES})
# The library's include folders and its dependencies' (nothing is linked: the objects are never used).
target_link_libraries(header_check PRIVATE korvane_lib)
# Only the compilation matters: no optimisation, no debug information.
target_compile_options(header_check PRIVATE -O0 -g0)
set_target_properties(header_check PROPERTIES UNITY_BUILD OFF)

file(GLOB KV_FUZZ_CHECK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
add_library(fuzz_source_check OBJECT ${KV_FUZZ_CHECK_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/PlainDriver.cpp)
target_link_libraries(fuzz_source_check PRIVATE korvane_lib)
target_compile_options(fuzz_source_check PRIVATE -O0 -g0 -Wall -Wextra)
set_target_properties(fuzz_source_check PROPERTIES UNITY_BUILD OFF)

option(KORVANE_FUZZ_REPLAY "Link every fuzz target with the plain driver (fuzzplain_<name>)" OFF)
if(KORVANE_FUZZ_REPLAY)
  foreach(src ${KV_FUZZ_CHECK_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    add_executable(fuzzplain_${name} ${src} ${CMAKE_SOURCE_DIR}/tests/fuzz/PlainDriver.cpp)
    target_link_libraries(fuzzplain_${name} PRIVATE korvane_roomserver korvane_gameserver -Wl,--whole-archive korvane_lib -Wl,--no-whole-archive korvane_deps)
  endforeach()
endif()

# The benchmarks compile and link too (tools/bench.sh builds them optimised in a folder of their own and runs them),
# here without optimisation or debug information and never run, so that a change that breaks one fails the test
# build. They go to build/bench_check/, apart from the programs in bin/.
find_package(benchmark REQUIRED)
file(GLOB KV_BENCH_CHECK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
foreach(src ${KV_BENCH_CHECK_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(check_${name} ${src})
  # Without --whole-archive (the optimised benchmarks need it for the library's self-registering parts, which
  # a program that is never run does not): each link takes only the objects the benchmark reaches, and still
  # fails on any symbol it names that is missing.
  target_link_libraries(check_${name} PRIVATE korvane_test_support korvane_lib korvane_deps
    benchmark::benchmark_main)
  target_compile_options(check_${name} PRIVATE -O0 -g0)
  # The library's debug information is left out of the programs: copying it made most of each link's time and
  # some 50 MB a program.
  target_link_options(check_${name} PRIVATE -Wl,--strip-debug)
  set_target_properties(check_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench_check)
endforeach()
# The start-up floor and the swap probe start_floor_bench and tools/fps_yardstick.sh run.
add_executable(check_minimal_gl_start ${CMAKE_SOURCE_DIR}/bench/minimal_gl_start.cpp)
target_link_libraries(check_minimal_gl_start PRIVATE PkgConfig::KV_PKGS OpenGL::GL)
add_library(check_swap_probe MODULE ${CMAKE_SOURCE_DIR}/bench/swap_probe.c)
target_link_libraries(check_swap_probe PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(check_minimal_gl_start PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench_check)
set_target_properties(check_swap_probe PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench_check)
