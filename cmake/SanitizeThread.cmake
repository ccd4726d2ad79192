# A build for finding data races: every target (library, game, data generator, tests) is built with
# ThreadSanitizer, so the worker threads (grass, forest, decoders, network services) are checked together with
# the main thread that hands them their work. Outside CI:
#   cmake -S . -B build-tsan -G Ninja -DKORVANE_SANITIZE=thread -DKORVANE_UNITY=ON && ninja -C build-tsan
#   cd build-tsan && KORVANE_HEADLESS=1 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" ctest -j3
# Any report stops the process (halt_on_error), so a report fails its test. The only suppressions are for
# races inside system libraries we do not build (tools/sanitize/tsan.supp); CTest and the data generator get
# the options through KV_SANITIZER_ENV.
if(KORVANE_FUZZ)
  message(FATAL_ERROR "KORVANE_SANITIZE and KORVANE_FUZZ are separate builds")
endif()
add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)
# As in the address build: the GL driver stays loaded until the process ends, so that a report from inside it
# still names its library (and the suppressions can match it).
set(KV_SANITIZER_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tools/sanitize/KeepLibrariesLoaded.cpp)
set(KV_SANITIZER_ENV
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=${CMAKE_SOURCE_DIR}/tools/sanitize/tsan.supp")
