#!/usr/bin/env bash
# The lists of kinds installed beside the program against the program itself: a file named .SCc
# (any c, either case) or .Sd0/.Sd1 is shown exactly when the file types, the GdkPixbuf loaders
# and both completions know its name, and --help tells its kind; every name those lists know is
# shown.
# Usage: kinds_test.sh CMAKE BUILD_DIR QUERY_LOADERS...
set -euo pipefail
cmake=$1 build=$2
shift 2
query=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

root=$work/root
"$cmake" --install "$build" --prefix "$root" >/dev/null
share=$root/share
xml=$share/mime/packages/zelv.xml
bash_completion=$share/bash-completion/completions/zelv
zsh_completion=$share/zsh/vendor-completions/_zelv
loaders=$(find "$root" -type d -path '*gdk-pixbuf-2.0/*/loaders')
for f in "$xml" "$bash_completion" "$zsh_completion" "$loaders"; do
  [ -e "$f" ] || fail "$f is not installed"
done
((failures == 0)) || exit 1

# The names of every list, in lower case.
python3 - "$xml" >"$work/mime" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
for glob in ET.parse(sys.argv[1]).getroot().iter("{%s}glob" % ns["m"]):
    print(glob.get("pattern")[2:].lower())
PY
"${query[@]}" "$loaders"/*.so >"$work/loaders.cache"
python3 - "$work/loaders.cache" >"$work/loaders" <<'PY'
import re, sys
for entry in open(sys.argv[1]).read().split("\n\n"):
    lines = [l for l in entry.strip().splitlines() if not l.startswith("#")]
    if len(lines) >= 4 and "pixbufloader-zelv" in lines[0]:
        for name in re.findall(r'"([^"]+)"', lines[3]):
            print(name.lower())
PY

# One dump each: the candidates, and every name the file types know in both cases.
pics=$work/pics
mkdir -p "$pics"
{ printf '\376\0\0\377\377\0\0'; head -c 65536 /dev/zero; } >"$work/dump"
strict=()
for c in {0..9} {A..Z} {a..z}; do strict+=("SC$c" "sc$c"); done
for d in {0..9}; do strict+=("S${d}0" "S${d}1" "s${d}0" "s${d}1"); done
names=("${strict[@]}")
while read -r name; do names+=("$name" "${name^^}"); done <"$work/mime"
for name in "${names[@]}"; do cp "$work/dump" "$pics/x$name.$name"; done

(cd "$pics" && "$root/bin/zelv" --display=none --export="$work/out" ./ >/dev/null 2>&1) || true
help=$("$root/bin/zelv" --help | tr '\n' ' ')
letters=$(sed -n 's/.*third letter of the extension (\([^)]*\)).*/\1/p' <<<"$help" | tr -d ', or')
tails=$(grep -o '\.S[0-9][0-9]\b' <<<"$help" | tr -d '.S' | tr '\n' ' ')
zsh_glob=$(sed -n 's/.*_files -g "\([^"]*\)".*/\1/p' "$zsh_completion")
zsh -f -c 'setopt extendedglob nullglob; cd "$1"; print -rl -- ${~2}' - "$pics" "$zsh_glob" >"$work/zsh"
(cd "$pics" && bash -c 'source "$1"; COMP_WORDS=(zelv ""); COMP_CWORD=1; _zelv
  printf "%s\n" "${COMPREPLY[@]}"' - "$bash_completion") >"$work/bash"

known_by() { grep -qxF "$2" "$work/$1"; }
for name in "${names[@]}"; do
  file=x$name.$name lower=${name,,}
  shown=no
  [ -f "$work/out/$file.png" ] && shown=yes
  for list in mime loaders; do
    known=no
    known_by $list "$lower" && known=yes
    [ $known = $shown ] || fail "$file: shown $shown, known to the $list list $known"
  done
  for list in bash zsh; do
    known=no
    known_by $list "$file" && known=yes
    [ $known = $shown ] || fail "$file: shown $shown, completed by $list $known"
  done
  # --help names the kind letters and the tails; a page's .Sk0/.Sk1 goes by the letter too.
  if [ $shown = yes ]; then
    third=${name:2:1} tail=${name:1:2}
    [[ $letters == *"${third^^}"* || " $tails " == *" $tail "* || ($third =~ [01] && $letters == *"${name:1:1}"*) ]] ||
      fail "$file is shown but --help does not tell its kind"
  fi
done

((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "kinds: ok ($(ls "$work/out" | wc -l) of ${#names[@]} names shown)"
