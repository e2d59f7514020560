#!/usr/bin/env bash
# Runs every test program of a build once, each as one process with all its cases (no filter),
# a few programs at a time; fails when one of them fails. CTest starts each case in a process of
# its own, so this finds what one case leaves behind for the next.
# Usage: scripts/run-test-programs.sh [build folder, default build/debug] [programs at once, default 3]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
jobs=${2:-3}
logs=$(mktemp -d)
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1

programs=$(find "$build/bin" -maxdepth 1 -type f -name '*_tests' -perm -u+x | sort)
[ -n "$programs" ] || { echo "no test programs in $build/bin"; exit 2; }

run_one() {
    local program=$1 log=$2/$(basename "$1").log
    local start=$SECONDS
    if timeout 1200 "$program" --gtest_brief=1 >"$log" 2>&1; then
        echo "passed  $(basename "$program") ($((SECONDS - start)) s)"
    else
        echo "FAILED  $(basename "$program") ($((SECONDS - start)) s): $log"
        touch "$2/failed"
    fi
}
export -f run_one

printf '%s\n' $programs | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"
if [ -e "$logs/failed" ]; then
    grep -h '^\[  FAILED  \]' "$logs"/*.log | sort -u
    exit 1
fi
echo "every test program passed as one process"
