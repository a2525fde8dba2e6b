#!/bin/bash
# Runs screen_demo on a real terminal (a detached tmux pane of 80x25) and
# checks what the pane shows: the boxes and the message, then the screen put
# back after a key, then the terminal's modes put back after the demo ends;
# and once more, ended by Ctrl-C while the message waits.
# First, with standard output not a terminal, nothing may be drawn. Exit
# status 77 (skipped) when tmux is not installed.
set -u
demo=$1

# Not on a terminal: nothing is drawn, and the console gets only the bell of
# the key message (the keys come from an empty input, read as Escape).
bytes=$("$demo" </dev/null | od -An -tx1 | tr -d ' \n')
[[ $bytes == 07 ]] || { echo "FAIL: output not on a terminal was \"$bytes\", not the bell alone"; exit 1; }

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipped"
  exit 77
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX
work=$(mktemp -d)
socket="quorix-demo-$$"
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
printf 'set -g status off\nset -g remain-on-exit on\n' >"$work/tmux.conf"

# After the demo: its exit status and the terminal modes it left.
cat >"$work/run.sh" <<'SCRIPT'
trap ':' INT  # Ctrl-C ends the demo, not this script (a caught signal is default again in the demo)
"$1"
echo "demo exit $?"
echo "modes: $(stty -a | tr ' ;' '\n\n' | grep -E '^-?(icanon|echo|icrnl)$' | sort | tr '\n' ' ')"
sleep 120
SCRIPT

fail() {
  echo "FAIL: $1"
  echo "--- pane ---"
  tmux -L "$socket" capture-pane -p -t demo 2>/dev/null
  exit 1
}

capture() { tmux -L "$socket" capture-pane -p -t demo "$@"; }

# Waits up to 60 seconds for the pane text to contain every given text.
wait_for() {
  local tries=600 text missing
  while ((tries-- > 0)); do
    text=$(capture)
    missing=0
    for want in "$@"; do
      [[ $text == *"$want"* ]] || missing=1
    done
    ((missing == 0)) && return 0
    sleep 0.1
  done
  return 1
}

start() {
  tmux -L "$socket" kill-session -t demo >/dev/null 2>&1
  tmux -L "$socket" -f "$work/tmux.conf" -u new-session -d -x 80 -y 25 -s demo \
    "bash $work/run.sh $demo" || fail "tmux did not start"
}

start

message="Boxes, dividers and wrapped text are drawn.  Press any key..."
wait_for "$message" || fail "no message box"
shown=$(capture)
for piece in "┌──" "┐" "└" "┘" "╔══" "╗" "╚" "╝" "╒══" "╕" "╘" "╛" "╓──" "╖" "╙" "╜" \
             "╠═" "═╣" "╦" "╩" "║  Growing box" "Digit field: 00042" \
             "Text is wrapped word by word into" "All drawn."; do
  [[ $shown == *"$piece"* ]] || fail "missing \"$piece\" with the message shown"
done
# The message band in white on red, the rest dimmed to dark grey on black.
coloured=$(capture -e)
[[ $coloured == *"[41m"* ]] || fail "no red background for the message"
[[ $coloured == *"[90m"* ]] || fail "no dimmed backdrop"

tmux -L "$socket" send-keys -t demo Enter
wait_for "Screen restored. Press any key to end." || fail "no restored screen"
restored=$(capture)
[[ $restored != *"Press any key..."* ]] || fail "the message stayed"
# Rows 1 to 17 as they were under the message, rows 18 to 24 blank again.
[[ $(head -n 17 <<<"$restored") == "$(head -n 17 <<<"$shown")" ]] || fail "top of the screen changed"
[[ -z $(sed -n '18,24p' <<<"$restored" | tr -d ' \n') ]] || fail "the message band was not put back"
[[ $(capture -e) != *"[90m"* ]] || fail "the backdrop colours were not put back"

tmux -L "$socket" send-keys -t demo x
wait_for "demo exit" "modes:" || fail "the demo did not end"
after=$(capture)
[[ $after == *"demo exit 0"* ]] || fail "the demo failed"
[[ $after == *"modes: echo icanon icrnl"* ]] || fail "terminal modes not put back"
[[ $after == *"Screen restored."* ]] || fail "the last picture did not stay"
[[ $(tmux -L "$socket" display -p -t demo '#{cursor_flag}') == 1 ]] || fail "cursor left hidden"

# Ctrl-C while the message waits: the signal ends the demo, and the
# terminal is still put back.
start
wait_for "$message" || fail "no message box the second time"
tmux -L "$socket" send-keys -t demo C-c
wait_for "demo exit" "modes:" || fail "Ctrl-C did not end the demo"
after=$(capture)
[[ $after == *"demo exit 130"* ]] || fail "not ended by the signal"
[[ $after == *"modes: echo icanon icrnl"* ]] || fail "terminal modes not put back after Ctrl-C"
[[ $(tmux -L "$socket" display -p -t demo '#{cursor_flag}') == 1 ]] || fail "cursor left hidden after Ctrl-C"
echo "PASS"
