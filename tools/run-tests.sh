#!/usr/bin/env bash
# Builds three trees and runs the tests of each; every phase prints one line
# when it starts, and the last lines are ctest's summary of the plain tree.
#
# Which tree runs what, and why:
#  - build-sanitize/ (AddressSanitizer and UndefinedBehaviorSanitizer):
#    every test of the project, the memory and undefined-behaviour checks
#    of all code. No benchmarks (they are no tests). Generated models and
#    the test programs compile at -Og there (sim_generated_code,
#    cmake/buildtrees.cmake), which keeps every sanitizer check.
#  - build-32/ (32-bit x86, SSE2 arithmetic; may run emulated): what the
#    word size or the arithmetic can change in the 32-bit deliverables,
#    Pelmarest and Oskaril: the libraries they link (runtime, built-ins,
#    linear and nonlinear solvers with their services, CVODE glue, both FMI
#    layers and their result writers) and both models, with the tests of
#    each, the FMI 1.0 random call sequences against Pelmarest, and the
#    32-bit bit-identity hashes. Trevanet, Quintarel, the
#    FMI 2.0 tests through them, the fuzz runs against them, the host's own
#    tests, the description checks and the benchmarks are 64-bit only
#    (SIM_32BIT_SKIPPED_TEST_FOLDERS in cmake/buildtrees.cmake).
#  - build/ (plain, the build the FMUs ship from): every test again, for
#    what the optimisation can change, the comparisons that need both trees
#    (word sizes), and the checks of the Python generators, which neither
#    word size nor sanitizers change. The main job (tools/run-main.sh) uses
#    this tree and build-32/ with the same options, so each command reuses
#    what the other built.
# So every test runs in the sanitizer tree and again in the plain tree,
# except those that need both trees or check the generators (plain tree
# only); skip32 below leaves tests out of the 32-bit tree only. The long
# randomized and sweep tests take their full sample in the plain tree and a
# smaller one in the other two (SIM_TEST_SAMPLE, cmake/buildtrees.cmake).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/build-common.sh"
sim_install_dependencies || exit 1
sim_prepare_begin

# Each tree's tests run beside the next tree's build; a failed build still
# waits for the tests before it and reports them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sim_build "$top/build-sanitize" "sanitizer tree" "$top/build-sanitize.build.log" \
  "${sim_sanitize_options[@]}" || exit 1
sim_test_begin "$top/build-sanitize" "sanitizer tree" "$top/build-sanitize.test.log"

# The 32-bit tree (SSE2 arithmetic); the plain build's FMUs of 32-bit
# deliverables take their binaries/linux32 from it. Its programs may run
# emulated (see the toolchain file), each start costs about a second there.
sim_build "$top/build-32" "32-bit tree" "$top/build-32.build.log" "${sim_32bit_options[@]}" ||
  { sim_test_end; exit 1; }
# Left out of the 32-bit run: HostDeliverables Trevanet model exchange, which
# does not finish in time under emulation. The run starts when the
# sanitizer tree's has ended; the plain tree builds beside both.
skip32='HostDeliverables.TrevanetModelExchangeRunsToItsStopTime'
sim_test_begin "$top/build-32" "32-bit tree" "$top/build-32.test.log" -E "$skip32"

sim_build "$top/build" "plain tree" "$top/build.build.log" "${sim_plain_options[@]}"
built=$?
sim_test_end || exit 1
[ $built -eq 0 ] || exit 1
sim_test "$top/build" "plain tree" "$top/build.test.log" || exit 1
