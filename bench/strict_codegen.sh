#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Does the strict floating-point model change the library's code?  Compiles
# each module with the library's flags, once with the compiler's default
# floating-point model and once with the strict one (-frounding-math for g++,
# -ffp-model=strict for clang), and compares the disassembly, instruction by
# instruction (addresses and encodings dropped).  Usage, from the repository
# root:
#
#   bench/strict_codegen.sh [compiler ...]     (default: g++ clang++)
#
# Prints, per compiler and module, "same instructions" or how many lines of
# the disassembly differ; with SHOW_DIFF=1 also the differences.
set -euo pipefail
compilers=("$@")
[ ${#compilers[@]} -gt 0 ] || compilers=(g++ clang++)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
common=(-std=c++17 -O3 -DNDEBUG -fPIC -fvisibility=hidden -fno-exceptions -fno-rtti
  -ffp-contract=off -DKVT_BUILDING_LIBRARY -Iinclude)
for cxx in "${compilers[@]}"; do
  command -v "$cxx" >/dev/null || { echo "$cxx: not installed, skipped"; continue; }
  case $("$cxx" --version | head -1) in
  *clang*) default=(-ffp-model=precise -ffp-contract=off) strict=(-ffp-model=strict) ;;
  *) default=(-fno-rounding-math) strict=(-frounding-math) ;;
  esac
  for src in cdf/*.cpp; do
    name=$(basename "$src" .cpp)
    for model in default strict; do
      if [ "$model" = default ]; then flags=("${default[@]}"); else flags=("${strict[@]}"); fi
      "$cxx" "${common[@]}" "${flags[@]}" -c "$src" -o "$out/$name.$model.o"
      objdump -d --no-show-raw-insn "$out/$name.$model.o" |
        sed -n 's/^ *[0-9a-f]*:\t//p' | sed 's/ *#.*//; s/[0-9a-f]* <\([^>+]*\)[^>]*>/<\1>/' \
        >"$out/$name.$model.s"
    done
    n=$(wc -l <"$out/$name.default.s")
    if cmp -s "$out/$name.default.s" "$out/$name.strict.s"; then
      echo "$cxx $name: same instructions ($n), ${strict[*]} changes none"
    else
      changed=$(diff "$out/$name.default.s" "$out/$name.strict.s" | grep -c '^[<>]' || true)
      echo "$cxx $name: ${strict[*]} changes the code ($n instructions by default," \
        "$(wc -l <"$out/$name.strict.s") strict, $changed lines of the diff)"
      if [ "${SHOW_DIFF:-0}" = 1 ]; then
        diff "$out/$name.default.s" "$out/$name.strict.s" | sed 's/^/    /' || true
      fi
    fi
  done
done
