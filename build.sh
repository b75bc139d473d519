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
#   ./build.sh package              install what is missing, build, and make the
#                                   Debian package build/vokri_<version>_<arch>.deb
#                                   (checked with lintian)
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-2.0-0 libpng-dev zlib1g-dev libgl-dev libgl1-mesa-dri libvorbis-dev
  console-setup-linux
  libgtest-dev libgmock-dev xvfb xauth xdotool ffmpeg sox
  clang-14 libclang-rt-14-dev
  file lintian desktop-file-utils appstream man-db passwd
)
JOBS=$(nproc 2>/dev/null || echo 2)
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

install_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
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
  run)
    install_packages
    configure_and_build build
    exec build/vokri/vokri "$@"
    ;;
  test)
    install_packages
    configure_and_build build
    echo "[${SECONDS}s] Tests"
    run_tests build
    echo "[${SECONDS}s] Sanitizer build"
    configure_and_build build-asan -DVOKRI_SANITIZE=ON -DVOKRI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      run_tests build-asan
    echo "[${SECONDS}s] Fuzz build"
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DVOKRI_FUZZ=ON -DVOKRI_TESTS=OFF \
      -DVOKRI_BENCH=OFF -DVOKRI_MEDIA=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    # Only the fuzz programs: the game and its tools are built and tested above.
    cmake --build build-fuzz -j "$JOBS" --target $(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
    run_fuzzers build-fuzz
    echo "[${SECONDS}s] All tests passed."
    ;;
  package)
    install_packages
    configure_and_build build
    rm -f build/vokri_*.deb
    (cd build && cpack -G DEB)
    lintian --fail-on error build/vokri_*.deb
    ;;
  *)
    echo "usage: $0 run [game options] | test | build | package" >&2
    exit 2
    ;;
esac
