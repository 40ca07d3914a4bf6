#!/usr/bin/env bash
# The creature workload side by side: our benchmark (one move thread, and every core) and the
# peer engine's project in the shared bench folder, run one after the other on this machine in
# one go; medians of REPS runs of each, in ms per frame.
#
#   bench/compare_peer.sh [build-bench folder]      (NS="100 500 2000" REPS=3 by default)
#
# Needs the benchmark build (bench/README.md); the peer engine is Debian's
# godot3-server (apt-get install godot3-server) and its project folder PEER (default: the shared
# bench folder next to this checkout).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build-bench}"
peer="${PEER:-$here/../shared/bench/godot-peer}"
NS=${NS:-"100 500 2000"}
REPS=${REPS:-3}
ours="$build/bench/creatures_bench"
[ -x "$ours" ] || { echo "no $ours: build the benchmarks first (bench/README.md)" >&2; exit 1; }
command -v godot3-server >/dev/null || { echo "no godot3-server: apt-get install godot3-server" >&2; exit 1; }
[ -f "$peer/project.godot" ] || { echo "no peer project in $peer (set PEER)" >&2; exit 1; }

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

printf "%6s %14s %14s %14s %12s %12s\n" N "ours 1 thread" "ours all" "peer" "peer/ours 1" "peer/ours all"
for n in $NS; do
  one="" all="" theirs=""
  for _ in $(seq 1 "$REPS"); do
    out=$("$ours" "$n" --threads 1,all)
    one+=" $(awk -v n="$n" '$1 == n && $2 == "1" {print $3}' <<<"$out")"
    all+=" $(awk -v n="$n" '$1 == n && $2 != "1" && $2 != "threads" {print $3}' <<<"$out")"
    res=$(cd "$peer" && godot3-server --path . --fixed-fps 50 -- n="$n" frames=600 2>/dev/null | grep '^RESULT')
    theirs+=" $(sed -n 's/.*mean_us_per_frame=\([0-9.]*\).*/\1/p' <<<"$res" | awk '{print $1 / 1000}')"
  done
  o=$(median <<<"$one") a=$(median <<<"$all") p=$(median <<<"$theirs")
  printf "%6d %14.3f %14.3f %14.3f %12.2f %12.2f\n" "$n" "$o" "$a" "$p" "$(awk -v p="$p" -v o="$o" 'BEGIN {print p / o}')" \
    "$(awk -v p="$p" -v a="$a" 'BEGIN {print p / a}')"
done
