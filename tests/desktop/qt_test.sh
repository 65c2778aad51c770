#!/usr/bin/env bash
# The Qt image plugin through a real Qt program (QImageReader): every kind the same pixels as
# --export, by the file's name with what lies beside it, or its bytes alone in a buffer of the
# format its extension names; bad files refused, without a crash.
# Usage: qt_test.sh ZELV MAKE_SAMPLES QT_OPEN PLUGIN_DIR
set -euo pipefail
zelv=$1 make_samples=$2 open=$3
export QT_PLUGIN_PATH=$4 QT_QPA_PLATFORM=offscreen
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
mkdir -p "$work/pics" "$work/export" "$work/alone"
"$make_samples" --more "$work/pics" >/dev/null
cd "$work/pics"
head -c 0 /dev/zero >EMPTY.SC5
printf '\376\0' >TWO.SC7
head -c 70000 /dev/urandom >NOISE.SC8
printf '\375\0\0\377\377\0\0\1\2' >CUTPACK.SCC
head -c -1 COPY.GL5 >SHORT.GL5
cp PAIR.SC8 mixed.sc8 && cp PAIR.S18 MIXED.S18
# No extension: content alone tells no kind.
cp BARS.SC5 NO_EXTENSION
export_of() {
  rm -f "$work/export"/*
  (cd "$2" && "$zelv" --display=none --export="$work/export" "$1" >/dev/null 2>&1) || true
  [ ! -f "$work/export/$1.png" ] || cp "$work/export/$1.png" "$3"
}
for name in *; do
  case $name in *.PL?) continue ;; esac
  rm -f "$work/beside.png" "$work/alone.png" "$work/alone"/*
  export_of "$name" . "$work/beside.png"
  cp "$name" "$work/alone/" && export_of "$name" "$work/alone" "$work/alone.png"
  [ "$name" = NO_EXTENSION ] && rm -f "$work/beside.png" "$work/alone.png"
  extension=${name##*.}
  for way in file "buffer:${extension,,}"; do
    want=$work/beside.png
    [ "$way" = file ] || want=$work/alone.png
    rm -f "$work/got.png"
    set +e
    out=$("$open" "$way" "$name" "$work/got.png" 2>&1)
    status=$?
    set -e
    if [ -f "$want" ]; then
      [ $status -eq 0 ] || { fail "$name ($way): $out"; continue; }
      diff=$(compare -metric AE "$want" "$work/got.png" null: 2>&1) || true
      [ "$diff" = 0 ] || fail "$name ($way) differs from its export in $diff pixels"
    else
      [ $status -eq 1 ] && [[ $out == error:* ]] || fail "$name ($way) was not refused: $status $out"
    fi
  done
done
((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "qt: ok"
