#!/usr/bin/env bash
# build.sh -- set up a Debian 12 machine for vokri, build it, and run it or test it.
#
#   ./build.sh run [game options]   install what is missing, build, start the game
#   ./build.sh test                 install what is missing, build, run every test:
#                                   the unit and program tests under Xvfb, the same
#                                   tests built with AddressSanitizer and
#                                   UndefinedBehaviorSanitizer, and each fuzz target
#                                   for a short bounded time
#   ./build.sh build                install what is missing and build only
#   ./build.sh build32              the same for the 32-bit x86 game in build-i386/
#                                   (also part of `test`, which runs the normal tests
#                                   on it as well)
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-2.0-0 libpng-dev zlib1g-dev libgl-dev libgl1-mesa-dri libvorbis-dev
  console-setup-linux
  libgtest-dev libgmock-dev xvfb xauth xdotool ffmpeg sox
  clang-14 libclang-rt-14-dev
)
# The 32-bit x86 flavour: g++ -m32 against Debian's i386 multiarch packages.
I386_PACKAGES=(
  g++-multilib libsdl2-dev:i386 libsdl2-mixer-2.0-0:i386 libpng-dev:i386 zlib1g-dev:i386
  libgl-dev:i386 libgl1-mesa-dri:i386 libgtest-dev:i386
)
JOBS=$(nproc 2>/dev/null || echo 2)
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

# install_packages [packages...]: the given ones, or the main list.
install_packages() {
  local missing=() wanted=("$@")
  [ $# -gt 0 ] || wanted=("${PACKAGES[@]}")
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build <folder> [cmake options...]
configure_and_build() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja "$@" >/dev/null
  cmake --build "$folder" -j "$JOBS"
}

# The 32-bit game in build-i386/, with its own game folder build-i386/vokri/.
# Its media are copied from the 64-bit build's game folder (the generator gives
# the same bytes everywhere), and it has no benchmarks.
build_i386() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  install_packages "${I386_PACKAGES[@]}"
  [ -f build/build.ninja ] || cmake -S . -B build -G Ninja >/dev/null
  cmake --build build -j "$JOBS" --target vokri_media_files
  configure_and_build build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake -DVOKRI_BENCH=OFF \
    -DVOKRI_MEDIA_FROM="$PWD/build/vokri"
}

# phase NAME: ends the running phase, printing how long it took, and starts the
# next one; `phase` alone ends the last one and prints every phase's time.
PHASE_NAME='' PHASE_START=0 PHASE_SUMMARY=''
phase() {
  if [ -n "$PHASE_NAME" ]; then
    echo "[${SECONDS}s] $PHASE_NAME took $((SECONDS - PHASE_START))s"
    PHASE_SUMMARY+="$(printf '  %-22s %5ss' "$PHASE_NAME" $((SECONDS - PHASE_START)))"$'\n'
  fi
  PHASE_NAME=${1:-} PHASE_START=$SECONDS
  if [ -n "$PHASE_NAME" ]; then
    echo "[${SECONDS}s] $PHASE_NAME"
  else
    printf 'Phase times:\n%s  %-22s %5ss\n' "$PHASE_SUMMARY" total "$SECONDS"
  fi
}

# Runs a command with a virtual X display of its own, for the tests that open windows.
with_display() {
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
}

run_tests() {
  local folder=$1
  with_display ctest --test-dir "$folder" --output-on-failure -j "$JOBS"
}

run_fuzzers() {
  local folder=$1 corpus
  for target in "$folder"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    local name
    name=$(basename "$target")
    corpus=$(mktemp -d)
    if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus/"; fi
    echo "Fuzzing $name for ${FUZZ_SECONDS}s"
    "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$corpus" \
      >"$corpus.log" 2>&1 || { tail -n 60 "$corpus.log"; rm -rf "$corpus" "$corpus.log"; return 1; }
    grep -E 'stat::number_of_executed_units|Done' "$corpus.log" | tail -n 2
    rm -rf "$corpus" "$corpus.log"
  done
}

command=${1:-run}
[ $# -gt 0 ] && shift
case "$command" in
  build)
    install_packages
    configure_and_build build
    ;;
  build32)
    install_packages
    build_i386
    ;;
  run)
    install_packages
    configure_and_build build
    exec build/vokri/vokri "$@"
    ;;
  test)
    phase "Packages"
    install_packages
    phase "Build"
    configure_and_build build
    phase "Tests"
    run_tests build
    phase "32-bit build"
    build_i386
    phase "32-bit tests"
    run_tests build-i386
    phase "Sanitizer build"
    configure_and_build build-asan -DVOKRI_SANITIZE=ON -DVOKRI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      run_tests build-asan
    phase "Fuzz build"
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DVOKRI_FUZZ=ON -DVOKRI_TESTS=OFF \
      -DVOKRI_BENCH=OFF -DVOKRI_MEDIA=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    # Only the fuzz programs: the game and its tools are built and tested above.
    cmake --build build-fuzz -j "$JOBS" --target $(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
    phase "Fuzzing"
    run_fuzzers build-fuzz
    phase
    echo "[${SECONDS}s] All tests passed."
    ;;
  *)
    echo "usage: $0 run [game options] | test | build | build32" >&2
    exit 2
    ;;
esac
