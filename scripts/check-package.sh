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

# The packages Debian would cut: the program, its GdkPixbuf loaders, the Qt image plugin where
# Qt was found.
rm -f "$build"/zelv*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
! grep -q "CPack Warning" "$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack warned"; }
arch=$(dpkg --print-architecture)
deb=$(echo "$build"/zelv_*_"$arch".deb)
loaders_deb=$(echo "$build"/zelv-gdk-pixbuf-loaders_*_"$arch".deb)
debs=("$deb" "$loaders_deb")
for qt_deb in "$build"/zelv-qt*-image-plugin_*_"$arch".deb; do
  [ -f "$qt_deb" ] && debs+=("$qt_deb")
done
for f in "${debs[@]}"; do
  [ -f "$f" ] || fail "no $(basename "$f") in $build"
done
qt_majors=()
for qt_deb in "${debs[@]:2}"; do qt_majors+=("$(dpkg-deb -f "$qt_deb" Package | tr -dc 0-9)"); done
version=$(dpkg-deb -f "$deb" Version)

loaders=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/gdk-pixbuf-2.0/2.10.0/loaders
# What each package holds: every file named, and nothing of another's.
holds() {
  local package=$1
  shift
  dpkg-deb -c "$package" | awk '{ print $6 }' >"$work/contents"
  for f in "$@"; do
    grep -qx "$f" "$work/contents" || fail "$f is not in $(basename "$package")"
  done
}
holds "$deb" ./usr/bin/zelv ./usr/lib/zelv/zelv-window.so ./usr/lib/zelv/zelv-terminal.so \
  ./usr/lib/zelv/zelv-archive.so \
  ./usr/share/man/man1/zelv.1.gz ./usr/share/doc/zelv/copyright ./usr/share/doc/zelv/README.md \
  ./usr/share/doc/zelv/NEWS.md ./usr/share/doc/zelv/changelog.Debian.gz \
  ./usr/share/mime/packages/zelv.xml ./usr/share/applications/zelv.desktop \
  ./usr/share/thumbnailers/zelv.thumbnailer ./usr/libexec/zelv/zelv-thumbnailer \
  ./usr/share/bash-completion/completions/zelv ./usr/share/zsh/vendor-completions/_zelv \
  ./usr/share/locale/en/LC_MESSAGES/zelv.mo
! grep -q "pixbufloader\|qt5\|qt6" "$work/contents" || fail "the program's package holds a loader or plugin"
holds "$loaders_deb" "$loaders/libpixbufloader-zelv-bsave.so" "$loaders/libpixbufloader-zelv-screen5.so" \
  ./usr/share/doc/zelv-gdk-pixbuf-loaders/copyright \
  ./usr/share/doc/zelv-gdk-pixbuf-loaders/changelog.Debian.gz
! grep -q "usr/bin\|mime/packages" "$work/contents" || fail "the loaders' package holds the program's files"
for qt_deb in "${debs[@]:2}"; do
  major=$(dpkg-deb -f "$qt_deb" Package | tr -dc 0-9)
  holds "$qt_deb" "./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt$major/plugins/imageformats/libzelv.so"
  [[ $(dpkg-deb -f "$qt_deb" Depends) == *"libqt${major}gui"* ]] || fail "the Qt $major plugin does not depend on Qt"
done

for package in "${debs[@]}"; do
  name=$(dpkg-deb -f "$package" Package)
  depends=$(dpkg-deb -f "$package" Depends)
  echo "$name: $depends; Recommends: $(dpkg-deb -f "$package" Recommends)"
  # The modules sit in private directories: no ldconfig, no maintainer scripts at all.
  rm -rf "$work/control"
  dpkg-deb -e "$package" "$work/control"
  for script in preinst postinst prerm postrm; do
    [ ! -e "$work/control/$script" ] || fail "$name has a $script"
  done
  # Each dependency named once.
  twice=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | sort | uniq -d)
  [ -z "$twice" ] || fail "$name depends on $twice more than once: $depends"
  [ "$name" = zelv ] || [[ $depends == *"zelv (= $version)"* ]] || fail "$name does not depend on zelv $version"
  # lintian: no error or warning; the informational tags are shown.
  lintian --fail-on error,warning --display-info "$package" 2>&1 | grep -v "running with root" >"$work/lintian" ||
    { cat "$work/lintian"; fail "lintian on $name"; }
  sed "s/^/lintian: /" "$work/lintian"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libdeflate libsdl2 libchafa libarchive liblhasa "libc6 (>= 2.36)"; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
for lib in libgdk-pixbuf libgtk libqt; do
  [[ $depends != *"$lib"* ]] || fail "the program depends on $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = unifont ] || fail "Recommends is not unifont"
[[ $(dpkg-deb -f "$loaders_deb" Depends) == *libgdk-pixbuf* ]] || fail "the loaders do not depend on GdkPixbuf"

# Installed and removed by dpkg into a root of its own: each package alone once the program is
# in, nothing left behind.
inst=$work/installed
mkdir -p "$inst/var/lib/dpkg/info" "$inst/var/lib/dpkg/updates"
touch "$inst/var/lib/dpkg/status"
in_root() { dpkg --root="$inst" --force-depends --force-not-root --force-script-chrootless "$@" >>"$work/dpkg.log" 2>&1; }
in_root -i "$deb" || { cat "$work/dpkg.log"; fail "dpkg -i zelv"; }
for package in "${debs[@]:1}"; do
  name=$(dpkg-deb -f "$package" Package)
  in_root -i "$package" || { cat "$work/dpkg.log"; fail "dpkg -i $name"; }
  in_root -r "$name" || { cat "$work/dpkg.log"; fail "dpkg -r $name"; }
done
in_root -i "${debs[@]:1}" || { cat "$work/dpkg.log"; fail "dpkg -i of them all"; }
in_root --purge zelv $(for p in "${debs[@]:1}"; do dpkg-deb -f "$p" Package; done) ||
  { cat "$work/dpkg.log"; fail "dpkg --purge"; }
left=$(find "$inst" -mindepth 1 -not -path "$inst/var/lib/dpkg*" -not -type d)
[ -z "$left" ] || fail "removing the packages left $left"

root="$work/root"
for package in "${debs[@]}"; do dpkg -x "$package" "$root"; done
zelv="$root/usr/bin/zelv"
cp -r "$build/samples" "$work/samples"
cp "$build/tests/desktop/pixbuf_open" "$work/" || fail "no pixbuf_open in $build (built with ZELV_TESTS)"
for major in "${qt_majors[@]}"; do
  cp "$build/tests/desktop/qt${major}_open" "$work/" || fail "no qt${major}_open in $build"
done
mv "$build" "$away"
cd "$work/samples"

"$zelv" --version | head -n 1 | grep -qx "zelv [0-9.]*" || fail "--version"
# In an English locale the program's own texts come from the package's catalogue.
mkdir "$work/locales"
localedef --no-archive -f UTF-8 -i en_US "$work/locales/en_US.UTF-8" >/dev/null 2>&1 ||
  fail "localedef could not build en_US.UTF-8"
english=$(LOCPATH="$work/locales" LC_ALL=en_US.UTF-8 "$zelv" /z 2>&1 || true)
[[ $english == *"[/z] is not an option."* ]] || fail "no English from the catalogue: $english"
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

# libarchive and what it loads (libxml2, ICU, libstdc++) come with the archive module only: a
# run without archives starts without them.
if readelf -d "$zelv" | grep -q 'NEEDED.*libarchive'; then
  fail "zelv itself needs libarchive"
fi
# An archive is a directory: its pictures come through the libarchive the package depends on.
zip -q "$work/pics.zip" BARS.SC5 GRADIENT.SC8
"$zelv" --display=none --export="$work/from-zip" "$work/pics.zip" >"$work/zip.out" ||
  fail "an archive run"
[ -f "$work/from-zip/BARS.SC5.png" ] && [ -f "$work/from-zip/GRADIENT.SC8.png" ] ||
  fail "the pictures of an archive were not exported: $(cat "$work/zip.out")"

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

# The thumbnailer's Exec line as a file manager runs it (%s size, %i input, %o output), the
# package's /usr being $root here. Every kind gives a PNG within the size; no picture, no file.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/thumbnailers/zelv.thumbnailer")
[[ $exec_line == /usr/* ]] || fail "the thumbnailer names no absolute program: $exec_line"
thumbnail() {
  local line=${exec_line//%s/$1}
  line=${line//%i/$2}
  line=${line//%o/$3}
  local -a argv
  read -ra argv <<<"$line"
  "$root${argv[0]}" "${argv[@]:1}" 2>/dev/null
}
for name in BARS.SC5 CARD.SC7 GRADIENT.SC8 PACKED.SC8 WHEEL.SCC PHOTO.SRS PACKED.SRS TILES.SC2 \
  PLAIN.SC4 BANDS.SC6 FRAMED.SCA FRAMED.scb; do
  out=$work/thumb-$name.png
  thumbnail 128 "$work/samples/$name" "$out" || fail "no thumbnail of $name"
  size=$(identify -format '%w %h' "$out") || fail "the thumbnail of $name does not decode"
  read -r width height <<<"$size"
  ((width <= 128 && height <= 128 && (width == 128 || height == 128))) ||
    fail "the thumbnail of $name is $size"
  # A thumbnail's time: the whole process, 50 runs.
  start=$(date +%s%N)
  for _ in $(seq 50); do thumbnail 128 "$work/samples/$name" "$out"; done
  echo "thumbnail of $name: $((($(date +%s%N) - start) / 50000)) us"
done
# A dump whose header is refused: the samples show, so the test makes its own.
{ printf '\374' && tail -c +2 "$work/samples/GRADIENT.SC8"; } >"$work/BROKEN.SC8"
if thumbnail 128 "$work/BROKEN.SC8" "$work/broken.png"; then fail "a thumbnail of BROKEN.SC8"; fi
[ ! -e "$work/broken.png" ] || fail "a failed thumbnail left its file"

# The package's file types and GdkPixbuf loaders, as the desktop finds them once installed.
export XDG_DATA_HOME=$work/share XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$XDG_DATA_HOME/mime/packages"
cp "$root/usr/share/mime/packages/zelv.xml" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime"
[ "$(xdg-mime query filetype "$work/samples/BARS.SC5")" = image/x-msx-screen5 ] ||
  fail "xdg-mime does not know BARS.SC5"
export GDK_PIXBUF_MODULE_FILE=$work/loaders.cache
"$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$root/${loaders#./}"/*.so \
  >"$GDK_PIXBUF_MODULE_FILE"
for name in BARS.SC5 CARD.SC7 GRADIENT.SC8 WHEEL.SCC TILES.SC2 BANDS.SC6 FRAMED.SCA; do
  "$work/pixbuf_open" file "$work/samples/$name" "$work/pixbuf.png" >/dev/null ||
    fail "the package's GdkPixbuf loader cannot open $name"
done
# gdk-pixbuf-thumbnailer through the package's loaders, beside the same program on the PNG
# export of the same picture (the whole process, 50 runs each).
for name in BARS.SC5 CARD.SC7 WHEEL.SCC PAIR.SC8; do
  [ -f "$work/samples/$name" ] || continue
  "$zelv" --display=none --export=- "$work/samples/$name" >"$work/$name.png" 2>/dev/null
  for input in "$work/samples/$name" "$work/$name.png"; do
    gdk-pixbuf-thumbnailer -s 128 "$input" "$work/gdk-thumb.png" || fail "gdk-pixbuf-thumbnailer on $input"
    start=$(date +%s%N)
    for _ in $(seq 50); do gdk-pixbuf-thumbnailer -s 128 "$input" "$work/gdk-thumb.png"; done
    echo "gdk-pixbuf-thumbnailer of $(basename "$input"): $((($(date +%s%N) - start) / 50000)) us"
  done
done
# A Qt program reads them through the package's plugin; a thumbnail through it beside the same
# program's of the PNG export (the whole process, 50 runs each).
for major in "${qt_majors[@]}"; do
  export QT_PLUGIN_PATH=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt$major/plugins
  for name in BARS.SC5 CARD.SC7 GRADIENT.SC8 WHEEL.SCC TILES.SC2 BANDS.SC6 FRAMED.SCA; do
    "$work/qt${major}_open" file "$work/samples/$name" "$work/qt.png" >/dev/null ||
      fail "the Qt $major plugin cannot read $name"
  done
  for name in BARS.SC5 CARD.SC7 WHEEL.SCC; do
    for input in "$work/samples/$name" "$work/$name.png"; do
      start=$(date +%s%N)
      for _ in $(seq 50); do "$work/qt${major}_open" thumb:128 "$input" "$work/qt.png" >/dev/null; done
      echo "qt${major}_open of $(basename "$input"): $((($(date +%s%N) - start) / 50000)) us"
    done
  done
done
echo "package check: ok"
