#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, builds Korvane, generates the sample data, then
#   play: starts the game          test: runs the whole test suite under a virtual X server
set -euo pipefail
mode="${1:-play}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BUILD:-$top/build}"
say() { printf '\n==> %s\n' "$*"; }

packages=(build-essential cmake ninja-build ccache pkg-config git
  libsdl2-dev libglew-dev libgl1-mesa-dri libgl-dev mesa-utils libopenal-dev libmpg123-dev libmp3lame-dev
  libbullet-dev libbox2d-dev librecast-dev libfreetype-dev fonts-dejavu-core liblodepng-dev libstb-dev
  liblz4-dev libminizip-dev zlib1g-dev libtinyxml2-dev libcurl4-openssl-dev libenet-dev libssl-dev
  libcpp-httplib-dev libsqlite3-dev openssl libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "Installing missing packages: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  say "All required packages are installed"
fi

export CCACHE_BASEDIR="$top" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Unity batches make a clean build several times faster; KORVANE_UNITY=OFF builds file by file.
unity="${KORVANE_UNITY:-ON}"
jobs="$(nproc)"

say "Configuring in $build (unity build: $unity)"
# The test build also compiles each header alone and the fuzz sources, so that the non-unity and fuzz builds
# keep compiling, and compiles and links every benchmark (43 programs, some 330 CPU-seconds, half of it the
# links); play leaves them out.
# The test build is also the developer build (the card commands and the card browser, tested there); play
# builds the game a player gets, without them.
checks=OFF
developer=OFF
[ "$mode" = test ] && checks=ON && developer=ON
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_UNITY="$unity" \
  -DKORVANE_SOURCE_CHECKS="$checks" -DKORVANE_DEVELOPER="$developer" >/dev/null
# play builds only the game and its data; test builds everything, the test binaries included.
targets=()
[ "$mode" = play ] && targets=(--target korvane gamedata)
say "Building with $jobs jobs (this also generates the sample data in $build/data)"
cmake --build "$build" -j "$jobs" "${targets[@]}"

case "$mode" in
  play)
    say "Starting Korvane ($build/bin/korvane)"
    cd "$build/bin" && exec ./korvane "${@:2}"
    ;;
  test)
    say "Running the test suite under xvfb-run (Mesa software GL)"
    export KORVANE_HEADLESS=1 LIBGL_ALWAYS_SOFTWARE=1
    cd "$build"
    status=0
    xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j "$jobs" --timeout 900 || status=$?
    if [ "$status" -ne 0 ] && [ -f Testing/Temporary/LastTest.log ]; then
      # The failing cases and their messages again, last, where a shortened log still shows them.
      say "Failed cases"
      grep -E -B1 -A6 '^\[  FAILED  \]|: Failure$' Testing/Temporary/LastTest.log | grep -v '^--$' | tail -n 80 || true
    fi
    exit "$status"
    ;;
  *)
    echo "usage: tools/build.sh [play|test]" >&2; exit 64 ;;
esac
