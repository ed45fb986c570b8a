# Helpers for tests that drive a program in a real window under Xvfb with
# xdotool. Source this file; every helper fails the test (exit 1) with a
# message when something does not come in time. Xvfb and the programs started
# here are always stopped when the test ends.
#
#   window_begin BUILD_DIR               the start every test shares: BUILD_DIR (argument 1)
#                                        as $build, a scratch directory $work removed at the
#                                        end (after the commands of $WINDOW_AT_EXIT), SDL's
#                                        sound off, then window_start_display
#   window_start_display                 Xvfb on a free display; exports DISPLAY
#                                        (WINDOW_DISPLAYS=FIRST-LAST picks the range, 90-399;
#                                        WINDOW_SCREEN its size, 1280x1024x24)
#   window_start_program DIR BIN [ARG]   starts BIN in DIR; sets WINDOW_PID
#                                        (stdout in DIR/stdout.txt, stderr in DIR/stderr.txt)
#   window_find NAME                     waits for the window of program NAME (title
#                                        "NAME" or "NAME - pace words"); sets WINDOW_ID
#   window_title                         echoes the window's title
#   window_wait_title TEXT [SECONDS]     waits until the title is TEXT
#   window_type TEXT                     types TEXT into the window (keyboard layout of X)
#   window_keys KEY...                   presses keys by X name: Return Escape BackSpace Up F1 ...
#   window_screenshot DIR [KEY]          the window's screenshot key (Print, or F12);
#                                        echoes the PNG's path
#   window_png_size FILE                 echoes "WIDTH HEIGHT" of a PNG
#   window_point X Y                     the mouse to the program's pixel (X, Y) of 640 x 480
#                                        (the window's size read at the first call); fails when
#                                        the program has ended
#   window_click X Y [BUTTON]            window_point, then a press and release of BUTTON (1)
#   window_close                         the window's close button (WM_DELETE_WINDOW)
#   window_wait_exit [SECONDS]           waits for the program's end; sets WINDOW_EXIT
#   window_wait_for_text FILE TEXT [S]   waits until FILE contains TEXT
#   window_fail MESSAGE                  ends the test as failed, after the tail
#                                        of the last program's stdout and stderr

set -uo pipefail

WINDOW_XVFB_PID=""
WINDOW_PID=""
WINDOW_ID=""
WINDOW_EXIT=""
WINDOW_DIR=""
WINDOW_TIMEOUT=${WINDOW_TIMEOUT:-20}

window_fail() {
  local f
  for f in "$WINDOW_DIR/stdout.txt" "$WINDOW_DIR/stderr.txt"; do
    [[ -n "$WINDOW_DIR" && -s "$f" ]] && { echo "--- $f (last lines):" >&2; tail -n 20 "$f" >&2; }
  done
  echo "FAIL: $*" >&2
  exit 1
}

window_cleanup() {
  if [[ -n "$WINDOW_PID" ]] && kill -0 "$WINDOW_PID" 2>/dev/null; then
    kill "$WINDOW_PID" 2>/dev/null
    wait "$WINDOW_PID" 2>/dev/null
  fi
  if [[ -n "$WINDOW_XVFB_PID" ]]; then
    kill "$WINDOW_XVFB_PID" 2>/dev/null
    wait "$WINDOW_XVFB_PID" 2>/dev/null
  fi
  WINDOW_PID=""
  WINDOW_XVFB_PID=""
}
trap window_cleanup EXIT

WINDOW_AT_EXIT=""
window_begin() {
  [[ $# -ge 1 && -d "$1" ]] || { echo "usage: $(basename "$0") BUILD_DIR" >&2; exit 2; }
  build=$(cd "$1" && pwd)
  work=$(mktemp -d)
  trap 'eval "$WINDOW_AT_EXIT"; window_cleanup; rm -rf "$work"' EXIT
  export SDL_AUDIODRIVER=dummy
  window_start_display
}

window_start_display() {
  command -v Xvfb >/dev/null || window_fail "Xvfb is not installed (scripts/setup --test)"
  command -v xdotool >/dev/null || window_fail "xdotool is not installed (scripts/setup --test)"
  local n range=${WINDOW_DISPLAYS:-90-399}
  local first=${range%-*} last=${range#*-}
  [[ "$first" =~ ^[0-9]+$ && "$last" =~ ^[0-9]+$ && first -le last ]] ||
    window_fail "WINDOW_DISPLAYS is '$range', not FIRST-LAST"
  # A random start spreads tests that run at once over the range.
  for ((n = first + RANDOM % ((last - first + 1) / 3 + 1); n <= last; ++n)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 "${WINDOW_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    WINDOW_XVFB_PID=$!
    export DISPLAY=":$n"
    local tries
    for ((tries = 0; tries < 100; ++tries)); do
      if ! kill -0 "$WINDOW_XVFB_PID" 2>/dev/null; then break; fi
      if xdpyinfo >/dev/null 2>&1 || xdotool getdisplaygeometry >/dev/null 2>&1; then return 0; fi
      sleep 0.1
    done
    kill "$WINDOW_XVFB_PID" 2>/dev/null
    wait "$WINDOW_XVFB_PID" 2>/dev/null
    WINDOW_XVFB_PID=""
  done
  window_fail "no Xvfb display could be started"
}

window_start_program() {
  local dir=$1 binary=$2
  shift 2
  [[ -x "$binary" ]] || window_fail "no program $binary (build it first)"
  WINDOW_DIR=$dir
  # In a sanitizer build the system's display libraries (D-Bus, GL drivers) leak
  # a little at exit; leaks of our own code are caught by the headless tests.
  (cd "$dir" && ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} exec "$binary" "$@" \
    >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  WINDOW_PID=$!
}

# The title is the program's name, then " - " and the pace or what to do.
window_find() {
  local title=$1
  WINDOW_ID=$(timeout "$WINDOW_TIMEOUT" xdotool search --sync --onlyvisible --name "^${title}( - .*)?\$" 2>/dev/null | head -n 1)
  [[ -n "$WINDOW_ID" ]] || window_fail "no window named $title"
  WINDOW_WIDTH=""  # window_point reads the new window's size
  # Without a window manager the keyboard focus has to be given by hand.
  xdotool windowfocus --sync "$WINDOW_ID" 2>/dev/null || xdotool windowfocus "$WINDOW_ID"
  xdotool mousemove --window "$WINDOW_ID" 10 10
}

window_title() {
  xdotool getwindowname "$WINDOW_ID" 2>/dev/null
}

window_wait_title() {
  local text=$1 seconds=${2:-$WINDOW_TIMEOUT} tries
  for ((tries = 0; tries < 10 * seconds; ++tries)); do
    [[ "$(window_title)" == "$text" ]] && return 0
    sleep 0.1
  done
  window_fail "window title '$(window_title)', not '$text', after $seconds s"
}

window_type() {
  xdotool windowfocus "$WINDOW_ID" 2>/dev/null
  xdotool type --delay 25 -- "$1"
}

window_keys() {
  xdotool windowfocus "$WINDOW_ID" 2>/dev/null
  xdotool key --delay 25 "$@"
}

window_screenshot() {
  local dir=$1 key=${2:-Print} before after tries
  before=$(ls "$dir"/screen-*.png 2>/dev/null | wc -l)
  window_keys "$key"
  for ((tries = 0; tries < 10 * WINDOW_TIMEOUT; ++tries)); do
    after=$(ls "$dir"/screen-*.png 2>/dev/null | wc -l)
    if ((after > before)); then
      sleep 0.2  # let the writer finish the file
      ls -t "$dir"/screen-*.png | head -n 1
      return 0
    fi
    sleep 0.1
  done
  window_fail "$key wrote no screen-*.png in $dir"
}

WINDOW_WIDTH=""
WINDOW_HEIGHT=""
window_point() {
  kill -0 "$WINDOW_PID" 2>/dev/null || window_fail "the program ended early"
  if [[ -z "$WINDOW_WIDTH" ]]; then
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$WINDOW_ID")
    WINDOW_WIDTH=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    WINDOW_HEIGHT=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  fi
  xdotool mousemove --window "$WINDOW_ID" $(($1 * WINDOW_WIDTH / 640)) $(($2 * WINDOW_HEIGHT / 480))
  sleep 0.15
}

window_click() {
  window_point "$1" "$2"
  xdotool mousedown "${3:-1}"
  sleep 0.2
  xdotool mouseup "${3:-1}"
  sleep 0.2
}

window_png_size() {
  local header
  header=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  [[ ${#header} -eq 16 ]] || window_fail "$1 is no PNG"
  echo "$((16#${header:0:8})) $((16#${header:8:8}))"
}

window_close() {
  local closer=${WINDOW_CLOSER:-}
  [[ -x "$closer" ]] || window_fail "no window_close helper (set WINDOW_CLOSER)"
  "$closer" "$WINDOW_ID" || window_fail "the close message could not be sent"
}

window_wait_exit() {
  local seconds=${1:-$WINDOW_TIMEOUT} tries
  for ((tries = 0; tries < 10 * seconds; ++tries)); do
    if ! kill -0 "$WINDOW_PID" 2>/dev/null; then
      wait "$WINDOW_PID"
      WINDOW_EXIT=$?
      WINDOW_PID=""
      return 0
    fi
    sleep 0.1
  done
  window_fail "the program did not end within $seconds s"
}

window_wait_for_text() {
  local file=$1 text=$2 seconds=${3:-$WINDOW_TIMEOUT} tries
  for ((tries = 0; tries < 10 * seconds; ++tries)); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "--- $file:" >&2
  cat "$file" >&2
  window_fail "no '$text' in $file after $seconds s"
}

# ensembox's set-up as a user does it: the box dragged from (400, 250) out to
# (430, 260) (half-size 110), three disks clicked, the right button starts the run.
window_ensembox_setup() {
  window_point 400 250
  xdotool mousedown 1
  sleep 0.2
  for x in 405 410 415 420 425 430; do window_point "$x" 260; done
  xdotool mouseup 1
  sleep 0.3
  window_click 320 240
  window_click 345 240
  window_click 320 280
  window_click 330 250 3
}
