#!/usr/bin/env bash
# Writes a program folder, changes what a user changes, writes it again: the
# user's files stay as they are and the generated assets come back.
set -euo pipefail
assetgen=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

folder=$work/game
"$assetgen" "$folder"
for f in System.ini user_data/pltk/default.pltkx bmp/Title.bmp; do
  [ -s "$folder/$f" ] || fail "the first run wrote no $f"
done
mkdir "$work/first"
cp "$folder/bmp/Title.bmp" "$work/first/Title.bmp"

# What a user and the program change between two builds.
sed -i 's/^ShowFPS=1/ShowFPS=0/; s/^Window=1/Window=0/' "$folder/System.ini"
grep -q '^ShowFPS=0' "$folder/System.ini" || fail "the test could not change System.ini"
printf 'a palette the user saved' > "$folder/user_data/pltk/default.pltkx"
printf '\001\000\000\000\001\000\000\000' > "$folder/user_data/Boot.dat"
printf 'keys' > "$folder/user_data/CustomKey.dat"
printf 'a stage' > "$folder/user_data/stgk/mine.stgkx443"
user_files=(System.ini user_data/pltk/default.pltkx user_data/Boot.dat user_data/CustomKey.dat
            user_data/stgk/mine.stgkx443)
mkdir "$work/kept"
for f in "${user_files[@]}"; do
  mkdir -p "$work/kept/$(dirname "$f")"
  cp "$folder/$f" "$work/kept/$f"
done
printf 'damaged' > "$folder/bmp/Title.bmp"

"$assetgen" "$folder"
"$assetgen" "$folder"
for f in "${user_files[@]}"; do
  cmp -s "$folder/$f" "$work/kept/$f" || fail "$f was rewritten"
done
cmp -s "$folder/bmp/Title.bmp" "$work/first/Title.bmp" || fail "bmp/Title.bmp was not written again"
echo "assetgen: user files kept, assets written again"
