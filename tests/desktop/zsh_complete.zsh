# zsh_complete.zsh COMPLETION_DIR DIR LINE: types LINE and a TAB into an interactive zsh in DIR
# with zelv's completion, runs the completed line and prints the arguments zelv was given.
zmodload zsh/zpty
zpty -b z "zsh -f -i"
zpty -w z "PS1='>'; fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D; cd ${(q)2}"
# The terminal echoes what is typed, zle at times once more: the markers are split where they
# are typed, so that only what the shell prints matches them.
zpty -w z "zelv() { print -r -- \"AR\"\"GS:\$*:E\"\"ND\" }; print -r -- \"REA\"\"DY\""
zpty -r -m z out '*READY*'
zpty -n -w z "$3"$'\t'
sleep 0.5
zpty -n -w z $'\n'
zpty -r -m z out '*ARGS:*:END*'
print -r -- "${${out##*ARGS:}%%:END*}"
zpty -d z
