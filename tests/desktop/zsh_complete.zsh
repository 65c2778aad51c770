# zsh_complete.zsh COMPLETION_DIR DIR LINE: types LINE and a TAB into an interactive zsh in DIR
# with zelv's completion, runs the completed line and prints the arguments zelv was given.
zmodload zsh/zpty
zpty -b z "zsh -f -i"
zpty -w z "PS1='>'; fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D; cd ${(q)2}"
zpty -w z "zelv() { print -r -- \"ARGS:\$*:END\" }; print -r -- \$(echo READY)"
zpty -r -m z out '*READY*'
zpty -n -w z "$3"$'\t'
sleep 0.5
zpty -n -w z $'\n'
zpty -r -m z out '*ARGS:*:END*'
print -r -- "${${out##*ARGS:}%%:END*}"
zpty -d z
