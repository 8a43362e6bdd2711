#!/usr/bin/env bash
# Stage backgrounds repeat side by side: where one copy meets the next (the
# last column against the first) the picture changes no more than it does
# between columns beside that join.
set -euo pipefail
assetgen=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$assetgen" "$work/game" > /dev/null

status=0
for name in Grass Forest Underwater Ruin Space Cave Castle Dark Light Puzzle Way; do
  file=$work/game/bmp/Back_$name.bmp
  # Header: pixel data offset at 10, width at 18, height at 22, bits at 28.
  read -r offset width height bits <<< "$(echo $(od -An -tu4 -j10 -N4 "$file") \
    $(od -An -tu4 -j18 -N8 "$file") $(od -An -tu2 -j28 -N2 "$file"))"
  if [ "$width" != 640 ] || [ "$bits" != 8 ]; then
    echo "Back_$name.bmp: $width wide at $bits bits, not 640 at 8"; status=1; continue
  fi
  # One row of palette indices a line; count the rows where columns two apart
  # differ (two, so that the dither of the gradients compares like with like).
  result=$(od -An -tu1 -v -w640 -j"$offset" -N$((640 * height)) "$file" | awk '
    { j1 += ($639 != $1); j2 += ($640 != $2)
      for (x = 1; x <= 32; ++x) { d[x] += ($x != $(x + 2)); d[x + 32] += ($(606 + x) != $(608 + x)) } }
    END { join = j1 > j2 ? j1 : j2
          for (x = 1; x <= 64; ++x) if (d[x] > near) near = d[x]
          printf "%d %d\n", join, near }')
  read -r join near <<< "$result"
  if [ "$join" -gt "$near" ]; then
    echo "Back_$name.bmp: $join rows change across the join, $near beside it"; status=1
  fi
done
[ "$status" = 0 ] && echo "backgrounds: every join as smooth as its neighbours"
exit "$status"
