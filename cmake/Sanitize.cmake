# A build for finding memory and undefined-behaviour faults: every target (library, game, data generator,
# tests) is built with AddressSanitizer and UndefinedBehaviorSanitizer. Outside CI:
#   cmake -S . -B build-san -G Ninja -DKORVANE_SANITIZE=ON && ninja -C build-san
#   cd build-san && KORVANE_HEADLESS=1 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" ctest -j3
# Any report stops the process, so a report fails its test. The only suppressions are for third-party
# libraries (tools/sanitize/lsan.supp); CTest and the data generator get the options through KV_SANITIZER_ENV.
if(KORVANE_FUZZ)
  message(FATAL_ERROR "KORVANE_SANITIZE and KORVANE_FUZZ are separate builds")
endif()
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# Test programs keep dynamically loaded libraries (the GL driver) loaded, so leak reports can name them.
set(KV_SANITIZER_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tools/sanitize/KeepLibrariesLoaded.cpp)
set(KV_ASAN_OPTIONS "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0")
set(KV_SANITIZER_OTHER_ENV
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/sanitize/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
set(KV_SANITIZER_ENV "ASAN_OPTIONS=${KV_ASAN_OPTIONS}" ${KV_SANITIZER_OTHER_ENV})
# CTest's tests put the caller's ASAN_OPTIONS after the build's (the later of two settings wins), so a run can
# add one, such as alloc_dealloc_mismatch=0 past the GL driver's own mismatch; a plain ENVIRONMENT would replace it.
set(KV_SANITIZER_TEST_ENV ${KV_SANITIZER_OTHER_ENV})
set(KV_SANITIZER_TEST_ENV_MODIFICATION "ASAN_OPTIONS=string_prepend:${KV_ASAN_OPTIONS}:")
