#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into build-fuzz and
# runs each for FUZZ_SECONDS (default 30) on its corpus in fuzz/corpus.
# Without clang it says so and succeeds: the fuzzers are optional.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, fuzzers skipped"
  exit 0
fi
SECONDS_EACH=${FUZZ_SECONDS:-30}
cmake -S . -B build-fuzz -G "$(command -v ninja >/dev/null && echo Ninja || echo "Unix Makefiles")" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DDUNVELL_FUZZ=ON -DDUNVELL_BENCH=OFF >/dev/null
targets="gridcodec amounts dates names"
cmake --build build-fuzz -j"$(nproc)" --target $(for t in $targets; do echo fuzz_$t; done)
mkdir -p build-fuzz/artifacts
status=0
for t in $targets; do
  work="build-fuzz/corpus-$t"
  mkdir -p "$work"
  # New inputs go to the work folder; the repository's corpus is only read.
  if ! ./build-fuzz/fuzz_$t "$work" "fuzz/corpus/$t" -max_total_time="$SECONDS_EACH" \
       -artifact_prefix=build-fuzz/artifacts/$t- -print_final_stats=1 2>build-fuzz/fuzz_$t.log; then
    echo "fuzz_$t: FOUND A FAULT (see build-fuzz/fuzz_$t.log and build-fuzz/artifacts)"
    tail -40 build-fuzz/fuzz_$t.log
    status=1
  fi
  echo "fuzz_$t: $(grep -h 'stat::number_of_executed_units' build-fuzz/fuzz_$t.log | awk '{print $2}') executions"
done
exit $status
