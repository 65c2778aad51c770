# bash completion for zelv: switches, the values of --display= and --terminal=, directories and
# the pictures the program reads (the kind is the third letter of the extension, or the
# names real tools write), and the disk images and archives it reads as directories.
_zelv() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  case $cur in
    --display=*)
      mapfile -t COMPREPLY < <(compgen -P --display= -W 'auto none window terminal' -- "${cur#*=}")
      return
      ;;
    --terminal=*)
      mapfile -t COMPREPLY < <(compgen -P --terminal= -W 'auto kitty sixel iterm symbols' -- "${cur#*=}")
      return
      ;;
    --snapshot=* | --export=*)
      mapfile -t COMPREPLY < <(compgen -P "${cur%%=*}=" -d -- "${cur#*=}")
      return
      ;;
    --fit=*)
      mapfile -t COMPREPLY < <(compgen -P --fit= -W '128 256' -- "${cur#*=}")
      return
      ;;
    --delay=*)
      mapfile -t COMPREPLY < <(compgen -P --delay= -W '1 3 5' -- "${cur#*=}")
      return
      ;;
    -*)
      mapfile -t COMPREPLY < <(compgen -W '--display= --terminal= --snapshot= --export= --fit=
        --delay= --recursive --help --version' -- "$cur")
      [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace 2>/dev/null
      return
      ;;
    /?*/* | ./* | ../* | ~* | [!/]*/*) ;;
    /*)
      # A lone slash word is a switch as often as a path.
      mapfile -t COMPREPLY < <(compgen -W '/d /m /n /f /x /y /p /r /k /h' -- "$cur")
      ;;
  esac
  local IFS=$'\n' item extglob
  extglob=$(shopt -p extglob)
  shopt -s extglob
  compopt -o filenames 2>/dev/null
  for item in $(compgen -d -- "$cur"); do COMPREPLY+=("$item"); done
  for item in $(compgen -f -X "!*.@([sS][cC][2345678aAbBcC]|[sS][rR][5678aAbBcCsS]|[gG][eE][5678]|[gG][lL][5678aAbBcCsS]|[sS][5678][01]|[sS]1[012]|[dD][sS][kK]|[lL][zZ][hH]|[lL][hH][aA]|[zZ][iI][pP]|7[zZ]|[tT][aA][rR]|[tT][gG][zZ]|[gG][zZ])" -- "$cur"); do
    COMPREPLY+=("$item")
  done
  eval "$extglob"
}
complete -F _zelv zelv
