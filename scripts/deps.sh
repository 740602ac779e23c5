#!/usr/bin/env bash
# deps.sh: installs, from Debian's packages, what building (and with "test", testing) needs.
set -euo pipefail
pkgs=(cmake make g++ pkg-config libwxgtk3.2-dev libgtk-3-dev libx11-dev)
# Debian's hardening flags come from dpkg-buildflags.
pkgs+=(dpkg-dev)
# The decoder reads headers with the toolkit's own image libraries, and confines itself.
pkgs+=(libjpeg-dev libpng-dev libtiff-dev libseccomp-dev)
# The catalogs are compiled with gettext's msgfmt; the toolkit's own texts come translated
# from wx3.2-i18n.
pkgs+=(gettext wx3.2-i18n)
if [ "${1:-}" = test ]; then
  pkgs+=(libgtest-dev libbenchmark-dev zlib1g-dev xvfb xauth xdotool imagemagick libxtst-dev)
  # libFuzzer: clang and its runtime.
  pkgs+=(clang-14 libclang-rt-14-dev)
  # Checks of the desktop entry, the software-centre file and the manual page.
  pkgs+=(desktop-file-utils appstream groff-base)
  # Names and keys are tried under a Turkish locale, whose I lowers to a dotless i.
  pkgs+=(locales)
fi
if [ "${1:-}" = package ] || [ "${1:-}" = test ]; then
  # CPack works out the package's dependencies from the binary with dpkg-shlibdeps; the
  # package is checked by lintian and its programs by hardening-check (devscripts).
  pkgs+=(file lintian devscripts)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = test ] && ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
fi
