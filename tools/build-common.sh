# Sourced by tools/run-tests.sh and tools/run-main.sh: the compiler cache and
# the steps both commands take, each announced with one line that says what
# it does and where its log is. Expects $top (the checkout).

sim_jobs=$(nproc)

# Debian's ccache (tools/install-dependencies.sh installs it) in a folder
# outside the checkout, so that a later clone on the same machine (CI's)
# finds what an earlier build compiled; CCACHE_DIR, when set, names another
# folder. The paths of the checkout are rewritten relative to it and the
# working folder is not hashed, so clones at other paths hit as well (their
# debug information then names the first clone's build folder). Without
# ccache the builds run as before.
sim_cache_options=()
sim_cache_dir=${CCACHE_DIR:-${HOME:-/nonexistent}/.cache/simruntime-ccache}
if command -v ccache >/dev/null 2>&1 && mkdir -p "$sim_cache_dir" 2>/dev/null; then
  export CCACHE_DIR=$sim_cache_dir
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
  export CCACHE_BASEDIR=$top
  export CCACHE_NOHASHDIR=1
  sim_cache_options=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  # A tree configured earlier with ccache builds on without it.
  sim_cache_options=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
fi

# The options of each tree, the same in both commands so that the main job
# reuses what the test command built and the other way round.
sim_plain_options=(-DSIM_LINUX32_TREE="$top/build-32")
# In the 32-bit tree each program start may cost a second of emulation: the
# random call sequences take a smaller sample if SIM_32BIT_SCOPE=OFF builds them.
sim_32bit_options=(-DCMAKE_TOOLCHAIN_FILE="$top/tools/toolchain-i386.cmake" -DFMI2_FUZZ_SEEDS=40)
sim_sanitize_options=(-DSIM_SANITIZE=ON)

sim_install_dependencies() {
  local log=$top/install-dependencies.log
  echo "== dependencies: installing missing Debian packages (log: $log)"
  bash "$top/tools/install-dependencies.sh" >"$log" 2>&1 ||
    { tail -n 40 "$log"; return 1; }
}

# sim_prepare_begin starts, in the background, what later steps would
# otherwise wait for on a fresh machine: the 32-bit tree's numerics
# (tools/build-numerics.sh i386, which its configure runs and then finds
# made) and the Debian 11 root of the portability tests
# (tools/build-bullseye-root.sh, whose fixture test then finds it made).
# Both are made once per machine, so on a warm machine they end at once.
# Either locks its folder, so the step that needs it waits for it; a
# failure shows there, where the step runs the script again and reports.
sim_prepare_pids=()
sim_prepare_begin() {
  echo "== preparing the i386 numerics and the Debian 11 root in the background (logs: $top/prepare-*.log)"
  # Each in a process group of its own, which an early exit stops whole.
  setsid bash "$top/tools/build-numerics.sh" i386 >"$top/prepare-numerics-i386.log" 2>&1 &
  sim_prepare_pids+=($!)
  setsid bash "$top/tools/build-bullseye-root.sh" >"$top/prepare-bullseye-root.log" 2>&1 &
  sim_prepare_pids+=($!)
  trap sim_prepare_end EXIT
}
# sim_prepare_end: an early exit stops what sim_prepare_begin started.
sim_prepare_end() {
  local pid
  for pid in "${sim_prepare_pids[@]}"; do
    kill -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  sim_prepare_pids=()
}

# sim_build <tree folder> <what it builds> <log> <cmake options...> [-- <targets...>]
# Configures the tree and builds the targets (everything by default).
sim_build() {
  local dir=$1 what=$2 log=$3; shift 3
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  for target in "$@"; do targets+=(--target "$target"); done
  echo "== $what: configuring and building ${dir#"$top"/}/ with $sim_jobs jobs (log: $log)"
  mkdir -p "$dir"
  { cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${sim_cache_options[@]}" \
      "${options[@]}" &&
    cmake --build "$dir" -j "$sim_jobs" "${targets[@]}"; } >"$log" 2>&1 ||
    { tail -n 60 "$log"; return 1; }
}

# sim_test <tree folder> <what it runs> <log> <ctest options...>
# Runs the tree's tests with as many at once as there are cores; prints
# ctest's summary (and, on failure, the end of the log).
sim_test() {
  sim_test_begin "$@" && sim_test_end
}

# sim_test_begin (arguments of sim_test) starts the tests in the background,
# so that the next tree builds beside them (long runs, such as emulated
# 32-bit programs, fill the cores a build leaves idle while it configures
# and links); sim_test_end waits for them and reports as sim_test does.
# Runs begun while others are pending start when those have ended, so that
# a later build need not wait for earlier tests, and no two runs share the
# cores.
sim_pending_pids=()
sim_pending_logs=()
sim_pending_dir=""
sim_test_begin() {
  local dir=$1 what=$2 log=$3; shift 3
  [ -n "$sim_pending_dir" ] || sim_pending_dir=$(mktemp -d) || return 1
  local run=${#sim_pending_pids[@]}
  local after=""
  [ "$run" -gt 0 ] && after=", after the tests begun before"
  echo "== $what: running the tests of ${dir#"$top"/}/ with ctest -j $sim_jobs$after (log: $log)"
  (
    if [ "$run" -gt 0 ]; then
      until [ -e "$sim_pending_dir/$((run - 1)).done" ]; do sleep 1; done
    fi
    status=0
    (cd "$dir" && ctest -j "$sim_jobs" --output-on-failure --timeout 600 "$@") >"$log" 2>&1 || status=$?
    touch "$sim_pending_dir/$run.done"
    exit $status
  ) &
  sim_pending_pids+=($!)
  sim_pending_logs+=("$log")
}
sim_test_end() {
  local i status failed=0
  for i in "${!sim_pending_pids[@]}"; do
    status=0
    wait "${sim_pending_pids[$i]}" || status=$?
    if [ $status -ne 0 ]; then
      tail -n 80 "${sim_pending_logs[$i]}"
      failed=1
    else
      sed -n '/tests passed, /,$p' "${sim_pending_logs[$i]}"
    fi
  done
  sim_pending_pids=()
  sim_pending_logs=()
  [ -z "$sim_pending_dir" ] || rm -rf "$sim_pending_dir"
  sim_pending_dir=""
  return $failed
}
