#!/usr/bin/env bash
# The start-up figures, each run in a fresh process: the main thread's longest event from launch to Home
# settled at 0, 1,000 and 10,000 books (100 suggestions stored), after a stored suggestion reply of 100,
# 10,000 and 80,000 books (no books), while a reply of 80,000 arrives, and while the guided tour's search
# replays 80,000 stored suggestions (the floor of each: the same with 100).
#   Benchmarks/Screens/startup-figures.sh [ROUNDS] [BUILD_DIR]
# Prints per case the median and the largest of the rounds, by the wall clock and in the main thread's CPU
# time, and the median's ratio to the floor's (an empty library with 100 suggestions).
set -euo pipefail
rounds=${1:-5}
timings=${2:-build}/vireloom_screen_timings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# name  books  stored-suggestions  mode  [reply]
cases=(
  "empty+100 0 100 settle"
  "books1000 1000 100 settle"
  "books10000 10000 100 settle"
  "stored10000 0 10000 settle"
  "stored80000 0 80000 settle"
  "reply100 0 100 reply 100"
  "reply80000 0 100 reply 80000"
  "tour100 0 100 tour"
  "tour80000 0 80000 tour"
)
stats() {  # values on stdin -> "median max"
  sort -g | awk '{v[NR]=$1} END {printf "%.1f %.1f", v[int((NR+1)/2)], v[NR]}'
}
declare -A floorWall floorCpu
printf "%-12s %9s %9s %9s %9s %7s %7s  %s\n" case wall_med wall_max cpu_med cpu_max x_wall x_cpu longest_event
for line in "${cases[@]}"; do
  read -r name books suggestions mode reply <<<"$line"
  folder=$work/$name
  mkdir -p "$folder"
  "$timings" prepare-start "$books" "$suggestions" "$folder" >/dev/null
  : >"$work/walls"; : >"$work/cpus"; what=""
  for ((r = 0; r < rounds; ++r)); do
    out=$("$timings" "$mode" "$folder" ${reply:-} 2>/dev/null | grep '^longest_main_event_ms' | tail -1)
    # longest_main_event_ms_... WALL cpu CPU (WHAT)
    read -r _ wall _ cpu rest <<<"$out"
    echo "$wall" >>"$work/walls"; echo "$cpu" >>"$work/cpus"; what=$rest
    # A reply is stored: the next round starts from the prepared folder again.
    if [[ $mode == reply ]]; then
      rm -rf "$folder" && mkdir -p "$folder" && "$timings" prepare-start "$books" "$suggestions" "$folder" >/dev/null
    fi
  done
  read -r wmed wmax <<<"$(stats <"$work/walls")"
  read -r cmed cmax <<<"$(stats <"$work/cpus")"
  floor=${mode}
  if [[ $name == empty+100 || $name == reply100 || $name == tour100 ]]; then floorWall[$floor]=$wmed; floorCpu[$floor]=$cmed; fi
  xw=$(awk -v a="$wmed" -v b="${floorWall[$floor]}" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}')
  xc=$(awk -v a="$cmed" -v b="${floorCpu[$floor]}" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}')
  printf "%-12s %9s %9s %9s %9s %7s %7s  %s\n" "$name" "$wmed" "$wmax" "$cmed" "$cmax" "$xw" "$xc" "$what"
done
