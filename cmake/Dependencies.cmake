# Every third-party library comes from Debian's packages (see tools/build.sh for the list).
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(KV_PKGS REQUIRED IMPORTED_TARGET
  sdl2 glew openal libmpg123 tinyxml2 liblz4 minizip libcurl libenet freetype2 openssl bullet zlib)
find_package(box2d REQUIRED)
find_library(LODEPNG_LIB lodepng REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(MP3LAME_LIB mp3lame REQUIRED)
find_library(STB_LIB stb REQUIRED)

add_library(korvane_deps INTERFACE)
target_include_directories(korvane_deps INTERFACE /usr/include/recastnavigation /usr/include/stb)
target_link_libraries(korvane_deps INTERFACE
  PkgConfig::KV_PKGS box2d::box2d ${LODEPNG_LIB} ${RECAST_LIB} ${DETOUR_LIB} ${MP3LAME_LIB} ${STB_LIB}
  OpenGL::GL Threads::Threads ${CMAKE_DL_LIBS})
