#!/usr/bin/env bash
# Builds the Debian package of a build tree, unpacks it into a temporary root and runs the zelv
# found there with the build tree moved out of the way, so that nothing can come from it.
# Usage: scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build/release}")
work=$(mktemp -d)
away="$build.away-$$"
restore() {
  if [ -d "$away" ]; then mv "$away" "$build"; fi
  rm -rf "$work"
}
trap restore EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}

rm -f "$build"/zelv_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(echo "$build"/zelv_*_"$(dpkg --print-architecture)".deb)
[ -f "$deb" ] || fail "no zelv_VERSION_ARCH.deb in $build"
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends); Recommends: $(dpkg-deb -f "$deb" Recommends)"

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
for f in ./usr/bin/zelv ./usr/lib/zelv/zelv-window.so ./usr/lib/zelv/zelv-terminal.so \
  ./usr/share/man/man1/zelv.1.gz ./usr/share/doc/zelv/LICENSE ./usr/share/doc/zelv/README.md; do
  grep -qx "$f" "$work/contents" || fail "$f is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libdeflate libsdl2 libchafa libc6; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = unifont ] || fail "Recommends is not unifont"

root="$work/root"
dpkg -x "$deb" "$root"
zelv="$root/usr/bin/zelv"
cp -r "$build/samples" "$work/samples"
mv "$build" "$away"
cd "$work/samples"

"$zelv" --version | head -n 1 | grep -qx "zelv [0-9.]*" || fail "--version"
MANPAGER=cat MANWIDTH=80 man -l "$root/usr/share/man/man1/zelv.1.gz" >"$work/man.txt" 2>&1
grep -q "EXIT STATUS" "$work/man.txt" || fail "the manual page does not render"

# Headless: the snapshot is a 640x400 8-bit indexed PNG that decodes, with the picture's colours.
"$zelv" --display=none --snapshot="$work/snap" BARS.SC5 >/dev/null || fail "headless run"
png="$work/snap/0001-BARS.SC5.png"
[ "$(od -An -tx1 -j1 -N3 "$png" | tr -d ' ')" = 504e47 ] || fail "$png is no PNG"
[ "$(od -An -tu1 -j16 -N10 "$png" | tr -s ' ')" = " 0 0 2 128 0 0 1 144 8 3" ] ||
  fail "$png is not 640x400, 8-bit indexed"
colours=$(identify -format '%k' "$png") || fail "$png does not decode"
((colours > 8)) || fail "$png shows $colours colours"

# On a terminal: the picture comes through the module of the package's lib/zelv.
TERM=xterm-256color LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" \
  script -qec "\"$zelv\" --display=terminal BARS.SC5 </dev/null" /dev/null </dev/null >"$work/tty.out" ||
  fail "terminal run"
grep -q "file=$root/usr/lib/zelv/zelv-terminal.so .*dynamically loaded" "$work"/ld.* ||
  fail "the terminal module was not loaded from $root/usr/lib/zelv"

# A module that is missing is named with where it was looked for; forced, it ends the run.
mv "$root/usr/lib/zelv/zelv-terminal.so" "$work/"
if script -qec "\"$zelv\" --display=terminal BARS.SC5 </dev/null" /dev/null </dev/null >"$work/missing.out"; then
  fail "a forced terminal without its module did not fail"
fi
grep -q "$root/usr/lib/zelv/zelv-terminal.so" "$work/missing.out" ||
  fail "the missing module is not named: $(cat "$work/missing.out")"
mv "$work/zelv-terminal.so" "$root/usr/lib/zelv/"
echo "package check: ok"
