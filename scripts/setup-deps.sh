#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the checks and the demo
# need, on Debian 12 and 13 and Ubuntu 24.04. Idempotent and quiet when
# everything is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ make pkg-config
  libsqlite3-dev libcairo2-dev libpango1.0-dev libpoppler-glib-dev libjpeg-dev libpng-dev
  qt6-base-dev libcli11-dev nlohmann-json3-dev libpappl-dev
  # tests, benchmarks, the demo's fonts
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  # the peer pdftoppm beside orvane print --to-file in bench/e2e
  poppler-utils
  # the printer application's checks: ipptool, a real browser, a private cupsd
  cups-ipp-utils chromium chromium-driver cups-daemon cups-client
  # checks: clang's warnings, fuzzing and its coverage (llvm-cov), format-check
  clang llvm clang-format
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

updated=0
install_missing() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup-deps: installing ${missing[*]}"
  if [ "$updated" -eq 0 ]; then
    $SUDO apt-get update -qq
    updated=1
  fi
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install_missing "${packages[@]}"

# The sanitizer and libFuzzer runtimes come in a package named after clang's
# major version (14 on Debian 12, 18 on Ubuntu 24.04, 19 on Debian 13).
clang_major=$(clang -dumpversion | cut -d. -f1)
extra=("libclang-rt-${clang_major}-dev")

# The peer benchmark measures libcupsfilters 1.x's dither (Debian 12); 2.x
# renamed that interface, and there the benchmark is skipped, so neither
# package is needed.
candidate() { apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p'; }
if installed libcupsfilters-dev || [[ "$(candidate libcupsfilters-dev)" == 1.* ]]; then
  extra+=(libcupsfilters-dev libcups2-dev)
fi
install_missing "${extra[@]}"
