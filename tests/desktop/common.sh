# Sourced by the desktop tests: a scratch directory gone at exit, and failures counted so that
# one run reports them all.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
