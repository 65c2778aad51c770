#!/usr/bin/env bash
# The desktop files through the desktop's own tools: the desktop entry validated, the file types
# in a scratch XDG_DATA_HOME, the GdkPixbuf loaders through the real library for every kind and
# for bad files, the completion scripts in bash and zsh.
# Usage: desktop_test.sh SOURCE_DIR BUILD_DIR ZELV MAKE_SAMPLES PIXBUF_OPEN
set -euo pipefail
source_dir=$1 build=$2 zelv=$3 make_samples=$4 open=$5
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

echo "== desktop entry"
desktop-file-validate "$build/data/zelv.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=zelv --display=window --folder /k %F' "$build/data/zelv.desktop" || fail "Exec line"

echo "== file types"
export XDG_DATA_HOME=$work/share XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$XDG_DATA_HOME/mime/packages" "$work/pics"
cp "$build/data/zelv.xml" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime"
"$make_samples" --more "$work/pics" >/dev/null
# The same wheel as WHEEL.SCC: another name keeps completing WH unambiguous.
mv "$work/pics/WHEEL.S12" "$work/pics/TAILS.S12"
cd "$work/pics"
# Every kind by its extension in any case; a name without one by its first byte.
while read -r name type; do
  got=$(xdg-mime query filetype "$name")
  [ "$got" = "$type" ] || fail "$name is $got, not $type"
done <<'TABLE'
BARS.SC5 image/x-msx-screen5
CARD.SC7 image/x-msx-screen7
GRADIENT.SC8 image/x-msx-screen8
PACKED.SC8 image/x-msx-screen8
WHEEL.SCC image/x-msx-screen12
PHOTO.SRS image/x-msx-screen12
TILES.SC2 image/x-msx-screen2
PLAIN.SC4 image/x-msx-screen2
BANDS.SC6 image/x-msx-screen6
FRAMED.SCA image/x-msx-screen10
FRAMED.scb image/x-msx-screen10
BLOCKS.SC3 image/x-msx-screen3
COPY.GL5 image/x-msx-screen5
COPY.GLS image/x-msx-screen12
PAIR.S71 image/x-msx-screen7
PAIR.S18 image/x-msx-screen8
PAIR.S1C image/x-msx-screen12
TAILS.S12 image/x-msx-screen12
TABLE
cp BARS.SC5 bars.sc5 && cp BARS.SC5 NO_EXTENSION
[ "$(xdg-mime query filetype bars.sc5)" = image/x-msx-screen5 ] || fail "lower-case bars.sc5"
[ "$(xdg-mime query filetype NO_EXTENSION)" = image/x-msx-bsave ] || fail "a dump without extension"
rm bars.sc5 NO_EXTENSION

echo "== GdkPixbuf loaders"
export GDK_PIXBUF_MODULE_FILE=$build/pixbuf/loaders.cache
mime_of() { xdg-mime query filetype "$1"; }
# The system's thumbnailer, with the sanitizer first when the modules are sanitized.
thumbnailer() {
  if [ -n "${ZELV_TEST_PRELOAD-}" ]; then
    LD_PRELOAD=$ZELV_TEST_PRELOAD ASAN_OPTIONS=detect_leaks=0 gdk-pixbuf-thumbnailer "$@"
  else
    gdk-pixbuf-thumbnailer "$@"
  fi
}
# Bad files: none may end in anything but a refusal.
head -c 0 /dev/zero >EMPTY.SC5
printf '\376\0' >TWO.SC7
printf '\376\0\1\377\377\0\0' >FROMONE.SC8
head -c 70000 /dev/urandom >NOISE.SC8
printf '\375\0\0\377\377\0\0\1\2' >CUTPACK.SCC
{ printf '\376\0\0\377\377\0\0'; head -c 100000 /dev/urandom; } >LONG.SCA
# COPY pictures one byte short, and of no width.
head -c -1 COPY.GL5 >SHORT.GL5
{ printf '\0\0\1\0'; tail -c +5 COPY.GLS; } >NARROW.GLS
# Page 1 named in another case, and a page 1 that is no page: page 0 alone.
cp PAIR.SC8 mixed.sc8 && cp PAIR.S18 MIXED.S18
cp PAIR.SCC BROKEN.SCC && head -c 3000 /dev/urandom >broken.s1c
# A page's palette file takes the kind's letter, not the page's.
cp PAIR.S70 COLOURS.S70 && cp PAIR.S71 COLOURS.S71 && cp BARS.PL5 COLOURS.PL7
mkdir -p "$work/export" "$work/alone"
# What the export writes of NAME in DIR, or that it writes nothing.
export_of() {
  rm -f "$work/export"/*
  (cd "$2" && "$zelv" --display=none --export="$work/export" "$1" >/dev/null 2>&1) || true
}
# Every way into GdkPixbuf by a file gives the export's pixels (at their own size where one is
# asked); the file behind a stream is found while the program holds it open, so the palette file
# and page 1 beside it count. Bytes without a file behind them have no name: a loader given the
# type draws them alone, one without a type cannot tell their kind.
ways=(file size:-1:-1 scale:-1:-1 loader "mime:TYPE" "mime-memory:TYPE" memory info thumbnail)
for name in *; do
  case $name in *.PL?) continue ;; esac
  # What the export writes of the file in its folder, and of the file alone.
  exported=$work/beside.png alone=$work/alone.png
  rm -f "$exported" "$alone"
  export_of "$name" .
  [ ! -f "$work/export/$name.png" ] || cp "$work/export/$name.png" "$exported"
  rm -f "$work/alone"/* && cp "$name" "$work/alone/" && export_of "$name" "$work/alone"
  [ ! -f "$work/export/$name.png" ] || cp "$work/export/$name.png" "$alone"
  type=$(mime_of "$name")
  # A COPY picture has no BSAVE header: only a name or a type tells GdkPixbuf what it is.
  sniffed=$(head -c 1 "$name" | od -An -tx1 | tr -d ' ')
  for way in "${ways[@]}"; do
    way=${way//TYPE/$type}
    want=$exported
    case $way in
      mime-memory:*) want=$alone ;;
      memory) want= ;;
      loader) [[ $sniffed == f[de] ]] || want= ;;
    esac
    rm -f "$work/got.png"
    set +e
    if [ "$way" = thumbnail ]; then
      # At the picture's own size, which the thumbnail keeps.
      side=$( [ -f "$exported" ] && identify -format '%[fx:max(w,h)]' "$exported" || echo 128)
      out=$(thumbnailer -s "$side" "$name" "$work/got.png" 2>&1)
      status=$?
      [ $status -ne 0 ] && out="error: $out" && status=1
    else
      out=$("$open" "$way" "$name" "$work/got.png" 2>&1)
      status=$?
    fi
    set -e
    if [ -n "$want" ] && [ -f "$want" ]; then
      [ $status -eq 0 ] || { fail "$name ($way): $out"; continue; }
      if [ "$way" = info ]; then
        size=$(identify -format '%wx%h' "$want")
        [[ $out == "zelv-"*" $size" ]] || fail "$name ($way): '$out', not $size"
        continue
      fi
      diff=$(compare -metric AE "$want" "$work/got.png" null: 2>&1) || true
      [ "$diff" = 0 ] || fail "$name ($way) differs from its export in $diff pixels"
    else
      [ $status -eq 1 ] && [[ $out == error:* ]] || fail "$name ($way) was not refused: $status $out"
    fi
  done
done
# Scaled where asked, within the size and in proportion.
while read -r way name want; do
  got=$("$open" "$way" "$name" "$work/got.png" 2>&1) || true
  [ "$got" = "$want" ] || fail "$name ($way) opened as '$got', not '$want'"
done <<'TABLE'
size:128:128 BARS.SC5 128x106
scale:100:100 CARD.SC7 100x83
size:128:128 COPY.GL5 128x72
TABLE
thumbnailer -s 128 CARD.SC7 "$work/got.png" && [ "$(identify -format '%w %h' "$work/got.png")" = "128 106" ] ||
  fail "gdk-pixbuf-thumbnailer -s 128 CARD.SC7"
# Without a file name the bsave family tells why it draws nothing.
got=$("$open" memory BARS.SC5 "$work/got.png") || true
[ "$got" = "error: an MSX picture without a file name: its kind is not known" ] ||
  fail "bytes without a name: $got"
cp BARS.SC5 NO_EXTENSION
got=$("$open" loader NO_EXTENSION "$work/got.png") || true
[ "$got" = "error: the file name tells no kind of MSX picture" ] || fail "a name without a kind: $got"
rm NO_EXTENSION
# The loaders claim the types and extensions the file types give each kind family.
python3 - "$build/data/zelv.xml" "$GDK_PIXBUF_MODULE_FILE" <<'PY' || fail "the loaders and zelv.xml disagree"
import re, sys, xml.etree.ElementTree as ET
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
types = {t.get("type"): sorted(g.get("pattern")[2:] for g in t.findall("m:glob", ns))
         for t in ET.parse(sys.argv[1]).getroot().findall("m:mime-type", ns)}
entries = open(sys.argv[2]).read().split("\n\n")
loaders = {}
for entry in entries:
    lines = [l for l in entry.strip().splitlines() if not l.startswith("#")]
    if len(lines) >= 4 and "pixbufloader-zelv" in lines[0]:
        mime = re.findall(r'"([^"]+)"', lines[2])
        loaders[mime[0]] = sorted(re.findall(r'"([^"]+)"', lines[3]))
if loaders != types:
    print(loaders, types)
    sys.exit(1)
PY
# The palette file beside the dump is used when the loader has the file's name.
cp BARS.SC5 NOPAL.SC5
"$open" file BARS.SC5 "$work/named.png" >/dev/null
"$open" file NOPAL.SC5 "$work/nopal.png" >/dev/null
[ "$(compare -metric AE "$work/named.png" "$work/nopal.png" null: 2>&1)" != 0 ] ||
  fail "the palette file made no difference"
rm NOPAL.SC5
# A pair only when the loader has the name, or the file behind the stream: page 1 on the odd lines.
while read -r way name want; do
  got=$("$open" "$way" "$name" "$work/pair.png" 2>&1) || true
  [ "$got" = "$want" ] || fail "$name ($way) opened as '$got', not '$want'"
done <<'TABLE'
file PAIR.S70 512x424
mime:image/x-msx-screen8 PAIR.SC8 256x424
mime-memory:image/x-msx-screen8 PAIR.SC8 256x212
loader mixed.sc8 256x424
file BROKEN.SCC 256x212
file COPY.GL5 101x57
TABLE

echo "== --folder"
# What the desktop entry opens: the file first, then the other pictures of its folder in name
# order, round to those before it; several files are those files, a folder its files.
mkdir -p "$work/folder/in"
(cd "$work/folder" && cp "$work/pics/BARS.SC5" B.SC5 && cp "$work/pics/CARD.SC7" A.SC7 &&
  cp "$work/pics/GRADIENT.SC8" C.SC8 && cp "$work/pics/BARS.PL5" B.PL5 && echo x >notes.txt &&
  cp "$work/pics/BARS.SC5" .hidden.SC5 && cp "$work/pics/BARS.SC5" in/D.SC5)
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  got=$(cd "$work/folder" && "$zelv" --display=none --verbose $args 2>/dev/null | grep -av ':' | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "zelv $args walks '$got', not '$want'"
done <<'TABLE'
--folder B.SC5|B.SC5 C.SC8 A.SC7 
--folder C.SC8|C.SC8 A.SC7 B.SC5 
--folder in/D.SC5|in/D.SC5 
--folder B.SC5 A.SC7|B.SC5 A.SC7 
B.SC5|B.SC5 
TABLE

echo "== --fit"
# The longest side becomes SIZE, the other in proportion; never larger than the picture.
while read -r size name want; do
  got=$("$zelv" --display=none --fit="$size" --export=- "$name" </dev/null 2>/dev/null | identify -format '%w %h' png:- 2>/dev/null) || true
  [ "$got" = "$want" ] || fail "--fit=$size of $name is '$got', not '$want'"
done <<'TABLE'
128 BARS.SC5 128 106
128 CARD.SC7 128 106
100 TILES.SC2 100 75
4096 BARS.SC5 256 212
1 WHEEL.SCC 1 1
TABLE
# No fit asked for: the picture at its own size, in its own indexed colours.
[ "$("$zelv" --display=none --export=- BARS.SC5 2>/dev/null | identify -format '%w %h %[type]' png:-)" = \
  "256 212 Palette" ] || fail "an export without --fit changed"
for bad in --fit= --fit=0 --fit=4097 --fit=12x --fit=-5 --fit=+5 --fit=00000128; do
  set +e
  "$zelv" --display=none "$bad" --export=- BARS.SC5 >/dev/null 2>&1
  status=$?
  set -e
  [ $status -eq 1 ] || fail "$bad was taken ($status)"
done

echo "== thumbnailer"
# Installed as a file manager finds it: lib/zelv/zelv-thumbnailer beside bin/zelv.
mkdir -p "$work/prefix/bin" "$work/prefix/lib/zelv"
cp "$source_dir/data/zelv-thumbnailer" "$work/prefix/lib/zelv/"
ln -s "$zelv" "$work/prefix/bin/zelv"
thumbnailer=$work/prefix/lib/zelv/zelv-thumbnailer
# A name that starts with "-" is a file's, relative or absolute, never a switch.
cp BARS.SC5 ./-x.SC5
for input in -x.SC5 "$PWD/-x.SC5"; do
  rm -f "$work/thumb.png"
  sh "$thumbnailer" 64 "$input" "$work/thumb.png" >/dev/null 2>&1 || fail "no thumbnail of $input"
  [ "$(identify -format '%w %h' "$work/thumb.png" 2>/dev/null)" = "64 53" ] ||
    fail "the thumbnail of $input is not BARS.SC5's"
done
rm -f -- -x.SC5 "$work/thumb.png"
# No picture, no file left behind.
if sh "$thumbnailer" 64 NOISE.SC8 "$work/thumb.png" >/dev/null 2>&1 || [ -e "$work/thumb.png" ]; then
  fail "a thumbnail of NOISE.SC8"
fi

echo "== bash completion"
mkdir -p sub
bash_complete() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zelv
    printf "%s\n" "${COMPREPLY[@]}"' - "$build/data/completion/zelv.bash" "$@" | sort | tr '\n' ' '
}
check_bash() {
  local want=$1
  shift
  local got
  got=$(bash_complete "$@")
  [ "$got" = "$want" ] || fail "bash completion of '$*': '$got', not '$want'"
}
check_bash "--display=window " zelv --display=w
check_bash "--terminal=sixel --terminal=symbols " zelv --terminal=s
check_bash "--display= " zelv --dis
check_bash "BANDS.SC6 BARS.SC5 " zelv BA
check_bash "sub " zelv su
check_bash "--export=sub " zelv --export=s

echo "== zsh completion"
check_zsh() {
  local got
  got=$(zsh -f "$source_dir/tests/desktop/zsh_complete.zsh" "$build/data/completion" \
    "$work/pics" "$2" 2>&1 | tr -d '\r')
  [ "$got" = "$1" ] || fail "zsh completion of '$2': '$got', not '$1'"
}
check_zsh "--display=window" "zelv --display=w"
check_zsh "--terminal=kitty" "zelv --terminal=k"
check_zsh "BARS.SC5" "zelv BAR"
check_zsh "WHEEL.SCC" "zelv WH"

((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "desktop: ok"
