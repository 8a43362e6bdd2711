#!/usr/bin/env bash
# Installs what the build needs, builds, and then either starts the program in
# its folder (run) or runs every test (test).
set -euo pipefail

mode=${1:-run}
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libimgui-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic libfreetype-dev libfontconfig-dev
  libfluidsynth-dev fluid-soundfont-gm
  clang libclang-rt-14-dev
)

# The test command also ends a virtual X server under the program (the
# display-loss check beside the smoke test).
if [ "$mode" = test ]; then packages+=(xvfb); fi

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

build() {
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}

install_missing
case "$mode" in
  run)
    # The program and its tools only; the tests build in build-test.
    build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ_SANITIZE=OFF -DKZ_TESTS=OFF
    cd "$top/build/game"
    exec ./game
    ;;
  test)
    build "$top/build-test" -DCMAKE_BUILD_TYPE=Debug -DKZ_SANITIZE=ON
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    # Every file reader under libFuzzer for a few seconds: a project of its
    # own, built with clang, seeded from the program folder just written.
    CC=clang CXX=clang++ cmake -S "$top/fuzz" -B "$top/build-fuzz" -G Ninja \
      -DKZ_PROGRAM_FOLDER="$top/build-test/game"
    cmake --build "$top/build-fuzz" -j "$jobs"
    ctest --test-dir "$top/build-fuzz" --output-on-failure -j "$jobs"
    cd "$top/build-test"
    ctest --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
