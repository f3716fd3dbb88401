#!/usr/bin/env bash
# The main job: install the default printer (the device model) once, print the
# example badge on both sides with its magnetic data, show the printer's
# status and where the pictures of the printed card are.
set -euo pipefail
build=${1:-build}
orvane="$build/bin/orvane"
examples="$build/share/orvane/examples"

"$orvane" install

tracks=()
while read -r track text; do
  case "$track" in
    1|2|3) tracks+=("--track$track" "$text") ;;
  esac
done < "$examples/badge-tracks.txt"

echo "Printing the example badge..."
"$orvane" print --dither photo "${tracks[@]}" "$examples/badge-front.png" "$examples/badge-back.png"
echo
"$orvane" status
echo
echo "The device model's pictures of every card: $("$orvane" sim out | head -n 1)"
echo "The device model keeps running for the commands in the README; \`$orvane sim stop\` stops it."
