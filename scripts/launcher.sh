# Sourced by the scripts that start the window: the command line the desktop
# entry starts it with, so a script, the package test and a user's menu all
# start it the same way.

# launcher_command DESKTOP_FILE [PROGRAM]: prints the Exec line's words, one a
# line, without field codes (%f, %U, ...), with PROGRAM in place of the
# installed "kalmira" when given.
launcher_command() {
  local desktop_file=$1 program=${2:-} exec_line word
  exec_line=$(sed -n 's/^Exec=//p' "$desktop_file" | head -1)
  [ -n "$exec_line" ] || { echo "launcher_command: no Exec line in $desktop_file" >&2; return 1; }
  for word in $exec_line; do
    case $word in
      %?) ;;
      kalmira) echo "${program:-kalmira}" ;;
      *) echo "$word" ;;
    esac
  done
}
