#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and sanitizers in build-fuzz/ and runs each for
# FUZZ_SECONDS (default 60) from its seeds and regressions. FUZZ_TARGETS picks some (names as in
# tests/fuzz/), FUZZ_JOBS runs that many at once. A crash, leak, timeout or out-of-memory input
# is written to tests/fuzz/<target>/regressions/. See docs/fuzzing.md.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD:-$here/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
jobs="${FUZZ_JOBS:-1}"
cxx="${FUZZ_CXX:-clang++-14}"
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<< "${FUZZ_TARGETS//,/ }"
else
  targets=()
  for dir in "$here"/tests/fuzz/*/; do [ -d "$dir/seeds" ] && targets+=("$(basename "$dir")"); done
fi
for t in "${targets[@]}"; do
  [ -d "$here/tests/fuzz/$t/seeds" ] || { echo "fuzz: no target $t in tests/fuzz/" >&2; exit 2; }
done

bash "$here/scripts/setup.sh" --fuzz
# Asserts stay on: a failed one is a finding.
cmake -S "$here" -B "$build" -G Ninja -DQUILLMARK_FUZZ=ON -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

symbolizer="$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer" UBSAN_SYMBOLIZER_PATH="$symbolizer"
# UBSan reports halt the run like any crash, except the third-party ones listed by name.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/tests/fuzz/ubsan.supp"

mkdir -p "$build/logs"
run_target() {
  local t="$1"
  local source="$here/tests/fuzz/$t"
  mkdir -p "$build/corpus/$t"
  ls -A "$source/regressions" > "$build/logs/$t.kept"
  # New inputs go to the first folder, never into the source tree; findings do.
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$source/regressions/" \
    "$build/corpus/$t" "$source/seeds" "$source/regressions" > "$build/logs/$t.log" 2>&1
}

echo "fuzz: ${targets[*]} for ${seconds}s each, $jobs at a time (logs in $build/logs/)"
for t in "${targets[@]}"; do
  run_target "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait || true

# The last status line: "#N DONE cov: C ft: F corp: ... exec/s: E rss: R Mb".
found=0
printf '%-16s %-8s %12s %8s %8s %8s\n' target result execs cov ft exec/s
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  artifact="$(grep -o 'Test unit written to .*' "$log" | tail -1 | sed 's/Test unit written to //' || true)"
  line="$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)"
  execs="$(sed -E 's/^#([0-9]+).*/\1/' <<< "$line")"
  cov="$(grep -oE 'cov: [0-9]+' <<< "$line" | cut -d' ' -f2 || true)"
  ft="$(grep -oE 'ft: [0-9]+' <<< "$line" | cut -d' ' -f2 || true)"
  rate="$(grep -oE 'exec/s: [0-9]+' <<< "$line" | cut -d' ' -f2 || true)"
  known=""
  if [ -n "$artifact" ] && grep -qxF "$(basename "$artifact")" "$build/logs/$t.kept"; then
    known="$artifact"
  elif [ -n "$artifact" ]; then
    # An input already kept under another name still fails: say which, keep no copy.
    for kept in "$(dirname "$artifact")"/*; do
      if [ "$kept" != "$artifact" ] && cmp -s "$kept" "$artifact"; then
        known="$kept"
        rm -f "$artifact"
        break
      fi
    done
  fi
  if [ -n "$known" ]; then
    result=fails
    found=1
  elif [ -n "$artifact" ]; then
    result=finding
    found=1
  elif grep -qE '^#[0-9]+[[:space:]]+DONE' "$log"; then
    result=ok
  else
    result=error
    found=1
  fi
  printf '%-16s %-8s %12s %8s %8s %8s\n' "$t" "$result" "${execs:--}" "${cov:--}" "${ft:--}" "${rate:--}"
  if [ -n "$known" ]; then
    echo "    still failing: ${known#"$here"/}; stack in ${log#"$here"/}"
  elif [ -n "$artifact" ]; then
    echo "    new input: ${artifact#"$here"/}; stack in ${log#"$here"/}"
  fi
  if [ "$result" = error ]; then echo "    no final status: see ${log#"$here"/}"; fi
done
exit "$found"
