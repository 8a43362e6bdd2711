#!/usr/bin/env bash
# Starts the real program on a virtual X display, ends the X server under it
# while the title runs (as when a session closes or a forwarded connection
# drops) and checks that the program then ends by itself within 3 s with an
# exit code below 128: no crash, no hang. Skipped (77) without Xvfb.
set -uo pipefail
game_dir=$1
tries=${2:-20}
command -v Xvfb >/dev/null || { echo "display loss: Xvfb is not installed; skipped"; exit 77; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -9 "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$game_dir"/. "$work"/
# Remember the drawing mode so no dialog waits for a click.
printf '\001\000\000\000\001\000\000\000' > "$work/user_data/Boot.dat"
export XDG_RUNTIME_DIR="$work" SDL_VIDEODRIVER=x11

passed=0
for try in $(seq 1 "$tries"); do
  rm -f "$work/Report.txt" "$work/display"
  # Xvfb picks a free display number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "try $try: Xvfb did not start"; continue; }
  DISPLAY=":$(head -n 1 "$work/display")" "$work/game" >/dev/null 2>&1 &
  game_pid=$!
  # The start-up report measures the processor for a second; then the display.
  for _ in $(seq 1 100); do grep -q '^Mode : ' "$work/Report.txt" 2>/dev/null && break; sleep 0.05; done
  # Somewhere in the title's frames, a different moment each try.
  sleep "0.$(( (try * 37) % 9 + 1 ))"
  if ! kill -0 "$game_pid" 2>/dev/null; then
    echo "try $try: the program ended before its display did"
    wait "$game_pid"
    game_pid=""
    kill -9 "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
    continue
  fi
  # The server ends both politely and not.
  if (( try % 2 )); then kill -TERM "$xvfb_pid"; else kill -KILL "$xvfb_pid"; fi
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  ended=0
  for _ in $(seq 1 30); do
    kill -0 "$game_pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  if (( ended )); then
    wait "$game_pid"
    code=$?
    if (( code < 128 )); then
      passed=$((passed + 1))
    else
      echo "try $try: ended with $code (signal $((code - 128)))"
    fi
  else
    echo "try $try: still running 3 s after its display ended"
    kill -9 "$game_pid"
    wait "$game_pid" 2>/dev/null
  fi
  game_pid=""
done
echo "display loss: $passed of $tries tries ended within 3 s with a code below 128"
[ "$passed" -eq "$tries" ]
