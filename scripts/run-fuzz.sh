#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, or $ZARIZUDA_FUZZ_BUILD_DIR) and runs each
# for FUZZ_SECONDS (default 60) from our seed corpus, with FUZZ_WORKERS processes per target
# (default 1). The targets run side by side, each for its own whole time. Fails on any finding: a
# crash, a sanitizer report, an unexpected error stop, a hang of more than 10 s on one input, or a
# leak; the input is kept under build-fuzz/fuzz/findings/.
#
#   scripts/run-fuzz.sh                 every target
#   scripts/run-fuzz.sh font music      only these (picture font settings music credits)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARIZUDA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
workers="${FUZZ_WORKERS:-1}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(picture font settings music credits)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARIZUDA_FUZZ=ON -DZARIZUDA_WERROR=ON -DZARIZUDA_TESTS=OFF -DZARIZUDA_BENCH=OFF >/dev/null
cmake --build "$build" --target zarizuda_fuzz_targets --parallel "${ZARIZUDA_JOBS:-$(nproc)}"

# The font and the picture are read into buffers of 60000 and 40000 bytes: let inputs pass both.
max_len() { case "$1" in picture|font) echo 66000 ;; *) echo 4096 ;; esac; }

# fuzz TARGET: one target's run, its log in build-fuzz/fuzz/TARGET.log.
fuzz() {
  local target="$1"
  local corpus="$build/fuzz/corpus/$target"   # grows from run to run; the seeds stay as committed
  local options=(-max_total_time="$seconds" -timeout=10 -max_len="$(max_len "$target")"
                 -print_final_stats=1 -artifact_prefix="$build/fuzz/findings/$target/")
  [ "$workers" -le 1 ] || options+=(-fork="$workers")
  cd "$build/fuzz" && "$build/bin/fuzz_$target" "${options[@]}" "$corpus" "$root/tests/fuzz/corpus/$target"
}

declare -A pids
for target in "${targets[@]}"; do
  [ -x "$build/bin/fuzz_$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
  mkdir -p "$build/fuzz/corpus/$target" "$build/fuzz/findings/$target"
done
for target in "${targets[@]}"; do
  echo "fuzzing $target for ${seconds}s with $workers worker(s)"
  fuzz "$target" >"$build/fuzz/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  findings="$build/fuzz/findings/$target"
  log="$build/fuzz/$target.log"
  status=0
  wait "${pids[$target]}" || status=$?
  # The executions: the final statistics of a single process, the last status line of a fork run.
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)"
  [ -n "$runs" ] || runs="$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#' || true)"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    echo "FINDING in $target (status $status) after ${runs:-?} executions; see $log and $findings/" >&2
    grep -E 'fuzz finding|ERROR:|SUMMARY:' "$log" | head -n 5 >&2 || true
    failed+=("$target")
  else
    echo "  $target: ${runs:-?} executions, no finding"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
