# The layer check (cmake/CheckLayers.cmake) against small trees of its own, one include per case, and against the
# project's tree. Run as `cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -P check_layers_test.cmake`;
# fails with the cases that went the wrong way.
set(failures "")

# Runs the check over `tree`; `expect` is PASS or FAIL; on a failure the check's message must name `file`.
function(run_check name tree expect file)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "PASS" AND NOT rc EQUAL 0)
    set(failures "${failures}\n  ${name}: expected to pass, failed:\n${err}" PARENT_SCOPE)
  elseif(expect STREQUAL "FAIL")
    if(rc EQUAL 0)
      set(failures "${failures}\n  ${name}: expected to fail, passed" PARENT_SCOPE)
    elseif(NOT err MATCHES "Layering broken" OR NOT err MATCHES "${file}")
      set(failures "${failures}\n  ${name}: failed without naming ${file}:\n${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# name | file in the tree | its include line | PASS or FAIL
set(cases
  "engine includes a game header|src/SDK/Sound/Probe.h|#include \"Game/GameObjects/TankObject.h\"|FAIL"
  "engine source includes a game header|src/SDK/Physics/Probe.cpp|#include <Game/Configs/TankAsmGenerator.h>|FAIL"
  "engine includes a menu header|src/SDK/Menus/Probe.cpp|  #  include \"Menus/MainMenuFrame.h\"|FAIL"
  "engine includes an engine header|src/SDK/Sound/Probe.cpp|#include \"SDK/Sound/SoundSystem.h\"|PASS"
  "game includes a game header|src/Game/Probe.cpp|#include \"Game/GameObjects/TankObject.h\"|PASS"
  "menus include a game header|src/Menus/Probe.cpp|#include \"Game/Screens/MenuScreen.h\"|PASS"
  "game includes a platform header|src/Game/Probe.cpp|#include \"platforms/linux/PlatformSocket.h\"|FAIL"
  "engine includes SDL|src/SDK/Graphics/Probe.cpp|#include <SDL2/SDL.h>|FAIL"
  "game includes SDL's own folder form|src/Game/Probe.cpp|#include <SDL.h>|FAIL"
  "engine includes OpenAL|src/SDK/Sound/Probe.cpp|#include <AL/al.h>|FAIL"
  "engine includes ENet|src/SDK/Network/Probe.cpp|#include <enet/enet.h>|FAIL"
  "a tool includes OpenAL|tools/datagen/Probe.cpp|#include <AL/alc.h>|FAIL"
  "engine includes the GL loader|src/SDK/Graphics/Probe.cpp|#include <GL/glew.h>|PASS"
  "platform layer includes SDL|platforms/linux/Probe.cpp|#include <SDL2/SDL.h>|PASS"
  "platform layer includes OpenAL|platforms/linux/Probe.cpp|#include <AL/al.h>|PASS"
  "a comment names SDL|src/SDK/Graphics/Probe.cpp|// not #include <SDL2/SDL.h> here|PASS")

set(index 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 line)
  list(GET fields 3 expect)
  math(EXPR index "${index} + 1")
  set(tree ${WORK_DIR}/case${index})
  file(REMOVE_RECURSE ${tree})
  # Every tree has the folders the check walks, with one clean file each.
  file(WRITE ${tree}/src/SDK/Clean.h "#pragma once\n")
  file(WRITE ${tree}/tools/Clean.cpp "int main() { return 0; }\n")
  file(WRITE ${tree}/${file} "${line}\n")
  run_check("${name}" ${tree} ${expect} ${file})
endforeach()

run_check("the project's own tree" ${SOURCE_DIR} PASS "")
file(REMOVE_RECURSE ${WORK_DIR})

if(failures)
  message(FATAL_ERROR "Layer check cases went wrong:${failures}")
endif()
list(LENGTH cases count)
message(STATUS "Layer check: ${count} cases and the project's tree as expected")
