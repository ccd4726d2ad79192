# libFuzzer targets for the file and packet readers: tests/fuzz/*_fuzz.cpp, one executable each
# (fuzz_<name>). Built on demand, outside CI:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF
#   cmake --build build-fuzz --target fuzz_str_reader && build-fuzz/bin/fuzz_str_reader -max_total_time=60
# The library is built with AddressSanitizer and UndefinedBehaviorSanitizer here, so an out-of-bounds read
# stops the run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KORVANE_FUZZ needs clang (libFuzzer)")
endif()
set(KV_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer)
target_compile_options(korvane_lib PRIVATE ${KV_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
target_compile_options(korvane_roomserver PRIVATE ${KV_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
target_compile_options(korvane_gameserver PRIVATE ${KV_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
file(GLOB KV_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(src ${KV_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  add_executable(fuzz_${name} ${src})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${KV_FUZZ_SANITIZERS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${KV_FUZZ_SANITIZERS})
  target_link_libraries(fuzz_${name} PRIVATE korvane_roomserver korvane_gameserver -Wl,--whole-archive korvane_lib -Wl,--no-whole-archive korvane_deps)
endforeach()
