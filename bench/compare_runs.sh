#!/usr/bin/env bash
# Times two programs as whole processes: runs them in turn N
# times (default 30) on the base in the current directory and prints the
# median and the least milliseconds of each and the ratio of the medians,
# second/first. The runs alternate, so that a busy machine slows both alike.
#   bench/compare_runs.sh <first> <second> <board#> [N] [null]
# With "null" both write to /dev/null: the run's own work without the disk's
# (a report file is pushed to the disk before it replaces the old one).
# build/bench/read_only_pass takes the same arguments and only reads the base.
set -euo pipefail
first=$1 second=$2 board=$3 n=${4:-30} null=${5:-}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
a=() b=()
for _ in $(seq "$n"); do
  to1="$out/first.txt" to2="$out/second.txt"
  if [ "$null" = null ]; then to1=/dev/null to2=/dev/null; fi
  s=${EPOCHREALTIME/./}; "$first" "$board" "$to1" >/dev/null; e=${EPOCHREALTIME/./}; a+=($((e - s)))
  s=${EPOCHREALTIME/./}; "$second" "$board" "$to2" >/dev/null; e=${EPOCHREALTIME/./}; b+=($((e - s)))
done
if [ "$null" != null ] && [ -e "$out/first.txt" ] && [ -e "$out/second.txt" ]; then
  cmp -s "$out/first.txt" "$out/second.txt" || echo "the two reports differ"
fi
# Microseconds, from bash's own clock: no process is started to read it.
stats() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f %.2f", v[int((NR + 1) / 2)] / 1e3, v[1] / 1e3 }'; }
read -r ma mina <<<"$(stats "${a[@]}")"
read -r mb minb <<<"$(stats "${b[@]}")"
awk -v ma="$ma" -v mb="$mb" -v mina="$mina" -v minb="$minb" 'BEGIN {
  printf "first median %.2f ms (least %.2f)  second median %.2f ms (least %.2f)  second/first %.2f\n", ma, mina, mb, minb, mb / ma }'
