#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Vexo alarm developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzing targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a set time over its seeds.
#
# Usage: fuzz/run.sh [seconds-per-target] [target...]
#   targets: alarms_file profile_file int_text settings_path exec_quoting regional (default: all)
#
# Each target works on build/fuzz/corpus-<target>, which starts as a copy of fuzz/corpus/<target>
# and keeps what earlier runs found, so the committed seeds never change. Crash inputs land in
# build/fuzz/artifacts/; replay one with build/fuzz/fuzz_<target> <file>. Exits non-zero when any
# target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
if [ $# -gt 0 ]; then
    seconds=$1
    shift
fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: fuzz/run.sh [seconds-per-target] [target...]" >&2
    exit 2
fi
all=(alarms_file profile_file int_text settings_path exec_quoting regional)
targets=("${all[@]}")
[ $# -gt 0 ] && targets=("${@#fuzz_}")

# Longest input per target: room for values past the 2047-byte read limit in a settings file and
# for many lines in an alarms file; a number or a path needs little.
max_len() {
    case "$1" in
    alarms_file) echo 16384 ;;
    profile_file) echo 8192 ;;
    int_text | regional) echo 256 ;;
    settings_path | exec_quoting) echo 4096 ;;
    *) return 1 ;;
    esac
}
for target in "${targets[@]}"; do
    max_len "$target" >/dev/null || {
        echo "unknown target: $target (known: ${all[*]})" >&2
        exit 2
    }
done

build=build/fuzz
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null
mkdir -p "$build/artifacts"

# The settings and alarms targets replace a file on every input; on a memory file system the sync
# that each replacement makes costs nothing, which multiplies the inputs tried.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

failed=0
summary=()
for target in "${targets[@]}"; do
    corpus="$build/corpus-$target"
    log="$build/$target.log"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$target"/* "$corpus"/
    echo "fuzz_$target: ${seconds}s ..." >&2
    status=0
    "$build/fuzz_$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
        -timeout=25 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$corpus" >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        result="no findings"
    else
        failed=1
        artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
        result="FOUND (exit $status) ${artifact:-no crash file}; log: $log"
        grep -E "^(==[0-9]+==ERROR|property broken|SUMMARY)|runtime error" "$log" | head -n 5 >&2 || true
    fi
    summary+=("$(printf '%-22s %12s executions  %s' "fuzz_$target" "${executions:-?}" "$result")")
done

printf '%s\n' "${summary[@]}"
exit "$failed"
