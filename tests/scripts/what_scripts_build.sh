#!/usr/bin/env bash
# scripts/test and scripts/sanitize build everything and test with as many jobs as
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL say, and with one per processor when they
# say nothing; scripts/run builds only the program and the simulators, then starts the program.
# cmake, ctest, dpkg-query, nproc and the program are stand-ins here: nothing is installed,
# configured, built or started.
# Usage: what_scripts_build.sh <source folder>
set -euo pipefail

source_dir="${1:?source folder}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build"

cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
[ "${1:-}" = "--build" ] && echo "build $*" >>"$CALLS"
exit 0
STUB
cat >"$work/bin/ctest" <<'STUB'
#!/bin/sh
echo "ctest $*" >>"$CALLS"
STUB
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
echo "install ok installed"
STUB
cat >"$work/bin/nproc" <<'STUB'
#!/bin/sh
echo 97
STUB
mkdir -p "$work/build/runner"
cat >"$work/build/runner/kestrava" <<'STUB'
#!/bin/sh
echo "started $*" >>"$CALLS"
STUB
chmod +x "$work/bin/"* "$work/build/runner/kestrava"

failures=0
# expect <script> <build jobs> <test jobs> [VARIABLE=value...]
expect() {
    local script="$1" build_jobs="$2" test_jobs="$3"
    shift 3
    export CALLS="$work/calls"
    : >"$CALLS"
    env -u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL "$@" PATH="$work/bin:$PATH" \
        KESTRAVA_BUILD_DIR="$work/build" KESTRAVA_ASAN_BUILD_DIR="$work/build" \
        bash "$source_dir/scripts/$script" >/dev/null
    local built tested
    built="$(grep -o -- '--parallel [0-9]*' <(grep '^build' "$CALLS") || true)"
    tested="$(grep -o -- '--parallel [0-9]*' <(grep '^ctest' "$CALLS") || true)"
    if [ "$built" != "--parallel $build_jobs" ] || [ "$tested" != "--parallel $test_jobs" ]; then
        echo "FAIL: $script with ${*:-nothing set}: build '$built', tests '$tested';" \
            "expected $build_jobs and $test_jobs"
        failures=$((failures + 1))
    fi
}

for script in sanitize test; do
    expect "$script" 97 97
    expect "$script" 3 3 CMAKE_BUILD_PARALLEL_LEVEL=3
    expect "$script" 3 2 CMAKE_BUILD_PARALLEL_LEVEL=3 CTEST_PARALLEL_LEVEL=2
    expect "$script" 97 5 CTEST_PARALLEL_LEVEL=5
done
# What each script asks the build for: the named targets, or everything.
expect_targets() {
    local script="$1" targets="$2"
    export CALLS="$work/calls"
    : >"$CALLS"
    PATH="$work/bin:$PATH" KESTRAVA_BUILD_DIR="$work/build" KESTRAVA_ASAN_BUILD_DIR="$work/build" \
        bash "$source_dir/scripts/$script" --an-argument >/dev/null
    local asked
    asked="$(grep '^build' "$CALLS" | grep -o -- '--target .*' || true)"
    if [ "$asked" != "$targets" ]; then
        echo "FAIL: $script builds '${asked:-everything}', expected '${targets:-everything}'"
        failures=$((failures + 1))
    fi
}
run_targets="kestrava kestrava-projector-sim kestrava-computer-sim kestrava-service-sim"
expect_targets test ""
expect_targets sanitize ""
expect_targets run "--target $run_targets"
if ! grep -qx "started --an-argument" "$CALLS"; then
    echo "FAIL: scripts/run does not start the program with its arguments after building"
    failures=$((failures + 1))
fi
# Each target scripts/run names is a program of the sources.
for target in $run_targets; do
    if ! grep -rqs --include=CMakeLists.txt "add_executable($target " "$source_dir"/runner "$source_dir"/tools; then
        echo "FAIL: scripts/run names $target, which no CMakeLists.txt makes"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] && echo "every script builds what it should, with the jobs the environment says"
exit "$failures"
