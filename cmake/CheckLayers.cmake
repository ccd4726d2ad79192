# Fails the build when a file breaks the layering (run as `cmake -P` with SOURCE_DIR set):
# - nothing under src/ includes a platform header: the engine and the game reach platform services only
#   through interfaces declared in src/SDK;
# - nothing under src/SDK includes a header of the game (src/Game) or the menus (src/Menus): the engine knows
#   no game;
# - nothing under src/ or tools/ includes SDL, OpenAL or ENet headers: those libraries are the platform
#   layer's (platforms/). The GL loader is the renderer's and stays allowed; tests and benchmarks make their
#   own windows and contexts and are not checked.
file(GLOB_RECURSE layer_files ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
file(GLOB_RECURSE tool_files ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h)
set(offenders "")

macro(korvane_check_includes files pattern why)
  foreach(f IN LISTS ${files})
    file(STRINGS ${f} hits REGEX "${pattern}")
    if(hits)
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
      list(APPEND offenders "${rel} (${why}): ${hits}")
    endif()
  endforeach()
endmacro()

korvane_check_includes(layer_files "^[ \t]*#[ \t]*include[ \t]*[\"<]platforms/"
                       "a platform header: declare an interface in src/SDK instead")
set(sdk_files "")
foreach(f IN LISTS layer_files)
  if(f MATCHES "/src/SDK/")
    list(APPEND sdk_files ${f})
  endif()
endforeach()
korvane_check_includes(sdk_files "^[ \t]*#[ \t]*include[ \t]*[\"<](Game|Menus)/"
                       "the engine includes a game or menu header")
set(library_files ${layer_files} ${tool_files})
korvane_check_includes(library_files "^[ \t]*#[ \t]*include[ \t]*[\"<](SDL[^\">]*|AL/[^\">]*|enet/[^\">]*)[\">]"
                       "SDL, OpenAL and ENet belong to platforms/")

if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Layering broken:\n  ${text}")
endif()
