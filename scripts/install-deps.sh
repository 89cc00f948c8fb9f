#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the screenshots need.
# Skips what is already there; uses sudo when not root.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config ccache git lld
  libsdl2-dev libgl1-mesa-dri libglx-mesa0 mesa-utils-bin
  libbullet-dev librecast-dev
  libopenal-dev libstb-dev
  libglm-dev nlohmann-json3-dev
  libharfbuzz-dev libfreetype-dev fonts-dejavu-core fonts-freefont-ttf
  libsqlite3-dev sqlite3
  libcurl4-openssl-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev
  libbenchmark-dev libcli11-dev
  xvfb xauth
)
# `install-deps.sh fuzz`: also clang with its libFuzzer runtime (make fuzz).
if [ "${1:-}" = "fuzz" ]; then PKGS+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
