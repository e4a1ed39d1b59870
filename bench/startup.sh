#!/usr/bin/env bash
# Start-up time and peak memory of the real program start against a bare Qt
# window with a menu bar and a few controls, each measured over whole
# processes. Usage: bench/startup.sh [build folder] [runs]
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
runs="${2:-20}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
probes="$build/bench"
cp "$build/default/Cini.dat" "$probes/"
measure() {
  local program="$1" total=0 peak=0
  for ((i = 0; i < runs; i++)); do
    local out
    /usr/bin/time -o "$probes/time.out" -f "%e %M" "$program" >/dev/null 2>&1
    out=$(tail -1 "$probes/time.out")
    total=$(echo "$total + ${out% *}" | bc -l)
    local kb=${out#* }
    ((kb > peak)) && peak=$kb
  done
  echo "$(echo "scale=4; $total / $runs" | bc -l) $peak"
}
read -r floorTime floorMemory < <(measure "$probes/startup_floor")
read -r volmiraTime volmiraMemory < <(measure "$probes/startup_volmira")
printf 'bare Qt window : %.3f s, %d KiB peak\n' "$floorTime" "$floorMemory"
printf 'Volmira start  : %.3f s, %d KiB peak\n' "$volmiraTime" "$volmiraMemory"
printf 'ratios         : time %.2f, memory %.2f\n' \
  "$(echo "$volmiraTime / $floorTime" | bc -l)" "$(echo "$volmiraMemory / $floorMemory" | bc -l)"
