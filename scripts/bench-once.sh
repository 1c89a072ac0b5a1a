#!/usr/bin/env bash
# Runs every benchmark of a build once, briefly, at its smallest size, so that one that no
# longer runs (an abort, a failed check, an error it reports) fails the test command. The
# figures are not looked at: the full runs are the benchmarks' own, without arguments.
#   bash scripts/bench-once.sh build/werror
# The size of a benchmark is its first argument ("5000", "rows:10000") that reaches 10 in
# one of its variants; smaller ones (an order, a yes or no) are choices, not sizes. Each
# benchmark runs its variants of the smallest size, every choice included; those without a
# size run as they are. BENCH_MIN_TIME is the time each one is given, in seconds (default
# 0.01, as libbenchmark 1.7 reads it; the benchmarks that fix their iterations keep them).
set -uo pipefail
build=${1:-build}
min_time=${BENCH_MIN_TIME:-0.01}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# The names listed by a benchmark program, one a line, to the anchored alternation of those
# at the smallest size of their benchmark.
smallest() {
  awk '
    # The value of an argument ("5000", "rows:5000"); -1 for the library`s own suffixes
    # ("iterations:3") and anything else that is no number.
    function value(part,   key) {
      if (part !~ /^([A-Za-z_]+:)?[0-9]+$/)
        return -1
      key = part
      sub(/:?[0-9]+$/, "", key)
      if (key ~ /^(iterations|repeats|threads|min_time|min_warmup_time)$/)
        return -1
      sub(/^[A-Za-z_]+:/, "", part)
      return part + 0
    }
    NF > 0 {
      names[++count] = $0
      n = split($0, parts, "/")
      family[count] = parts[1]
      for (i = 2; i <= n; ++i) {
        v = value(parts[i])
        values[count, i] = v
        if (v > most[parts[1], i])
          most[parts[1], i] = v
      }
      width[count] = n
    }
    END {
      # The position of each benchmark`s size, and its smallest value.
      for (c = 1; c <= count; ++c) {
        f = family[c]
        if (!(f in at)) {
          at[f] = 0
          for (i = 2; i <= width[c]; ++i)
            if (most[f, i] >= 10) {
              at[f] = i
              break
            }
        }
        if (at[f] > 0 && (!(f in least) || values[c, at[f]] < least[f]))
          least[f] = values[c, at[f]]
      }
      for (c = 1; c <= count; ++c) {
        f = family[c]
        if (at[f] == 0 || values[c, at[f]] == least[f])
          filter = filter (filter == "" ? "" : "|") names[c]
      }
      print "^(" filter ")$"
    }'
}

status=0
found=0
for bench in "$build"/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  found=1
  name=$(basename "$bench")
  if ! names=$("$bench" --benchmark_list_tests=true 2>/dev/null); then
    echo "bench: $name does not list its benchmarks"
    status=1
    continue
  fi
  filter=$(printf '%s\n' "$names" | smallest)
  start=$SECONDS
  output=$("$bench" --benchmark_filter="$filter" --benchmark_min_time="$min_time" 2>&1)
  rc=$?
  # A benchmark that calls SkipWithError ends its program well: its error is in the report.
  if [ "$rc" -ne 0 ] || grep -q "ERROR OCCURRED" <<<"$output"; then
    printf '%s\n' "$output"
    echo "bench: $name FAILED (status $rc)"
    status=1
  else
    echo "bench: $name ran ($((SECONDS - start)) s)"
  fi
done
if [ "$found" -eq 0 ]; then
  echo "bench: no benchmark built in $build/bench"
  status=1
fi
exit "$status"
