# Shared by the screen scripts (sourced): the stages that give a script a virtual X server and a D-Bus
# session of its own with an unlocked keyring, the stand-in App Store Connect, and the keyboard and
# mouse steps on the program's window. Needs $root (the checkout) set by the caller.

# Re-runs "$@" (the calling script and its arguments) inside a virtual X server, then inside its own
# D-Bus session with a keyring, in a fresh home; returns only in that innermost run, with $home set and
# the XDG folders under it. The screen is 1600x1000 unless VANTREL_SCREENS_SIZE names another size.
enter_x_and_bus() {
  case "${VANTREL_SCREENS_STAGE:-}" in
    "")
      exec env VANTREL_SCREENS_STAGE=x xvfb-run -a \
        -s "-screen 0 ${VANTREL_SCREENS_SIZE:-1600x1000}x24 -nolisten tcp" "$@" ;;
    x)
      local fresh status=0
      fresh=$(mktemp -d)
      mkdir -p "$fresh/runtime" && chmod 700 "$fresh/runtime"
      VANTREL_SCREENS_STAGE=bus VANTREL_SCREENS_HOME="$fresh" XDG_RUNTIME_DIR="$fresh/runtime" \
        dbus-run-session -- "$root/scripts/with-keyring" "$@" || status=$?
      rm -rf "$fresh"
      exit "$status" ;;
  esac
  home=$VANTREL_SCREENS_HOME
  export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  relax_string_checks
}

# The X keyboard library hands strndup a counted string that has no terminator, which ASan's strict
# string checks report although strndup reads no further than the count. The leak check at the
# program's exit leaves out what its libraries keep until the end (leaks.supp).
relax_string_checks() {
  if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"
  fi
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tests/Vantrel/Screens/leaks.supp"
}

# Sends SIGTERM to each pid given that is still a child of this shell. A child the shell has already
# reaped (bash reaps in the background, before any wait) leaves its pid free, and with the test runs
# starting thousands of processes the machine soon hands it to another one: another run's X server.
kill_own() {
  local pid stat parent
  for pid in "$@"; do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    # The name in parentheses may hold spaces; the state and the parent's pid follow it.
    read -r _ parent _ <<<"${stat##*) }"
    [ "$parent" = "$BASHPID" ] && kill "$pid" 2>/dev/null
  done
  return 0
}

# Starts dunst with the screen runs' settings as the session's notification server; its pid goes to
# $dunst_pid. The wait asks the bus who owns the name instead of calling dunst: a call that comes
# before dunst holds the name makes D-Bus start a second dunst with its default settings.
start_dunst() {
  dunst -config "$here/dunstrc" >"$home/dunst.log" 2>&1 &
  dunst_pid=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
      grep -q 'boolean true' && return 0
    sleep 0.1
  done
  echo "dunst did not start:" >&2
  cat "$home/dunst.log" >&2
  return 1
}

# Starts the stand-in App Store Connect over the world file $2 (program $1); it runs while its standard
# input (descriptor 3 here) stays open. Sets $base and writes the throw-away key to $home/key.pem; the
# stand-in's pid goes to $standin_pid.
start_standin() {
  mkfifo "$home/standin.in"
  "$1" "$2" <"$home/standin.in" >"$home/standin.out" 2>"$home/standin.err" &
  standin_pid=$!
  exec 3>"$home/standin.in"
  for _ in $(seq 50); do
    [ -s "$home/standin.out" ] && break
    sleep 0.1
  done
  base=$(standin_field baseURL) || { echo "the stand-in did not start:" >&2; cat "$home/standin.err" >&2; return 1; }
  standin_field privateKeyPEM >"$home/key.pem"
}

# A field of the stand-in's first line.
standin_field() {
  python3 -c "import json,sys; print(json.loads(open(sys.argv[1]).readline())[sys.argv[2]])" \
    "$home/standin.out" "$1"
}

# Sends one command line to the stand-in and prints its reply line.
standin_ask() {
  local before
  before=$(wc -l <"$home/standin.out")
  printf '%s\n' "$1" >&3
  for _ in $(seq 50); do
    [ "$(wc -l <"$home/standin.out")" -gt "$before" ] && break
    sleep 0.1
  done
  sed -n "$((before + 1))p" "$home/standin.out"
}

# Succeeds when the log $1 holds a sanitizer report.
sanitizer_reported() {
  grep -q "ERROR: AddressSanitizer\|runtime error:\|ERROR: LeakSanitizer" "$1"
}

# How far the app screen's release stepper, between its header and its tabs, moves the tabs and the
# pages under them down: the stepper's card and the spacing after it.
below_stepper=155

# Prints the first visible window that xdotool search finds with the arguments given, waiting up to
# 20 s. A window that goes away during a search (a sheet closing) makes xdotool fail with BadWindow;
# the search is then simply made again.
find_window() {
  local found
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}

# Opens the app named $3 ("Quill Journal" unless given) by its sidebar row at the height $2 (141, the
# seeded app's row with its version waiting for review, unless given) of the program $1's window, and
# waits until its screen is up: the window takes the app's name. The sidebar groups its rows only once
# the apps' stored versions are read, so a click that comes before may open another app; the click is
# then made again.
open_app() {
  local window title= name=${3:-Quill Journal}
  window=$(find_window --pid "$1" --class Vantrel) || { echo "no main window" >&2; return 1; }
  for _ in $(seq 10); do
    xdotool mousemove --window "$window" 80 "${2:-141}" click 1
    for _ in $(seq 20); do
      title=$(xdotool getwindowname "$window")
      [ "$title" = "$name" ] && { sleep 0.5; return 0; }
      sleep 0.1
    done
  done
  echo "the app did not open; the window is titled \"$title\"" >&2
  return 1
}

# Gives the keyboard to the visible window whose title matches $1 and presses the keys $2.
press() {
  local window
  window=$(find_window --name "$1") || { echo "no window titled $1" >&2; return 1; }
  xdotool windowfocus --sync "$window" && xdotool key --clearmodifiers "$2"
}
