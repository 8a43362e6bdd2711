#!/usr/bin/env bash
# Starts the real program headless in a copy of its folder, lets it run frames,
# asks it to close as the window manager would, and checks how it ended.
set -euo pipefail
game_dir=$1
work=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$work" "$elsewhere"' EXIT
cp -r "$game_dir"/. "$work"/
rm -f "$work/Report.txt"
# Remember the drawing mode so no dialog waits for a click.
printf '\001\000\000\000\001\000\000\000' > "$work/user_data/Boot.dat"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work"

# Started from another folder, as from a desktop or a terminal: the program
# finds its own.
cd "$elsewhere"
"$work/game" &
pid=$!
cd "$work"
# The start-up report measures the processor for a second.
for _ in $(seq 1 100); do
  grep -q '^HD Free : ' Report.txt 2>/dev/null && break
  sleep 0.1
done
sleep 1
kill -0 "$pid" || { echo "the program ended by itself"; exit 1; }
kill -TERM "$pid"
code=0
timeout 20 tail --pid="$pid" -f /dev/null || { echo "the program did not close"; kill -9 "$pid"; exit 1; }
wait "$pid" || code=$?
[ "$code" -eq 0 ] || { echo "exit code $code"; exit 1; }

[ -z "$(ls -A "$elsewhere")" ] || { echo "files left where it was started:"; ls -A "$elsewhere"; exit 1; }
head -n 1 Report.txt | grep -qx 'App : ver 443' || { echo "bad first line:"; head -n 3 Report.txt; exit 1; }
for label in 'OS : ' 'CPU : ' 'Mem Total : ' 'Mem Free : ' 'Vir Total : ' 'Vir Free : ' 'HD Free : '; do
  grep -q "^$label" Report.txt || { echo "missing report line: $label"; cat Report.txt; exit 1; }
done
echo "smoke: 1 passed, 0 failed"
