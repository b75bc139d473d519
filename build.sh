#!/usr/bin/env bash
# build.sh -- set up a Debian 12 machine for vokri, build it, and run it or test it.
#
#   ./build.sh run [game options]   install what is missing, build, start the game
#   ./build.sh test                 install what is missing, build, run every test:
#                                   the unit and program tests under Xvfb, the same
#                                   tests on the 32-bit x86 game (see run_tests_i386
#                                   for the part that runs where 32-bit programs
#                                   need an emulator; VOKRI_TEST_I386=0 leaves the
#                                   32-bit game out, VOKRI_TEST_I386=all runs its
#                                   whole suite even there), the same tests built
#                                   with AddressSanitizer and UndefinedBehaviorSanitizer,
#                                   and each fuzz target for a short bounded time
#   ./build.sh build                install what is missing and build only
#   ./build.sh package              install what is missing, build, and make the
#                                   Debian package build/vokri_<version>_<arch>.deb
#                                   (checked with lintian)
#   ./build.sh build32              the same for the 32-bit x86 game in build-i386/
#   ./build.sh test32               build the 32-bit game and run its tests only
#   ./build.sh fuzz MINUTES [names] install what is missing, build the fuzz programs
#                                   and run each (or the named ones) that many
#                                   minutes in turn; the small inputs that reach
#                                   new code join fuzz/corpus/ (see fuzz_long)
#
# Every build goes through the compiler cache (ccache): a later build in this
# folder compiles only what changed; a fresh clone in another folder also
# compiles the few tests whose code holds the folder's paths.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-2.0-0 libpng-dev zlib1g-dev libgl-dev libgl1-mesa-dri libvorbis-dev
  console-setup-linux ccache
  libgtest-dev libgmock-dev xvfb xauth xdotool libxtst-dev ffmpeg sox
  clang-14 libclang-rt-14-dev
  file lintian desktop-file-utils appstream man-db passwd
)
# The 32-bit x86 flavour: g++ -m32 against Debian's i386 multiarch packages.
I386_PACKAGES=(
  g++-multilib libsdl2-dev:i386 libsdl2-mixer-2.0-0:i386 libpng-dev:i386 zlib1g-dev:i386
  libgl-dev:i386 libgl1-mesa-dri:i386 libgtest-dev:i386
)
JOBS=$(nproc 2>/dev/null || echo 2)
# The cache keys on paths relative to this folder, and leaves the working
# folder out, so that clones in other folders share the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
COMPILER_CACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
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
  cmake -S . -B "$folder" -G Ninja "${COMPILER_CACHE[@]}" "$@" >/dev/null
  cmake --build "$folder" -j "$JOBS"
}

# Lets this machine run 32-bit x86 programs: the 32-bit build's own tools, its
# tests and the programs they start. A kernel without IA-32 emulation refuses
# them (some virtual machines boot that way); there they go through qemu's
# user-mode emulator, registered with binfmt_misc for 32-bit x86 programs only.
# An emulator registered by an earlier run (or by anyone) takes the 32-bit
# programs even where the kernel could run them itself.
I386_EMULATED=0
enable_i386_programs() {
  local probe sudo=() formats=/proc/sys/fs/binfmt_misc
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  probe=$(mktemp)
  printf 'int main(void) { return 0; }\n' | gcc -m32 -x c - -o "$probe"
  if [ "$(head -n 1 "$formats/qemu-i386" 2>/dev/null)" = enabled ]; then
    echo "32-bit x86 programs run through qemu-i386"
    I386_EMULATED=1
  elif ! "$probe" 2>/dev/null; then
    echo "This kernel does not run 32-bit x86 programs: running them through qemu-i386"
    install_packages qemu-user-static
    mountpoint -q "$formats" || "${sudo[@]}" mount -t binfmt_misc binfmt_misc "$formats"
    if [ -e "$formats/qemu-i386" ]; then
      echo 1 | "${sudo[@]}" tee "$formats/qemu-i386" >/dev/null
    else
      # ELF, 32-bit, little-endian, an executable or shared object for the 386.
      printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
        | "${sudo[@]}" tee "$formats/register" >/dev/null
    fi
    I386_EMULATED=1
  fi
  # The emulator's default processor announces instruction sets that Mesa's
  # software renderer then uses and the emulator gets wrong (its texture
  # copies crash); its plain 32-bit processor, SSE2 included, runs all alike.
  [ "$I386_EMULATED" = 0 ] || export QEMU_CPU=qemu32
  "$probe" || { rm -f "$probe"; echo "32-bit x86 programs do not run here" >&2; return 1; }
  rm -f "$probe"
}

# The 32-bit game in build-i386/, with its own game folder build-i386/vokri/.
# Its media are copied from the 64-bit build's game folder (the generator gives
# the same bytes everywhere); it has no benchmarks and no level pictures (the
# 64-bit build draws the same ones). Its replays of the shipped plays are
# compared with the 64-bit level tool's: the same frames at the doors.
build_i386() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  install_packages "${I386_PACKAGES[@]}"
  enable_i386_programs
  [ -f build/build.ninja ] || cmake -S . -B build -G Ninja "${COMPILER_CACHE[@]}" >/dev/null
  cmake --build build -j "$JOBS" --target vokri_media_files vokri-level
  configure_and_build build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake -DVOKRI_BENCH=OFF \
    -DVOKRI_MEDIA_FROM="$PWD/build/vokri" -DVOKRI_DRAW_LEVEL_PICTURES=OFF \
    -DVOKRI_REPLAY_REFERENCE="$PWD/build/vokri/vokri-level"
}

# The normal test suite on the 32-bit game. Where the kernel runs 32-bit
# programs, all of it. Where they go through the emulator, every program runs
# 10 to 50 times slower and the whole suite takes about 30 minutes, more than
# CI allows; there the tests of what the word size can change run: record and
# event sizes, the rumble library's requests, file formats, the save file,
# player files, levels and their plays (every shipped play reaches its door at
# the same frame as in the 64-bit build), the game's logic, sprite and particle
# tables, images, sound, start-up and memory figures, single drawn frames. Left
# out there, each also run by the 64-bit suite:
#   test_menus test_menu_screens test_text_screens test_line_entry test_text_entry
#       the menus and input screens driven by keys and the pointer through X:
#       each frame is drawn by Mesa's software renderer, whose vector code the
#       emulator runs about 50 times slower, and keys held for a fixed time,
#       enough for a native machine's frames, are missed (these time out)
#   test_level_drawing test_colour_shapes test_primitives test_quad_batch
#       pictures of many drawn frames (a whole recorded play drawn frame by
#       frame, scenes drawn again after every quad): minutes each; and on the
#       emulator's plain processor Mesa draws one pixel of a box's edge
#       differently (the 64-bit tests under the same emulator do too)
#   test_window_end test_game_program
#       the whole game and every screen in a window, for many frames
#   test_press_lengths
#       keys held for set times against a frame rate of its own: the emulated
#       frames are too slow for the presses it times
#   test_fades
#       fades drawn over many frames: after five slow seconds the engine lets
#       late frames go undrawn, so under the emulator what a fade ends on
#       depends on the machine's load
#   LevelTool.WatchWritesTheGamesFrames
#   LevelTool.WatchAtHalfSpeedDrawsTwiceTheFramesToTheSameDoorFrame
#       a recorded play drawn in a window
#   LevelTool.SolverProgramWritesPlaysThatReplay
#       the solver's search through its program, two minutes; the same search
#       runs in LevelTool.SolverFindsPlaysThroughTinyLevels
#   LevelTool.ReachProofFindsUnreachableItemsAndTraps
#   LevelTool.SolverFollowsTheWorldRoundThroughAMeantOpening
#       searches of several seconds each on a native machine (the reach proof's
#       explorations, a solve that falls round the world), minutes under the
#       emulator; the rules they search are the ones the replays compare
#   package
#       the Debian package is made and installed from the 64-bit build
#   Desktop.BackgroundRunnersWorkOnTheirOwnCopies
#       under the emulator a program started from the second of two runner
#       threads once never ran (a call missing after 60 s, then a hang); the
#       same copies are checked natively
#   test_options_screen, test_screen_switch
#       the options pages driven by keys, and the full-screen switch of the
#       running game, as the other key-driven screens above
#   test_level_editor
#       the level editor driven by mouse and key events, with its test play
#       and proof; the level document under it is tested here by
#       test_level_document
#   RecordedRun.PlayedByKeysReplaysToTheSameFrameInTheLevelToolkit
#       a level played by keys in a window and its run watched by the tool;
#       the recorded runs' headers, stretches and files are tested natively
#       and here by the rest of test_records
#   PackGame.PlayedFromTheTitleToItsEndingWithASaveOfItsOwn
#       a custom level pack played by keys in a window from the title menu
#       to its ending; the pack list, its check and the pack's own save and
#       records folders are tested here by the rest of test_level_packs
I386_EMULATED_SKIPPED_PROGRAMS=(test_menus test_menu_screens test_text_screens test_line_entry test_text_entry
  test_level_drawing test_colour_shapes test_primitives test_quad_batch test_window_end test_game_program test_fades
  test_press_lengths test_options_screen test_screen_switch test_level_editor)
I386_EMULATED_SKIPPED_TESTS=(LevelTool.WatchWritesTheGamesFrames
  LevelTool.WatchAtHalfSpeedDrawsTwiceTheFramesToTheSameDoorFrame LevelTool.SolverProgramWritesPlaysThatReplay
  LevelTool.ReachProofFindsUnreachableItemsAndTraps LevelTool.SolverFollowsTheWorldRoundThroughAMeantOpening package
  Desktop.BackgroundRunnersWorkOnTheirOwnCopies RecordedRun.PlayedByKeysReplaysToTheSameFrameInTheLevelToolkit
  PackGame.PlayedFromTheTitleToItsEndingWithASaveOfItsOwn)
# The reach proofs of the levels (label reach) run in the 64-bit build only:
# they prove a property of the level files, the same on every build, and their
# search is bounded in processor time, which a slower build would spend before
# the search is done.
run_tests_i386() {
  if [ "$I386_EMULATED" = 1 ] && [ "${VOKRI_TEST_I386:-1}" != all ]; then
    local programs tests
    programs=$(IFS='|'; echo "${I386_EMULATED_SKIPPED_PROGRAMS[*]}")
    tests=$(IFS='|'; echo "${I386_EMULATED_SKIPPED_TESTS[*]}" | sed 's/\./\\./g')
    echo "Under the emulator: leaving out ${I386_EMULATED_SKIPPED_PROGRAMS[*]} ${I386_EMULATED_SKIPPED_TESTS[*]}"
    run_tests build-i386 -LE "^($programs|reach)\$" -E "^($tests)\$"
  else
    run_tests build-i386 -LE '^reach$'
  fi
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
# The server keeps running between clients (-noreset): by default it resets when
# the last one leaves, and a test connecting during the reset finds no display.
with_display() {
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
}

# run_tests <folder> [ctest options...]
run_tests() {
  local folder=$1
  shift
  with_display ctest --test-dir "$folder" --output-on-failure -j "$JOBS" "$@"
}

# The sanitizer build's tests. LeakSanitizer's leak check at exit can itself
# crash ("Tracer caught signal 11", then "LeakSanitizer has encountered a fatal
# error") while it stops the renderer's threads; the test had passed and no leak
# was looked for. A test that failed only that way runs once more; any other
# failure fails the run at once.
run_sanitized_tests() {
  local folder=$1
  shift
  run_tests "$folder" "$@" && return 0
  local failed=$folder/Testing/Temporary/LastTestsFailed.log log=$folder/Testing/Temporary/LastTest.log name
  [ -s "$failed" ] && [ -s "$log" ] || return 1
  while IFS=: read -r _ name; do
    awk -v name="$name" '
      index($0, " Testing: ") && $NF == name { inside = 1; next }
      index($0, " Testing: ") { inside = 0 }
      inside && /LeakSanitizer has encountered a fatal error/ { found = 1 }
      END { exit found ? 0 : 1 }' "$log" || return 1
  done <"$failed"
  echo "Only LeakSanitizer's own exit check crashed; those tests run once more:"
  cut -d: -f2 "$failed"
  run_tests "$folder" --rerun-failed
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

# The fuzz programs in build-fuzz/ (clang-14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer); the game and its tools are not built there.
build_fuzzers() {
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja "${COMPILER_CACHE[@]}" -DVOKRI_FUZZ=ON -DVOKRI_TESTS=OFF \
    -DVOKRI_BENCH=OFF -DVOKRI_MEDIA=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target $(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
}

# Inputs up to this size that reach code the seeds do not are kept in
# fuzz/corpus/<target>/ by a long run; larger ones would swell the repository
# and slow every short run for little.
FUZZ_KEEP_BYTES=${FUZZ_KEEP_BYTES:-4096}
# An input that runs longer than this (in seconds of the clock) counts as a
# hang. A long run is often left to a shared machine at the lowest priority,
# where an input of a tenth of a second can wait many seconds for the
# processor; a true hang runs on for ever all the same.
FUZZ_TIMEOUT=${FUZZ_TIMEOUT:-60}

# fuzz_long <minutes> [targets...]: each target (all by default) in turn for
# that long, from a copy of its seeds; a crash stops the run and leaves the
# input in build-fuzz/findings/. The small inputs that add coverage are merged
# into fuzz/corpus/<target>/ afterwards. Each target's figures are printed and
# its whole log is kept in build-fuzz/findings/<target>.log.
fuzz_long() {
  local minutes=$1
  shift
  local targets=("$@") findings=build-fuzz/findings
  if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
  fi
  mkdir -p "$findings"
  for name in "${targets[@]}"; do
    local target=build-fuzz/fuzz/$name log=$findings/$name.log work small
    [ -x "$target" ] || { echo "no fuzz target $name" >&2; return 2; }
    work=$(mktemp -d) small=$(mktemp -d)
    mkdir -p "fuzz/corpus/$name"
    cp -r "fuzz/corpus/$name/." "$work/"
    echo "Fuzzing $name for $minutes minute(s)"
    if ! "$target" -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -timeout="$FUZZ_TIMEOUT" -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$work" >"$log" 2>&1; then
      tail -n 60 "$log"
      rm -rf "$work" "$small"
      echo "$name failed: the input is in $findings/" >&2
      return 1
    fi
    grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | tail -n 4
    find "$work" -type f -size -$((FUZZ_KEEP_BYTES + 1))c -exec cp {} "$small/" \;
    "$target" -merge=1 -rss_limit_mb=2048 -timeout="$FUZZ_TIMEOUT" "fuzz/corpus/$name" "$small" >"$log.merge" 2>&1 ||
      { tail -n 20 "$log.merge"; rm -rf "$work" "$small"; return 1; }
    grep -E 'MERGE-OUTER: [0-9]+ new files' "$log.merge" || true
    rm -rf "$work" "$small"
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
  test32)
    phase "Packages"
    install_packages
    phase "32-bit build"
    build_i386
    phase "32-bit tests"
    run_tests_i386
    phase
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
    if [ "${VOKRI_TEST_I386:-1}" != 0 ]; then
      phase "32-bit build"
      build_i386
      phase "32-bit tests"
      run_tests_i386
    fi
    phase "Sanitizer build"
    configure_and_build build-asan -DVOKRI_SANITIZE=ON -DVOKRI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      run_sanitized_tests build-asan -LE '^reach$'
    phase "Fuzz build"
    # Only the fuzz programs: the game and its tools are built and tested above.
    build_fuzzers
    phase "Fuzzing"
    run_fuzzers build-fuzz
    phase
    echo "[${SECONDS}s] All tests passed."
    ;;
  fuzz)
    minutes=${1:-}
    [[ "$minutes" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 fuzz MINUTES [fuzz_target...]" >&2; exit 2; }
    shift
    install_packages
    build_fuzzers
    fuzz_long "$minutes" "$@"
    ;;
  package)
    install_packages
    configure_and_build build
    rm -f build/vokri_*.deb
    (cd build && cpack -G DEB)
    lintian --fail-on error build/vokri_*.deb
    ;;
  *)
    echo "usage: $0 run [game options] | test | build | build32 | test32 | fuzz MINUTES [targets] | package" >&2
    exit 2
    ;;
esac
