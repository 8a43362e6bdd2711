#!/usr/bin/env bash
# Every built-in stage has a replay in the program folder that clears it
# when stagedump plays it; playing a replay again prints the same bytes; dump
# lists the words play counted; a damaged replay and a bad command line end
# with 1 and 2.
set -euo pipefail
stagedump=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

names=(通常1-1 通常1-2 通常1-3 通常2-1 通常2-2 通常2-3 通常3-1 通常3-2 通常3-3 地獄1 地獄2 地獄3 地獄4)
for name in "${names[@]}"; do
  replay=$game/user_data/rplk/$name.rplkx443
  [ -f "$replay" ] || fail "$name has no replay"
  first=$("$stagedump" play "$replay")
  echo "$name: $first"
  case $first in *'"outcome":"cleared"'*) ;; *) fail "$name: its replay does not clear the stage" ;; esac
  printf '%s\n' "$first" > "$work/$name.json"
done
# Played a second time, a replay prints the same bytes.
again=$("$stagedump" play "$game/user_data/rplk/${names[12]}.rplkx443")
[ "$again" = "$(cat "$work/${names[12]}.json")" ] || fail "two plays of ${names[12]} print different results"

# The words dump lists are the words play counted.
replay=$game/user_data/rplk/${names[0]}.rplkx443
played=$("$stagedump" play "$replay" --hash-every 60)
log_words=$(echo "$played" | sed 's/.*"log_words":\([0-9]*\).*/\1/')
listed=$("$stagedump" dump "$replay" --replay | grep '"inputWords"' | tr ',' '\n' | wc -l)
[ "$listed" = "$log_words" ] || fail "dump lists $listed words, play counted $log_words"
frames=$(echo "$played" | sed 's/.*"frames":\([0-9]*\).*/\1/')
hashes=$(echo "$played" | grep -o '"hash":' | wc -l)
[ "$hashes" = $((frames / 60)) ] || fail "$frames play frames gave $hashes hashes every 60"

# A replay relative to where the tool was started.
cp "$replay" "$work/copy.rplkx443"
(cd "$work" && "$stagedump" play copy.rplkx443 --frames 5) | grep -q '"outcome":"playing","frames":5,' ||
  fail "a replay named from the caller's folder did not play"

head -c 100 "$replay" > "$work/damaged.rplkx443"
code=0
"$stagedump" play "$work/damaged.rplkx443" > /dev/null 2> "$work/err" || code=$?
[ "$code" = 1 ] || fail "a damaged replay exits $code"
[ -s "$work/err" ] || fail "a damaged replay says nothing"
code=0
"$stagedump" play > /dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "play without a file exits $code"
code=0
"$stagedump" play "$replay" --frames 0 > /dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "--frames 0 exits $code"
echo "course replays: all clear"
