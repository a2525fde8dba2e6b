#!/usr/bin/env bash
# Times two quorix programs as whole processes, side by side: runs them in
# turn N times (default 30) on the base in the current directory and prints
# the mean milliseconds of each and the ratio second/first. The runs
# alternate, so that a busy machine slows both alike.
#   bench/compare_runs.sh <first-quorix> <second-quorix> <board#> [N]
set -euo pipefail
first=$1 second=$2 board=$3 n=${4:-30}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
a=0 b=0
for _ in $(seq "$n"); do
  s=$(date +%s%N); "$first" "$board" "$out/first.txt" >/dev/null; e=$(date +%s%N); a=$((a + e - s))
  s=$(date +%s%N); "$second" "$board" "$out/second.txt" >/dev/null; e=$(date +%s%N); b=$((b + e - s))
done
cmp -s "$out/first.txt" "$out/second.txt" || echo "the two reports differ"
awk -v a="$a" -v b="$b" -v n="$n" 'BEGIN { printf "first %.2f ms  second %.2f ms  second/first %.3f\n", a / 1e6 / n, b / 1e6 / n, b / a }'
