#!/usr/bin/env bash
# Instruction counts per call under callgrind: a repeatable second measure of
# the benchmark's ratios.  Usage (from the repository root, after building
# the bench preset):
#
#   bench/instruction_ratios.sh [build/bench/bench/gumbel1_bench] [calls]
#
# Runs each variant `calls` times (default 20000) per input region and
# prints instructions per call and the ratios of kvt against the others.
set -euo pipefail
bench=${1:-build/bench/bench/gumbel1_bench}
calls=${2:-20000}
command -v valgrind >/dev/null || { echo "valgrind is needed (Debian: valgrind)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-13s %-5s %8s %8s %8s %8s %8s %8s %8s %8s | %7s %7s %7s %7s\n' region fn kvt local inline \
  div_form mul_form boost boost_np floor /local /inline /boost /floor
for region in ordinary tiny_tail near_one out_of_range; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$region" "$bench" --instructions "$calls" \
    "$region" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes "$out/$region" 2>/dev/null |
    awk -v calls="$calls" -v region="$region" '
      /repeat<\(anonymous namespace\)::/ {
        ir = $1; gsub(",", "", ir)
        match($0, /repeat<\(anonymous namespace\)::[A-Za-z]+/)
        name = substr($0, RSTART + 30, RLENGTH - 30)
        if (name ~ /^Boost/ && $0 ~ /promote_double<false>/) name = name "np"
        if (name == "Call") {
          match($0, /Call<&[a-z0-9_]+[PQ]inv>/)
          fn = substr($0, RSTART + 6, RLENGTH - 7)
          tail = substr(fn, length(fn) - 3, 1)
          name = (fn ~ /^kvt_/ ? "Kvt" : fn ~ /^bench_local_/ ? "Local" : "Inline") tail
        }
        ins[name] = ir / calls
      }
      END {
        for (i = 1; i <= 2; i++) {
          f = i == 1 ? "P" : "Q"
          k = ins["Kvt" f]
          printf "%-13s %-5s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f | %7.3f %7.3f %7.3f %7.3f\n",
            region, f "inv", k, ins["Local" f], ins["Inline" f], ins["DivForm" f], ins["MulForm" f], ins["Boost" f],
            ins["Boost" f "np"], ins["Floor" f], k / ins["Local" f], k / ins["Inline" f],
            k / ins["Boost" f], k / ins["Floor" f]
        }
      }'
done
