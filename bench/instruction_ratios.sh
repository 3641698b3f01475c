#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instruction counts per call under callgrind: a repeatable second measure of
# the benchmark's ratios.  Usage (from the repository root, after building
# the bench preset):
#
#   bench/instruction_ratios.sh [build/bench/bench/gumbel1_bench] [calls] [jobs]
#
# Runs each variant of each function `calls` times (default 20000) per input
# region, in its own process with collection on only inside the measured
# loop (`jobs` at once, default 4), and prints instructions per call and the
# ratios of kvt against the others, of the strict floating-point model
# against the default one, and of the exact product against the plain code.
set -euo pipefail
bench=${1:-build/bench/bench/gumbel1_bench}
calls=${2:-20000}
jobs=${3:-4}
command -v valgrind >/dev/null || { echo "valgrind is needed (Debian: valgrind)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$bench" --list >"$out/list"
export bench calls out
# shellcheck disable=SC2016
xargs -P "$jobs" -L 1 sh -c '
  valgrind --tool=callgrind --callgrind-out-file="$out/$0.$1.$2" --collect-atstart=no \
    "--toggle-collect=*measured_repeat*" "$bench" --instructions "$calls" "$0" "$1" "$2" \
    >/dev/null 2>&1 || { echo "callgrind failed for $0 $1 $2" >&2; exit 255; }' <"$out/list"

while read -r fn region variant; do
  ir=$(sed -n 's/^summary: //p' "$out/$fn.$region.$variant")
  echo "$fn $region $variant $ir"
done <"$out/list" | awk -v calls="$calls" '
  { key = $1 " " $2; if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    ins[key, $3] = $4 / calls }
  function r(key, a, b) { return ((key, a) in ins && (key, b) in ins) ? sprintf("%7.3f", ins[key, a] / ins[key, b]) : "      -" }
  END {
    printf "instructions per call\n%-5s %-13s %7s %7s %7s %7s %7s %7s | %7s %7s %7s %7s %7s | %7s %7s %7s\n",
      "fn", "region", "kvt", "local", "inline", "boost", "boost_np", "floor",
      "/local", "/inline", "/boost", "/floor", "strict", "fma", "dekker", "mfma"
    for (i = 1; i <= n; i++) {
      k = order[i]; split(k, f, " ")
      printf "%-5s %-13s %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f | %s %s %s %s %s | %s %s %s\n", f[1], f[2],
        ins[k, "kvt"], ins[k, "local"], ins[k, "inline"], ins[k, "boost"], ins[k, "boost_nopromote"],
        ins[k, "floor"], r(k, "kvt", "local"), r(k, "kvt", "inline"), r(k, "kvt", "boost"),
        r(k, "kvt", "floor"), r(k, "strict_fp", "default_fp"), r(k, "exact_fma", "local"),
        r(k, "exact_dekker", "local"), r(k, "exact_mfma", "local")
    }
    print "(strict: strict_fp / default_fp; fma, dekker, mfma: the exact product against local)"
  }'
