#!/usr/bin/env bash
# package.sh: builds the game for release and makes its Debian package in BUILD/package.
#
# Usage: scripts/package.sh [--check] [BUILD]   BUILD defaults to build/release
# --check then reads the package as Debian's reviewers do: lintian --pedantic passes with no
# tag left that is not overridden, and hardening-check finds Debian's hardening features in
# each program the package installs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
check=
[ "${1:-}" != --check ] || { check=1; shift; }
build=${1:-$top/build/release}
"$top/scripts/deps.sh" package
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPUZZLE_TESTS=OFF -DPUZZLE_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/package/puzzle_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/package/puzzle_*.deb)
echo "package: $deb"
[ -n "$check" ] || exit 0

fail=0
# Every tag, down to pedantic ones, fails unless the package overrides it.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" || fail=1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
# The features of Debian 12's dpkg-buildflags: fortify, stack protector, PIE, relro and bindnow.
# Control-flow protection is not among them there (it is from Debian 13), so it is not asked.
# The game is the package's only program (its decoders are forks of it).
hardening-check --nocfprotection "$tree"/usr/games/puzzle || fail=1
[ $fail = 0 ] && echo "ok: $deb"
exit $fail
