#!/usr/bin/env bash
# Runs every fuzz target for SECONDS, at most PARALLEL at once (default:
# all), each from its seed corpus plus what earlier runs in BUILD_DIR added.
# Fails when any target finds a crash, a leak, a timeout or an
# out-of-memory; the input that did it is kept in BUILD_DIR/fuzz-artifacts.
#
# usage: [FUZZ_SEED=N] fuzz/run.sh BUILD_DIR SECONDS [PARALLEL]
#
# FUZZ_SEED fixes libFuzzer's random choices, so a short run explores the
# same way each time (the CI run); without it every run explores anew.
# MARADUNE_FUZZ_STATS=1 makes the analyze and anonymize targets log at exit
# what their long texts reached.
set -uo pipefail
build=$1
seconds=$2
targets=(analyze regex anonymize codec check phone)
parallel=${3:-${#targets[@]}}
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$build/fuzz-artifacts"
for t in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= parallel )); do wait -n; done
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  cp -n "$here/corpus/$t"/* "$corpus/" 2>/dev/null || true
  # Low priority: the run shares the machine with builds and tests. The
  # status goes to a file, since wait -n may already have collected it.
  (
    nice -n 19 "$build/fuzz/${t}_fuzz" ${FUZZ_SEED:+-seed="$FUZZ_SEED"} \
      -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" \
      "$corpus" > "$build/fuzz-artifacts/$t.log" 2>&1
    echo $? > "$build/fuzz-artifacts/$t.status"
  ) &
done
wait

failed=0
for t in "${targets[@]}"; do
  if [[ $(cat "$build/fuzz-artifacts/$t.status") == 0 ]]; then status=ok; else status=FAILED; failed=$((failed + 1)); fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-artifacts/$t.log")
  printf '%-10s %-7s %s runs\n' "$t" "$status" "${runs:-?}"
  if [[ $status == FAILED ]]; then
    grep -m1 -E 'ERROR|check failed' "$build/fuzz-artifacts/$t.log" || true
    echo "  log: $build/fuzz-artifacts/$t.log"
  fi
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
(( failed == 0 ))
