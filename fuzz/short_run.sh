#!/bin/bash
# A short run of one fuzz target, as the test command makes it:
#   short_run.sh TARGET SECONDS CORPUS SEED_TOOL SEED_KIND SHARED_DIR [libFuzzer options...]
# The target starts from the committed corpus, plus seeds made from the shared real-drive
# corpus when SEED_KIND is not "none" and that folder exists. What the run adds goes to a
# scratch folder that is removed afterwards; a failing input is kept in fuzz-findings/ of the
# current folder (the build's fuzz folder) and its report shown.
set -u
target=$1 seconds=$2 corpus=$3 seed_tool=$4 seed_kind=$5 shared=$6
shift 6
work=$(mktemp -d "${TMPDIR:-/tmp}/morv-fuzz-run.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/new" "$work/shared"
if [ "$seed_kind" != none ] && [ -d "$shared" ]; then
  "$seed_tool" "$seed_kind" "$shared" "$work/shared" || exit 1
fi
"$target" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
  -artifact_prefix="$work/" "$@" "$work/new" "$corpus" "$work/shared" >"$work/log" 2>&1
status=$?
# The figures of the run: executions, coverage and features at the end.
grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log" | tail -n 1
grep -E '^stat::number_of_executed_units' "$work/log"
if [ $status -ne 0 ]; then
  tail -n 60 "$work/log"
  mkdir -p fuzz-findings
  for found in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$found" ] && cp "$found" fuzz-findings/ && echo "kept: fuzz-findings/$(basename "$found")"
  done
fi
exit $status
