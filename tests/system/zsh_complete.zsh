# Prints what zsh's completion system offers at the end of each command line
# given: the candidates one a line, then a line "--". The completion
# functions of FUNCTION_DIRECTORY come first in $fpath. It drives one
# interactive zsh on a pseudo-terminal, where compadd is replaced by a
# function that prints what would be offered, and nothing is inserted.
#
# Usage: zsh -f zsh_complete.zsh FUNCTION_DIRECTORY 'COMMAND LINE'...
zmodload zsh/zpty || exit 2
# A completion that never ends must not hang the caller. The watchdog holds
# none of the caller's pipes, and goes when this script ends.
{
  sleep 60 &
  trap "kill $! 2>/dev/null; exit" TERM
  wait $! && kill -TERM $$
} </dev/null >/dev/null 2>&1 &!
local watchdog=$!
local setup=${TMPDIR:-/tmp}/zsh_complete.$$
trap 'rm -f $setup; kill $watchdog 2>/dev/null' EXIT
cat >$setup <<SETUP
PS1= PS2= RPS1=
fpath=(${(q)1} \$fpath)
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' insert-tab false
compadd() {
  # Calls that only collect or filter matches go through unchanged.
  if (( \${argv[(I)-[OAD]]} )); then builtin compadd "\$@"; return; fi
  local -a found
  builtin compadd -A found "\$@"
  local word
  for word in \$found; do print -r -- "<match>\$word"; done
}
capture_end() {
  compstate[insert]=
  compstate[list]=
  print -r -- "<end>"
}
# comppostfuncs is emptied after each completion: set it every time.
capture-complete() {
  comppostfuncs=(capture_end)
  zle complete-word
}
zle -N capture-complete
bindkey -e
bindkey '^I' capture-complete
print -r -- "<ready>"
SETUP
zpty shell zsh -f -i
zpty -w shell ". ${(q)setup}"
local line
# The echo of what is typed holds no marker; only the output does.
while zpty -r shell line; do [[ $line == '<ready>'* ]] && break; done
shift
local command_line output
for command_line; do
  # Type the line and a tab, then take the line back with ^U.
  zpty -w -n shell "$command_line"$'\t'
  zpty -r -m shell output '*<end>*' || exit 2
  for line in ${(f)output}; do
    line=${line//[$'\r\n']/}
    [[ $line == *'<match>'* ]] && print -r -- ${line#*'<match>'}
  done
  print -r -- --
  zpty -w -n shell $'\C-u'
done
zpty -d shell
