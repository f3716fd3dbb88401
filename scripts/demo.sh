#!/usr/bin/env bash
# The main job: for now the version and the installed printers.
set -euo pipefail
build=${1:-build}
"$build/bin/orvane" --version
