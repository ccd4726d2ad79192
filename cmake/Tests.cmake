# Every folder under tests/ holding *_test.cpp files becomes one GoogleTest binary tests_<folder>
# (nested folders join with '_'), run by CTest with KORVANE_HEADLESS=1. tests/support holds shared helpers.
find_package(GTest REQUIRED)
file(GLOB_RECURSE KV_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(korvane_test_support STATIC ${KV_SUPPORT_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
target_include_directories(korvane_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
# xcb: the test main holds the X display open (tests/support/DisplayKeeper.h).
pkg_check_modules(KV_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(korvane_test_support PUBLIC korvane_lib korvane_roomserver GTest::gtest GTest::gmock PkgConfig::KV_XCB)

set(KV_SERIAL_TEST_AREAS input console_run menu_run click_run net_run drive_run debug_run debug_draw_run platform tank_run kill_run campaign_run start_run hud_run
  signin_run signed_run)
# The address build's tests take its ASAN_OPTIONS as a modification (cmake/Sanitize.cmake), the rest as set here.
if(NOT DEFINED KV_SANITIZER_TEST_ENV)
  set(KV_SANITIZER_TEST_ENV ${KV_SANITIZER_ENV})
endif()
set(KV_TEST_ENV KORVANE_HEADLESS=1 KORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR} KORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}
  ${KV_SANITIZER_TEST_ENV})

# What makes a test build cheap on few cores (a fresh clone compiles some 420 test sources):
# - GoogleTest's headers and the standard ones the tests use most are about half of each test source's parsing:
#   they are compiled once into a precompiled header that every test binary reuses;
# - test objects carry line tables only (-g1): a failure's backtrace still names files and lines, and the
#   library the tests link keeps its full debug information.
# - optimised builds compile test objects at -O1, the library they test at the build's own level: GCC's -O2
#   passes were a large share of a test batch's compile, and the tests' own code is assertions and set-up, not
#   hot loops. Floating point is the same at either level (no fast-math, no contraction without FMA).
# - in a unity batch GCC takes each included test source for a header and warns of every fixture kept in an
#   anonymous namespace (-Wsubobject-linkage, some 1,200 lines): the batch is one translation unit, so the
#   warning means nothing there and is off.
# The precompiled header's own target has every test binary's flags (the compiler refuses it otherwise).
set(KV_TEST_COMPILE_OPTIONS -Wall -Wextra -g1 $<$<CONFIG:RelWithDebInfo,Release>:-O1> -Wno-subobject-linkage)
add_library(korvane_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(korvane_test_pch PRIVATE korvane_test_support)
target_compile_options(korvane_test_pch PRIVATE ${KV_TEST_COMPILE_OPTIONS})
target_precompile_headers(korvane_test_pch PRIVATE <gtest/gtest.h> <algorithm> <chrono> <cmath> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <set> <sstream> <string> <thread> <vector>)
# ccache caches a compilation that uses a precompiled header only when told to trust its macros and times.
if(CCACHE_PROGRAM)
  set(KV_TEST_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set_target_properties(korvane_test_pch PROPERTIES CXX_COMPILER_LAUNCHER "${KV_TEST_LAUNCHER}")
endif()

# The shared main is compiled once for every test binary.
add_library(korvane_test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cc)
target_link_libraries(korvane_test_main PRIVATE korvane_test_support)
target_compile_options(korvane_test_main PRIVATE ${KV_TEST_COMPILE_OPTIONS})
target_precompile_headers(korvane_test_main REUSE_FROM korvane_test_pch)
if(CCACHE_PROGRAM)
  set_target_properties(korvane_test_main PROPERTIES CXX_COMPILER_LAUNCHER "${KV_TEST_LAUNCHER}")
endif()

# Sources per unity batch of a test binary (with -DKORVANE_UNITY=ON): a change to one test source recompiles its
# batch. A source whose file-local helpers clash with another's in the same area opts out with
# SKIP_UNITY_BUILD_INCLUSION below.
set(KV_TEST_UNITY_BATCH 16)
set(KV_TEST_NO_UNITY
)
foreach(src ${KV_TEST_NO_UNITY})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
file(GLOB_RECURSE KV_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
set(KV_TEST_DIRS "")
foreach(src ${KV_TEST_SOURCES})
  get_filename_component(dir ${src} DIRECTORY)
  list(APPEND KV_TEST_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES KV_TEST_DIRS)
foreach(dir ${KV_TEST_DIRS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" area ${rel})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  # tests/Developer needs the developer build; tests/NormalBuild is always linked without it, so it shows what a
  # normal build lacks whichever way this tree is configured.
  if(area MATCHES "^Developer" AND NOT KORVANE_DEVELOPER)
    continue()
  endif()
  set(area_developer_libs ${KV_DEVELOPER_LIBS})
  if(area MATCHES "^NormalBuild")
    set(area_developer_libs "")
  endif()
  add_executable(tests_${area} ${srcs} $<TARGET_OBJECTS:korvane_test_main> ${KV_SANITIZER_TEST_SOURCES})
  target_link_libraries(tests_${area} PRIVATE -Wl,--whole-archive korvane_lib ${area_developer_libs} -Wl,--no-whole-archive
    korvane_test_support)
  target_compile_options(tests_${area} PRIVATE ${KV_TEST_COMPILE_OPTIONS})
  target_precompile_headers(tests_${area} REUSE_FROM korvane_test_pch)
  # A unity build compiles an area's sources in batches, so the project headers they share are parsed once a
  # batch instead of once a file: most of a test source's compile is those headers. The running-game areas
  # stay file by file: batching reorders a binary's tests, and those runs share one display's input and user
  # folders (in the batches' order two of start_run's input runs lost their keys), while their compile is a
  # small share.
  set(area_unity ${KORVANE_UNITY})
  if(area IN_LIST KV_SERIAL_TEST_AREAS)
    set(area_unity OFF)
  endif()
  set_target_properties(tests_${area} PROPERTIES UNITY_BUILD ${area_unity} UNITY_BUILD_BATCH_SIZE ${KV_TEST_UNITY_BATCH})
  if(CCACHE_PROGRAM)
    set_target_properties(tests_${area} PROPERTIES CXX_COMPILER_LAUNCHER "${KV_TEST_LAUNCHER}")
  endif()
  add_test(NAME ${area} COMMAND tests_${area} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${area} PROPERTIES
    ENVIRONMENT "${KV_TEST_ENV}"
    TIMEOUT 600)
  if(KV_SANITIZER_TEST_ENV_MODIFICATION)
    set_tests_properties(${area} PROPERTIES ENVIRONMENT_MODIFICATION "${KV_SANITIZER_TEST_ENV_MODIFICATION}")
  endif()
  # Areas that drive the X server's real pointer and keyboard must not share the display with other tests'
  # windows: on a display without a window manager SDL maps every shown window raised and gives it the input
  # focus, so another binary's test window at (0, 0) takes the game's clicks where it covers them and every
  # key typed while it holds the focus. The platform area times how the main loop blocks while minimised, and
  # its full-screen runs pause for good when another window takes their focus.
  if(area IN_LIST KV_SERIAL_TEST_AREAS)
    set_tests_properties(${area} PROPERTIES RUN_SERIAL TRUE)
  endif()
  # The real-game area starts the game about fifteen times, each a whole match drawn by the software renderer.
  if(area STREQUAL "start_run")
    set_tests_properties(${area} PROPERTIES TIMEOUT 2400)
  endif()
  # The signed-in runs start the game five times against our game server, each from a new process's client
  # (a run after an offline one in the same process stalls at the login choice), so they have a binary of their own.
  if(area STREQUAL "signed_run")
    set_tests_properties(${area} PROPERTIES TIMEOUT 1500)
  endif()
  # The tank runs play whole matches on the software renderer, one of them until a tank is shot dead, and
  # one on the deferred tier, whose frames take seconds each.
  if(area STREQUAL "tank_run")
    set_tests_properties(${area} PROPERTIES TIMEOUT 2400)
  endif()
  # The running kill plays a match until the enemy tank is shot dead; the shell runs play two short matches in
  # the same process, each drawing a shell.
  if(area STREQUAL "kill_run")
    set_tests_properties(${area} PROPERTIES TIMEOUT 1500)
  endif()
  # The network runs start up to two games that each load a match on the software renderer, and wait out the
  # transport's 30 s time-out of a killed guest.
  if(area STREQUAL "net_run")
    set_tests_properties(${area} PROPERTIES TIMEOUT 1200)
  endif()
  # The campaign runs play a mission from its cinematic to its end frame, then start the drill.
  if(area STREQUAL "campaign_run")
    set_tests_properties(${area} PROPERTIES TIMEOUT 1500)
  endif()
endforeach()

# A fresh clone's CTest has no timings of its own yet and would start the areas in the order above, so a long area
# late in it could run alone at the end while the other slots stay idle. These costs (seconds of one run of the
# whole suite on this project's machine) make it start the longest first and fill the end with the short ones.
# RUN_SERIAL areas still wait for a moment when nothing else runs.
set(KV_TEST_AREA_COSTS Menus 197 start_run 192 signed_run 157 net_run 110 campaign_run 108 click_run 66
  Game_Screens 59 Game_Configs 56 signin_run 39 kill_run 34 Game_Missions 32 Game_GameHUD 26 Menus_Server 25
  menu_run 23 Graphics 18 GameUpdate 16 SceneEffects 14 Menus_Screens 11)
while(KV_TEST_AREA_COSTS)
  list(POP_FRONT KV_TEST_AREA_COSTS area cost)
  if(TEST ${area})
    set_tests_properties(${area} PROPERTIES COST ${cost})
  endif()
endwhile()

# The layer check itself: a game header included from the engine, SDL, OpenAL or ENet outside platforms/ each fail
# it, and the project's tree passes (tests/layers/check_layers_test.cmake; a cmake script, no binary).
add_test(NAME layers COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
  -DWORK_DIR=${CMAKE_BINARY_DIR}/layers_check_cases -P ${CMAKE_SOURCE_DIR}/tests/layers/check_layers_test.cmake)
set_tests_properties(layers PROPERTIES TIMEOUT 120)
